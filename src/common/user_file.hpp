// Opening a user's file for reading. It is opened with O_NONBLOCK, so that a FIFO or a device cannot block
// the open itself, and refused unless it is a regular file, before a byte is read. Reads never go past the
// size the file had when it was opened: a file that keeps growing cannot make a reader take more than it
// planned. Whole-file reads with a cap are read_whole_file (common/file_io), which opens the same way.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

#include "common/fd.hpp"

namespace od {

// The error for anything that is neither a regular file nor a folder (a FIFO, device or socket; a folder
// gives EISDIR). Its message is "dit is geen gewoon bestand"; describe_io_error makes it "Dit is geen gewoon
// bestand: {path}".
std::error_code not_a_regular_file();
bool is_not_a_regular_file(const std::error_code& error);

class UserFile {
 public:
  // Opens a regular file for reading; an empty error on success.
  std::error_code open(const std::string& path);

  int fd() const { return fd_.get(); }
  std::uint64_t size() const { return static_cast<std::uint64_t>(stat_.st_size); }
  const struct stat& status() const { return stat_; }
  // Hands the descriptor to a new owner (a library that closes it itself).
  int release() { return fd_.release(); }

  // Reads from offset 0 into dst, at most len bytes; got is what was read (less at the end of the file).
  std::error_code read_start(void* dst, std::size_t len, std::size_t& got) const {
    return read_at(0, dst, len, got);
  }
  // The same from `offset`.
  std::error_code read_at(std::uint64_t offset, void* dst, std::size_t len, std::size_t& got) const;

  // The first bytes of the file, at most `limit` and never more than the size at opening.
  template <class Bytes>
  std::error_code read_prefix(std::uint64_t limit, Bytes& out) const {
    out.resize(static_cast<std::size_t>(std::min(limit, size())));
    std::size_t got = 0;
    auto error = read_start(out.data(), out.size(), got);
    out.resize(got);
    return error;
  }

 private:
  Fd fd_;
  struct stat stat_ {};
};

// Only the check: the path names a regular file that can be opened for reading (for files that another
// program reads by name).
std::error_code check_user_file(const std::string& path);

// More than any settings file of another program that is read here (sync clients, folder settings).
inline constexpr std::uint64_t kMaxSettingsFileBytes = 16u << 20;

}  // namespace od
