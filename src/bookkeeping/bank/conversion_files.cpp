#include "bookkeeping/bank/conversion_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"

namespace od::bookkeeping::bank {

namespace {

Error read_error(const std::string& path, int err) {
  switch (kind_from_errno(err)) {
    case IoErrorKind::NotFound:
      return fail("Bestand niet gevonden: " + path);
    case IoErrorKind::PermissionDenied:
      return fail("Geen toegang tot " + path);
    default:
      return fail("Kan " + path + " niet lezen: " + system_error_text(err));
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
    if (bytes.size() > max_input_bytes)
      return fail("Kan " + path + " niet lezen: het bestand is groter dan 512 MiB");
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

Result<FileBesideSource> FileBesideSource::create(const std::string& source, std::string_view extension) {
  const std::string first = replace_extension(source, extension);
  std::string target = first;
  for (int n = 2;; ++n) {
    // O_EXCL: a name taken between looking and creating is never overwritten, and links are not followed.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return FileBesideSource(std::move(target), fd);
    const int err = errno;
    if (err != EEXIST) return save_error(target, err);
    target = numbered_candidate(first, n);
  }
}

FileBesideSource::FileBesideSource(FileBesideSource&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), committed_(other.committed_) {
  other.committed_ = true;
}

FileBesideSource::~FileBesideSource() {
  if (!committed_) discard();
}

void FileBesideSource::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(path_.c_str());  // a truncated result must not take the name
  committed_ = true;
}

Result<void> FileBesideSource::write(std::string_view bytes) {
  if (committed_) return save_error(path_, EBADF);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      discard();
      return save_error(path_, err);
    }
    done += static_cast<std::size_t>(n);
  }
  return ok();
}

Result<std::string> FileBesideSource::commit() {
  if (committed_) return save_error(path_, EBADF);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
    const int err = errno;
    discard();
    return save_error(path_, err);
  }
  committed_ = true;
  return path_;
}

Result<std::string> write_beside_source(const std::string& source, std::string_view extension,
                                        std::string_view bytes) {
  auto file = FileBesideSource::create(source, extension);
  if (!file) return fail(file.error());
  if (auto written = file->write(bytes); !written) return fail(written.error());
  return file->commit();
}

}  // namespace od::bookkeeping::bank
