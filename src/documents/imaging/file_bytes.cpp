#include "documents/imaging/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace od::documents {

FileBytes read_file_bytes(const std::string& path, std::uint64_t max_bytes) {
  FileBytes out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    out.error = errno;
  } else if (std::uint64_t(st.st_size) > max_bytes) {
    out.too_large = true;  // before reading, so a huge file never lands in memory
  } else {
    out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.error = errno;
        break;
      }
      if (n == 0) break;
      if (out.bytes.size() + std::size_t(n) > max_bytes) {
        out.too_large = true;
        break;
      }
      out.bytes.insert(out.bytes.end(), chunk, chunk + n);
    }
  }
  ::close(fd);
  if (out.error != 0 || out.too_large) out.bytes.clear();
  return out;
}

}  // namespace od::documents
