/*
 * Finds the running binary's path and launches a replacement process, which must find the instance
 * lock free.
 */
#include "webview/restart.hpp"

#include <limits.h>
#include <stdlib.h>

#include "platform/spawn.hpp"
#include "webview/single_instance.hpp"

namespace od::webview {

Result<std::string> own_executable() {
  char path[PATH_MAX];
  // This link follows renames: after a folder swap it names the moved binary.
  if (!::realpath("/proc/self/exe", path)) return fail("Het eigen programmabestand is niet te vinden");
  return std::string(path);
}

Result<void> start_again(const std::vector<std::string>& argv) {
  SingleInstance::release();
  auto r = platform::spawn_detached(argv);
  if (!r) return fail("Orvalde kan niet opnieuw starten: " + r.error());
  return ok();
}

}  // namespace od::webview
