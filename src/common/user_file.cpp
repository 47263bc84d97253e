#include "common/user_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/paths.hpp"

namespace od {
namespace {

class FileKindCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "od.file_kind"; }
  std::string message(int) const override { return "dit is geen gewoon bestand"; }
};

const FileKindCategory& file_kind_category() {
  static const FileKindCategory kCategory;
  return kCategory;
}

std::error_code errno_code(int err) { return {err, std::generic_category()}; }

}  // namespace

std::error_code not_a_regular_file() { return {1, file_kind_category()}; }

bool is_not_a_regular_file(const std::error_code& error) { return error.category() == file_kind_category(); }

std::error_code UserFile::open(const std::string& path) {
  fd_.reset();
  stat_ = {};
  if (has_embedded_nul(path)) return errno_code(EINVAL);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return errno_code(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno_code(errno);
  // A folder keeps the system's own error, as a read of it would have given.
  if (!S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? errno_code(EISDIR) : not_a_regular_file();
  // Its work is done: whoever reads the descriptor later (a library, a child process) gets ordinary reads.
  if (const int flags = ::fcntl(fd.get(), F_GETFL); flags >= 0)
    ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  fd_ = std::move(fd);
  stat_ = st;
  return {};
}

std::error_code UserFile::read_at(std::uint64_t offset, void* dst, std::size_t len, std::size_t& got) const {
  got = 0;
  auto* out = static_cast<char*>(dst);
  // Never past the size at opening.
  len = offset >= size() ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(len, size() - offset));
  while (got < len) {
    const ssize_t n = ::pread(fd_.get(), out + got, len - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_code(errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {};
}

std::error_code check_user_file(const std::string& path) {
  UserFile file;
  return file.open(path);
}

}  // namespace od
