#include "bookkeeping/bank/conversion_files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"

namespace od::bookkeeping::bank {

namespace {

Error read_error(const std::string& path, int err) {
  switch (kind_from_errno(err)) {
    case IoErrorKind::NotFound: return fail("Bestand niet gevonden: " + path);
    case IoErrorKind::PermissionDenied: return fail("Geen toegang tot " + path);
    default: return fail("Kan " + path + " niet lezen: " + system_error_text(err));
  }
}

Error save_error(const std::string& target, int err) {
  return fail("Kan " + display_path(target) + " niet opslaan: " + system_error_text(err));
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<std::string> read_input_file(const std::string& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return read_error(path, errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return read_error(path, errno);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > max_input_bytes)
    return fail("Kan " + path + " niet lezen: het bestand is groter dan 512 MiB");
  std::string bytes;
  if (S_ISREG(st.st_mode)) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buf[1 << 16];
  while (true) {
    const ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return read_error(path, errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > max_input_bytes) return fail("Kan " + path + " niet lezen: het bestand is groter dan 512 MiB");
  }
  return bytes;
}

std::string replace_extension(std::string_view source, std::string_view extension) {
  const auto slash = source.rfind('/');
  const std::size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  const auto dot = source.rfind('.');
  std::string target(dot != std::string_view::npos && dot > name_start ? source.substr(0, dot) : source);
  target += '.';
  target += extension;
  return target;
}

Result<std::string> write_beside_source(const std::string& source, std::string_view extension, std::string_view bytes) {
  const std::string first = replace_extension(source, extension);
  std::string target = first;
  int fd = -1;
  for (int n = 2;; ++n) {
    // O_EXCL: a name taken between looking and creating is never overwritten, and links are not followed.
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    const int err = errno;
    if (err != EEXIST) return save_error(target, err);
    target = numbered_candidate(first, n);
  }
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(target.c_str());  // a truncated result must not take the name
    return save_error(target, err);
  }
  return target;
}

}  // namespace od::bookkeeping::bank
