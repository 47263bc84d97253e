// Running an external program without a shell: its own process group, standard output on a pipe, and at
// the deadline the whole group is killed, so no grandchild can outlive it or hold the pipe open.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace od::documents {

struct ChildSpec {
  std::string program;  // absolute path (see find_program)
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>>
      env;  // added to (or replacing in) the inherited environment
};

// A started child; run_with_timeout takes care of reaping it.
class Child {
 public:
  Child(pid_t pid, int stdout_fd) : pid_(pid), stdout_fd_(stdout_fd) {}
  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  ~Child();  // a child still running here is killed with its group

  pid_t pid() const { return pid_; }
  int stdout_fd() const { return stdout_fd_; }
  void finished() { pid_ = -1; }
  void close_stdout();

 private:
  pid_t pid_;
  int stdout_fd_;
};

// Stdin and stderr on /dev/null; fails with the operating system's error text.
Result<Child> spawn_child(const ChildSpec& spec);

struct RunOutcome {
  bool timed_out = false;
  int exit_code = -1;  // 128 + signal when the child died of a signal
  std::string output;  // standard output, invalid UTF-8 replaced
};

RunOutcome run_with_timeout(Child& child, std::chrono::milliseconds timeout);

// The program's absolute path: a name with a slash as it is, otherwise searched in PATH.
std::optional<std::string> find_program(const std::string& name);

}  // namespace od::documents
