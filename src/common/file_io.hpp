// Reading and writing whole files through descriptors: writes that go on until every byte is written, and
// whole-file reads with a cap, so that a file picked by mistake (a disk image, a video) never fills memory.
// A whole-file read opens as UserFile does: without blocking, and only a regular file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace od {

// Writes every byte, again after a short write or an interruption. Answers 0, or the errno of the failed
// write (EIO when the system wrote nothing without saying why).
int write_all(int fd, const void* data, std::size_t size);
inline int write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

struct ReadOutcome {
  enum class Problem { None, CannotOpen, CannotRead, TooLarge, NotRegularFile };
  Problem problem = Problem::None;
  int error = 0;  // the errno of CannotOpen and CannotRead
  explicit operator bool() const { return problem == Problem::None; }
  // CannotOpen and CannotRead as their errno, NotRegularFile as not_a_regular_file() (for describe_io_error).
  std::error_code code() const;
};

// The whole file at `path` into `out`, refused as TooLarge as soon as it proves larger than `cap` bytes (by
// its size, before anything is read). A FIFO, device or socket is NotRegularFile, a folder CannotRead with
// EISDIR. On any problem `out` is left empty.
ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::string& out);
ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::vector<std::uint8_t>& out);

}  // namespace od
