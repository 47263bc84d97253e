/*
 * Starts a program with posix_spawnp and returns without waiting, while a detached thread collects
 * its exit status.
 */
#include "platform/spawn.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace od::platform {

Result<void> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return fail("Geen programma opgegeven");
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group keeps Ctrl+C in our terminal from reaching the child. The empty mask
  // matters because a child otherwise inherits the signals blocked in the calling thread.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) return fail(argv[0] + " kon niet worden gestart: " + std::strerror(rc));
  // Reap it in the background so no zombie stays behind.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return ok();
}

}  // namespace od::platform
