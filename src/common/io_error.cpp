/*
 * Turns error numbers and error codes into the Dutch sentence shown to the user. An errno is first
 * reduced to a kind; three kinds have a fixed sentence around the path, and Other falls back on
 * the path and the system's own text. Error codes that carry an errno join the same route, while
 * other codes supply their own message.
 */
#include "common/io_error.hpp"

#include <cerrno>
#include <cstring>

#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od {

IoErrorKind kind_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return IoErrorKind::NotFound;
    case EACCES:
    case EPERM:
      return IoErrorKind::PermissionDenied;
    case ENOTDIR:
      return IoErrorKind::NotADirectory;
    default:
      return IoErrorKind::Other;
  }
}

IoErrorKind kind_from_windows_code(std::uint32_t code) {
  switch (code) {
    case 2:
    case 3:
    case 15:
    case 53:
    case 67:
      return IoErrorKind::NotFound;
    case 5:
    case 10013:
      return IoErrorKind::PermissionDenied;
    case 267:
      return IoErrorKind::NotADirectory;
    default:
      return IoErrorKind::Other;
  }
}

std::string system_error_text(int err) {
  char buf[256];
  // GNU strerror_r: returns the message, possibly not in buf.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return lossy_utf8(msg) + " (os error " + std::to_string(err) + ")";
}

std::string describe_io_error(std::string_view path_text, IoErrorKind kind, std::string_view own_text) {
  std::string path(path_text);
  switch (kind) {
    case IoErrorKind::NotFound:
      return "Map niet gevonden: " + path;
    case IoErrorKind::PermissionDenied:
      return "Geen toegang tot " + path;
    case IoErrorKind::NotADirectory:
      return "Dit is geen map: " + path;
    case IoErrorKind::Other:
      break;
  }
  return path + ": " + std::string(own_text);
}

std::string describe_io_error(std::string_view path_text, int err) {
  IoErrorKind kind = kind_from_errno(err);
  // Only Other prints own_text, so the system text is looked up for that kind alone: EACCES gives
  // "Geen toegang tot P", EIO in the C locale "P: Input/output error (os error 5)".
  return describe_io_error(path_text, kind,
                           kind == IoErrorKind::Other ? system_error_text(err) : std::string());
}

std::string describe_io_error(std::string_view path_text, const std::error_code& error) {
  // An errno may arrive in either category, and both are read by number.
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return describe_io_error(path_text, error.value());
  if (is_not_a_regular_file(error)) return "Dit is geen gewoon bestand: " + std::string(path_text);
  return describe_io_error(path_text, IoErrorKind::Other, error.message());
}

std::string error_code_text(const std::error_code& error) {
  if (error.category() == std::system_category() || error.category() == std::generic_category())
    return system_error_text(error.value());
  return error.message();
}

// The path is converted first, since describe_io_error copies it unchanged and a native path may
// hold bytes that are not UTF-8.
std::string io_error_message_for(std::string_view native_path, int err) {
  return describe_io_error(lossy_utf8(native_path), err);
}

}  // namespace od
