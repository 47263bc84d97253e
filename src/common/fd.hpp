// The one owner of a file descriptor: it closes the descriptor when it goes, unless it was handed on.
#pragma once
#include <utility>

namespace od {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the current descriptor (a failure is ignored) and takes `fd`.
  void reset(int fd = -1);
  // Closes now and answers the errno of a failed close, else 0: a network file system may report a failed
  // write only here. Once closed, always closed (also after EINTR).
  int close();

 private:
  int fd_ = -1;
};

}  // namespace od
