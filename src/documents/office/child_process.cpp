#include "documents/office/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <thread>

#include "common/unicode.hpp"

extern char** environ;

namespace od::documents {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string errno_text(int e) { return std::strerror(e); }

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& [key, value] : extra) {
      if (entry.size() > key.size() && entry.compare(0, key.size(), key) == 0 && entry[key.size()] == '=') {
        replaced = true;
      }
    }
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& [key, value] : extra) env.push_back(key + "=" + value);
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

Child::Child(Child&& other) noexcept : pid_(other.pid_), stdout_fd_(other.stdout_fd_) {
  other.pid_ = -1;
  other.stdout_fd_ = -1;
}

Child::~Child() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
  }
  close_stdout();
}

void Child::close_stdout() {
  if (stdout_fd_ >= 0) ::close(stdout_fd_);
  stdout_fd_ = -1;
}

Result<Child> spawn_child(const ChildSpec& spec) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(errno_text(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A new session makes the child the leader of its own process group, which the deadline kills whole.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_strings;
  argv_strings.push_back(spec.program);
  argv_strings.insert(argv_strings.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> env_strings = environment_with(spec.env);
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  if (rc != 0) {
    ::close(out[0]);
    return fail(errno_text(rc));
  }
  return Child(pid, out[0]);
}

RunOutcome run_with_timeout(Child& child, std::chrono::milliseconds timeout) {
  int cancel[2];
  bool can_cancel = ::pipe2(cancel, O_CLOEXEC) == 0;
  std::string raw;
  std::promise<void> done_promise;
  std::future<void> done = done_promise.get_future();
  int fd = child.stdout_fd();
  std::thread reader([&raw, fd, &cancel, can_cancel, p = std::move(done_promise)]() mutable {
    char buffer[16384];
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {can_cancel ? cancel[0] : -1, POLLIN, 0}};
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 || (fds[1].revents & POLLIN)) break;
      ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) break;  // end of output, or a read error: what was read stays
      try {
        raw.append(buffer, std::size_t(got));
      } catch (const std::bad_alloc&) {
        break;  // an output too large to keep: the rest is not needed to judge the run
      }
    }
    p.set_value();
  });

  auto finish_reader = [&](std::chrono::milliseconds grace) {
    // A process that left the group could still hold the pipe; never wait on it for ever.
    if (done.wait_for(grace) != std::future_status::ready && can_cancel) {
      char c = 1;
      [[maybe_unused]] ssize_t w = ::write(cancel[1], &c, 1);
    }
    reader.join();
    if (can_cancel) {
      ::close(cancel[0]);
      ::close(cancel[1]);
    }
    child.close_stdout();
  };

  const pid_t pid = child.pid();
  const auto start = Clock::now();
  RunOutcome outcome;
  for (;;) {
    siginfo_t info{};
    // WNOWAIT keeps the leader unreaped, so its group id cannot be reused before the group is killed.
    int rc = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0 && info.si_pid == pid) {
      ::kill(-pid, SIGKILL);  // leftovers of the group would keep the output pipe open
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      child.finished();
      outcome.exit_code = exit_code_of(status);
      finish_reader(2000ms);
      outcome.output = lossy_utf8(raw);
      return outcome;
    }
    if (rc != 0 && errno != EINTR) break;  // not our child any more; treat as timed out below
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (elapsed > timeout) break;
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(100ms, timeout - elapsed + 1ms));
  }
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  child.finished();
  finish_reader(500ms);
  outcome.timed_out = true;
  return outcome;
}

std::optional<std::string> find_program(const std::string& name) {
  auto runnable = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
  };
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (runnable(name)) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    std::size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(begin, end - begin);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + "/" + name;
      if (runnable(candidate)) return candidate;
    }
    begin = end + 1;
  }
  return std::nullopt;
}

}  // namespace od::documents
