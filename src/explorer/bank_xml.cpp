#include "explorer/bank_xml.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace od::explorer {
namespace {

bool has_xml_extension(std::string_view name) {
  if (name.size() < 5) return false;
  std::string_view ext = name.substr(name.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return ext[0] == '.' && lower(ext[1]) == 'x' && lower(ext[2]) == 'm' && lower(ext[3]) == 'l';
}

}  // namespace

bool looks_like_camt053(std::string_view head) {
  return head.find("urn:iso:std:iso:20022:tech:xsd:camt.053.") != std::string_view::npos ||
         head.find("<BkToCstmrStmt>") != std::string_view::npos ||
         head.find(":BkToCstmrStmt>") != std::string_view::npos;
}

bool is_camt053_xml(std::string_view folder, std::string_view name) {
  if (!has_xml_extension(name)) return false;
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  // Non-blocking: a pipe or device named .xml must not hold up a listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool found = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char head[kBankXmlHeadBytes];
    ssize_t n;
    do n = ::pread(fd, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    found = n > 0 && looks_like_camt053(std::string_view(head, static_cast<std::size_t>(n)));
  }
  ::close(fd);
  return found;
}

}  // namespace od::explorer
