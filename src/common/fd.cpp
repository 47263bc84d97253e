/*
 * Closes an owned descriptor once, even after EINTR, when its number may already be reused.
 */
#include "common/fd.hpp"

#include <unistd.h>

#include <cerrno>

namespace od {

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int Fd::close() {
  const int fd = release();
  if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

}  // namespace od
