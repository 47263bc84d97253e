/*
 * Asks a running file manager over the session bus to show a path, and starts xdg-open when that
 * call fails. Both routes take file URIs made by uri_of, and the two public functions differ in
 * the D-Bus method and in what the fallback opens.
 */
#include "platform/file_manager.hpp"

#include <gio/gio.h>

#include "platform/spawn.hpp"

namespace od::platform {
namespace {

std::string uri_of(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  std::string out = uri;
  g_free(uri);
  return out;
}

// True when a file manager took the call.
bool call_file_manager(const char* method, const std::string& path) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&uris, "s", uri_of(path).c_str());
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                  "org.freedesktop.FileManager1", method, g_variant_new("(ass)", &uris, ""),
                                  nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 3000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

Result<void> reveal_in_folder(const std::string& path) {
  if (call_file_manager("ShowItems", path)) return ok();
  auto slash = path.find_last_of('/');
  // xdg-open would open the file itself, so it gets the parent: "/home/a/x.txt" gives "/home/a",
  // and "/x" gives "/".
  std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  return spawn_detached({"xdg-open", uri_of(folder)});
}

Result<void> show_folder(const std::string& path) {
  if (call_file_manager("ShowFolders", path)) return ok();
  return spawn_detached({"xdg-open", uri_of(path)});
}

}  // namespace od::platform
