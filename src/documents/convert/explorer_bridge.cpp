#include "documents/convert/explorer_bridge.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace od::documents {
namespace {

std::string numbered(const std::string& path, int n) {
  std::size_t slash = path.rfind('/');
  std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot <= name_at) dot = path.size();
  return path.substr(0, dot) + " (" + std::to_string(n) + ")" + path.substr(dot);
}

}  // namespace

Result<std::pair<int, std::string>> create_new_file(const std::string& path) {
  for (int n = 1; n < 100000; ++n) {
    std::string candidate = n == 1 ? path : numbered(path, n);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) return std::pair{fd, candidate};
    if (errno != EEXIST) return fail(std::strerror(errno));
  }
  return fail(std::strerror(EEXIST));
}

std::string unique_target_path(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return path;
  for (int n = 2;; ++n) {
    std::string candidate = numbered(path, n);
    if (::lstat(candidate.c_str(), &st) != 0) return candidate;
  }
}

std::string io_error_text(int error, const std::string& path) {
  if (error == ENOENT) return "Map niet gevonden: " + path;
  if (error == EACCES || error == EPERM) return "Geen toegang tot " + path;
  if (error == ENOTDIR) return "Dit is geen map: " + path;
  return path + ": " + std::strerror(error) + " (os error " + std::to_string(error) + ")";
}

std::string display_path(const std::string& path) { return path; }

void clear_search_cache() {}

}  // namespace od::documents
