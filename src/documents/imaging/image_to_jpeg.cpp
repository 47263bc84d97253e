#include "documents/imaging/image_to_jpeg.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/io_error.hpp"

namespace od::documents {

std::string image_error_text(const ImageError& error) {
  switch (error.kind) {
    case ImageErrorKind::Unrecognised:
      return kImageUnreadableText;
    case ImageErrorKind::CodecMissing:
      return kHevcMissingText;
    case ImageErrorKind::TooLarge:
    case ImageErrorKind::Other:
      break;
  }
  return "Omzetten naar JPG mislukt: " + error.description;
}

Result<std::vector<std::uint8_t>> image_to_jpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
  auto result = reencode_as_jpeg(bytes, limits);
  if (auto* error = std::get_if<ImageError>(&result)) return fail(image_error_text(*error));
  return std::move(std::get<ImageBytes>(result));
}

Result<std::vector<std::uint8_t>> image_as_jpg(const std::string& path, const ImageLimits& limits) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(describe_io_error(path, errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    return fail(describe_io_error(path, e));
  }
  // Refused before reading, so a huge file never lands in memory.
  if (std::uint64_t(st.st_size) > limits.max_input_bytes) {
    ::close(fd);
    return fail(image_error_text({ImageErrorKind::TooLarge, "het bestand is te groot"}));
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return fail(describe_io_error(path, e));
    }
    if (n == 0) break;
    if (bytes.size() + std::size_t(n) > limits.max_input_bytes) {
      ::close(fd);
      return fail(image_error_text({ImageErrorKind::TooLarge, "het bestand is te groot"}));
    }
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return image_to_jpeg(bytes, limits);
}

}  // namespace od::documents
