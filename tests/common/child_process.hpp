// Runs part of a test in a forked child (to drop privileges or take a private mount namespace) and brings
// its answer back as text. nullopt when `prepare` failed in the child.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace od::test {

template <class Prepare, class Fn>
std::optional<std::string> in_child(Prepare prepare, Fn fn) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    if (!prepare()) _exit(3);
    std::string answer = fn();
    (void)!::write(out[1], answer.data(), answer.size());
    _exit(0);
  }
  ::close(out[1]);
  std::string got;
  char buf[512];
  ssize_t n;
  while ((n = ::read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  return got;
}

}  // namespace od::test
