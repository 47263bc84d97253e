#pragma once
// Running LibreOffice and other programs from the workbook tests.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace od::documents::fixtures {

// Starts a program with its standard output into `out_fd` (or nowhere) and its errors nowhere; the
// process id, or -1.
inline pid_t start_program(const std::vector<std::string>& args, int out_fd = -1) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// True when the program ended with exit code 0.
inline bool finished_well(pid_t pid) {
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program; with `out`, its standard output is kept there. True when it exited with 0.
inline bool run(const std::vector<std::string>& args, std::string* out = nullptr) {
  if (out == nullptr) return finished_well(start_program(args));
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  const pid_t pid = start_program(args, pipe_fds[1]);
  ::close(pipe_fds[1]);
  char buf[65536];
  ssize_t n;
  while (pid > 0 && (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0)
    out->append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  return finished_well(pid);
}

inline bool have_libreoffice() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::filesystem::path(dir) / "soffice")) return true;
  return false;
}

// LibreOffice's saves of `source` in each of the `extensions`, made at the same time (one profile each,
// in `folder`): one conversion takes a quarter of a minute on a busy machine. Nothing for a failed one.
inline std::vector<std::optional<std::string>> convert_with_libreoffice(
    const std::string& source, const std::vector<std::string>& extensions, const std::string& folder) {
  std::vector<pid_t> running;
  for (const auto& extension : extensions)
    running.push_back(
        start_program({"soffice", "--headless", "--norestore",
                       "-env:UserInstallation=file://" + folder + "/profiel-" + extension, "--convert-to",
                       extension, "--outdir", folder + "/uit-" + extension, source}));
  std::vector<std::optional<std::string>> out;
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    const std::string path = folder + "/uit-" + extensions[i] + "/" +
                             std::filesystem::path(source).stem().string() + "." + extensions[i];
    const bool ok = finished_well(running[i]) && std::filesystem::exists(path);
    out.push_back(ok ? std::optional<std::string>(path) : std::nullopt);
  }
  return out;
}

}  // namespace od::documents::fixtures
