// Moving items to the freedesktop Trash (GIO). An item that cannot be trashed is refused; nothing is ever
// deleted permanently here.
#pragma once
#include <string>

namespace od::platform {

struct TrashFailure {
  int code = 0;  // errno-like number for the user's message
  std::string message;
};

// True on success; otherwise `failure` says why.
bool trash_path(const std::string& path, TrashFailure& failure);

}  // namespace od::platform
