// Starting helper programs without a shell: an argument vector, never a command line.
#pragma once
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::platform {

// Starts `argv[0]` (looked up in PATH) detached from us; does not wait for it to finish.
Result<void> spawn_detached(const std::vector<std::string>& argv);

}  // namespace od::platform
