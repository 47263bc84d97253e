// Reading and writing whole files through descriptors: writes that go on until every byte is written, and
// whole-file reads with a cap, so that a file picked by mistake (a disk image, a video) never fills memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace od {

// Writes every byte, again after a short write or an interruption. Answers 0, or the errno of the failed
// write (EIO when the system wrote nothing without saying why).
int write_all(int fd, const void* data, std::size_t size);
inline int write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

struct ReadOutcome {
  enum class Problem { None, CannotOpen, CannotRead, TooLarge };
  Problem problem = Problem::None;
  int error = 0;  // the errno of CannotOpen and CannotRead
  explicit operator bool() const { return problem == Problem::None; }
};

// The whole file at `path` into `out`, refused as TooLarge as soon as it proves larger than `cap` bytes
// (a regular file by its size, before anything is read). On any problem `out` is left empty.
ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::string& out);
ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::vector<std::uint8_t>& out);

}  // namespace od
