// A child process that repeats one piece of work until it is killed, for the crash tests. The parent learns
// that the first round is complete before it goes on, so a kill falls inside the steady repetition however
// slow the machine is. Answers the child's pid, or -1.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

namespace od::test {

template <class Work>
pid_t killable_loop(Work work) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    work();
    (void)!::write(ready[1], "k", 1);
    for (;;) work();
  }
  ::close(ready[1]);
  char byte;
  const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (child > 0 && !started) ::waitpid(child, nullptr, 0);
  return started ? child : -1;
}

}  // namespace od::test
