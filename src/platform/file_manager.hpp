// Showing items in the desktop's file manager: the freedesktop FileManager1 D-Bus interface, with
// xdg-open of the folder as fallback when no file manager answers. No shell is involved.
#pragma once
#include <string>

#include "common/result.hpp"

namespace od::platform {

// The folder that holds `path`, with the item selected where the file manager can.
Result<void> reveal_in_folder(const std::string& path);
// The folder itself.
Result<void> show_folder(const std::string& path);

}  // namespace od::platform
