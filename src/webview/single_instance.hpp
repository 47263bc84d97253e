// One running process per user. The first start holds a lock in the private runtime folder and listens on
// a Unix socket there; a second start hands over its working folder and arguments and exits 0. Only
// peers of our own user id are accepted.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::webview {

struct SecondLaunch {
  std::string cwd;
  std::vector<std::string> args;
};

class SingleInstance {
 public:
  enum class Role { Primary, HandedOver };

  // `dir` is created with mode 0700. Primary: we hold the lock and listen. HandedOver: another process
  // got our arguments; the caller exits 0. An error means neither could be done.
  static Result<Role> acquire(const std::string& dir, const SecondLaunch& self);

  // Starts accepting hand-overs on the default GLib main context; `on_second` runs on the main thread.
  static void serve(std::function<void(SecondLaunch)> on_second);

  // Lets go of the lock and the socket (before a restart).
  static void release();
};

}  // namespace od::webview
