/*
 * Moves whole files between descriptors and memory, trying interrupted calls again. Both
 * whole-file readers share one template, which checks the cap against the size at opening and
 * again before each chunk is kept. A refusal after reading has begun also frees the buffer, and
 * the outcome can be turned into an error code for the message.
 */
#include "common/file_io.hpp"

#include <unistd.h>

#include <cerrno>

#include "common/user_file.hpp"

namespace od {
namespace {

// Gives the memory back too: a refused read may have reserved a lot of it.
template <class Bytes>
ReadOutcome refuse(Bytes& out, ReadOutcome::Problem problem, int error) {
  Bytes().swap(out);
  return {problem, error};
}

template <class Bytes>
ReadOutcome read_into(const std::string& path, std::uint64_t cap, Bytes& out) {
  using Problem = ReadOutcome::Problem;
  out.clear();
  UserFile file;
  if (const std::error_code error = file.open(path)) {
    if (is_not_a_regular_file(error)) return {Problem::NotRegularFile, 0};
    // A folder counts as opened but unreadable, so EISDIR alone becomes CannotRead.
    return {error.value() == EISDIR ? Problem::CannotRead : Problem::CannotOpen, error.value()};
  }
  if (file.size() > cap) return {Problem::TooLarge, 0};
  out.reserve(static_cast<std::size_t>(file.size()));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // errno is passed by value before refuse frees the buffer, which could change it.
    if (n < 0) return refuse(out, Problem::CannotRead, errno);
    if (n == 0) return {};
    // The size can grow while it is read.
    if (out.size() + static_cast<std::size_t>(n) > cap) return refuse(out, Problem::TooLarge, 0);
    out.insert(out.end(), chunk, chunk + n);
  }
}

}  // namespace

std::error_code ReadOutcome::code() const {
  // error is 0 here, which as a generic code would read as success.
  if (problem == Problem::NotRegularFile) return not_a_regular_file();
  return {error, std::generic_category()};
}

int write_all(int fd, const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this a write that takes nothing would be repeated forever.
    if (n == 0) return EIO;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::string& out) {
  return read_into(path, cap, out);
}

ReadOutcome read_whole_file(const std::string& path, std::uint64_t cap, std::vector<std::uint8_t>& out) {
  return read_into(path, cap, out);
}

}  // namespace od
