// Temporary folders of a benchmark. They are removed at exit, and by a watcher process when the benchmark
// dies before it gets there (an abort, a crash, a signal): a failed run must not leave a hundred thousand
// files or a gigabyte archive behind.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace od::bench {

namespace detail {

struct Registry {
  std::mutex mutex;
  std::vector<std::string> folders;
  bool started = false;
  int watcher = -1;  // write end of the watcher's pipe
};

// Never destroyed: the removal at exit runs after static destructors may have run.
inline Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

inline void remove_registered() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (const auto& f : r.folders) {
    std::error_code ec;
    std::filesystem::remove_all(f, ec);
  }
  r.folders.clear();
}

// A shell that collects the names it is given and removes them once the pipe closes, which happens when
// this process ends in any way. In its own process group, so an interrupt from the terminal spares it.
inline int start_watcher() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  const char* script =
      "trap '' INT TERM HUP; set --; while IFS= read -r p; do set -- \"$@\" \"$p\"; done; "
      "[ $# -eq 0 ] || rm -rf -- \"$@\"";
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  return fds[1];
}

}  // namespace detail

// Removes every folder made so far, prints the reason and ends the benchmark with a failure.
[[noreturn]] inline void fail(const std::string& why) {
  std::fprintf(stderr, "benchmark failed: %s\n", why.c_str());
  detail::remove_registered();
  std::exit(1);
}

// A new private folder named prefix-XXXXXX under `parent`, by default the temporary folder.
inline std::string temp_folder(const std::string& prefix, const std::string& parent = {}) {
  auto& r = detail::registry();
  const std::filesystem::path under =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string path = (under / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(path.data())) fail("no temporary folder for " + prefix);
  std::lock_guard lock(r.mutex);
  if (!r.started) {
    r.started = true;
    r.watcher = detail::start_watcher();
    std::atexit(detail::remove_registered);
  }
  r.folders.push_back(path);
  if (r.watcher >= 0) {
    std::string line = path + "\n";
    (void)!::write(r.watcher, line.data(), line.size());
  }
  return path;
}

}  // namespace od::bench
