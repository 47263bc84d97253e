/*
 * Moves one item to the Trash through GIO and, when that fails, translates the GError into an
 * errno-like code plus GIO's own message.
 */
#include "platform/trash.hpp"

#include <gio/gio.h>

#include <cerrno>

namespace od::platform {
namespace {

int errno_for(const GError* e) {
  // Codes have meaning only within their domain, so the same number from another domain must not
  // reach the switch.
  if (e->domain != G_IO_ERROR) return EIO;
  switch (e->code) {
    case G_IO_ERROR_NOT_FOUND:
      return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
      return EACCES;
    case G_IO_ERROR_BUSY:
      return EBUSY;
    case G_IO_ERROR_READ_ONLY:
      return EROFS;
    case G_IO_ERROR_NOT_SUPPORTED:
      return EXDEV;  // no Trash on that file system
    case G_IO_ERROR_NO_SPACE:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

bool trash_path(const std::string& path, TrashFailure& failure) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool ok = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (ok) return true;
  failure.code = errno_for(error);
  failure.message = error->message;
  // The error is ours to free, after its message has been copied.
  g_error_free(error);
  return false;
}

}  // namespace od::platform
