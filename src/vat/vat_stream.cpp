/*
 * Keeps the check as one extended attribute of the file, reached by path through the xattr system
 * calls. Nothing is held between calls. A failed write or delete returns its errno code, while a
 * failed read looks the same as a missing value.
 */
#include "vat/vat_stream.hpp"

#include <sys/xattr.h>

#include <cerrno>

#include "common/unicode.hpp"

namespace od::vat {

namespace {
const std::string kAttributeName(kVatStreamAttribute);
}

std::error_code write_vat_stream(const std::string& path, std::string_view text) {
  if (::setxattr(path.c_str(), kAttributeName.c_str(), text.data(), text.size(), 0) != 0) {
    return {errno, std::generic_category()};
  }
  return {};
}

std::optional<std::string> read_vat_stream(const std::string& path) {
  // The size is asked first and the value fetched second, so a writer in between can make the
  // buffer too small; after four such tries the answer is no value.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ssize_t size = ::getxattr(path.c_str(), kAttributeName.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    ssize_t got = ::getxattr(path.c_str(), kAttributeName.c_str(), value.data(), value.size());
    if (got >= 0) {
      // The value may also have shrunk between the two calls, so the string is cut to what was
      // fetched.
      value.resize(static_cast<std::size_t>(got));
      if (!is_valid_utf8(value)) return std::nullopt;
      return value;
    }
    if (errno != ERANGE) return std::nullopt;  // ERANGE: it grew meanwhile
  }
  return std::nullopt;
}

std::error_code delete_vat_stream(const std::string& path) {
  if (::removexattr(path.c_str(), kAttributeName.c_str()) != 0 && errno != ENODATA) {
    return {errno, std::generic_category()};
  }
  return {};
}

}  // namespace od::vat
