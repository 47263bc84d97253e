// Starting the program again, as after an update: the single-instance lock is let go first, or the new
// process would hand its start over to this dying one and end.
#pragma once
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::webview {

// The running program's own file (resolved), or an error.
Result<std::string> own_executable();

// Releases the single-instance lock and socket, then starts `argv` detached. The caller ends the process
// on success; on failure it can go on running, without the lock.
Result<void> start_again(const std::vector<std::string>& argv);

}  // namespace od::webview
