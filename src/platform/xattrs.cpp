/*
 * Lists and reads extended attributes through an open descriptor. Both functions ask for the size
 * with an empty buffer first and then fetch, so each must cope with a change between the two
 * calls.
 */
#include "platform/xattrs.hpp"

#include <sys/xattr.h>

#include <cerrno>

namespace od::platform {

std::vector<std::string> xattr_names(int fd) {
  std::vector<std::string> names;
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return names;
  std::string buffer(static_cast<std::size_t>(size), '\0');
  size = ::flistxattr(fd, buffer.data(), buffer.size());
  if (size <= 0) return names;
  buffer.resize(static_cast<std::size_t>(size));
  // The list holds names that each end in a NUL: "user.a\0user.b\0" gives two names.
  for (std::size_t pos = 0; pos < buffer.size();) {
    auto end = buffer.find('\0', pos);
    if (end == std::string::npos) end = buffer.size();
    if (end > pos) names.emplace_back(buffer.substr(pos, end - pos));
    pos = end + 1;
  }
  return names;
}

std::optional<std::string> read_xattr(int fd, const std::string& name) {
  // A value that grew after it was measured is measured again, at most four times; one that shrank
  // is cut to the length actually read.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
  }
  return std::nullopt;
}

}  // namespace od::platform
