// The application's folders, after the XDG base directories: roaming data in $XDG_DATA_HOME/<id>,
// local data (caches) in $XDG_CACHE_HOME/<id>, and a private runtime folder for the single-instance socket.
#pragma once
#include <string>

#include "common/result.hpp"

namespace od::platform {

Result<std::string> data_dir(const std::string& app_id);
Result<std::string> local_dir(const std::string& app_id);
// $XDG_RUNTIME_DIR/<id>, or below the local folder when there is no runtime folder. Not created here.
Result<std::string> runtime_dir(const std::string& app_id);
// The temporary folder: $TMPDIR or /tmp.
std::string temp_dir();
// Creates the folder and its parents (mode 0700 for the last one); true when it exists afterwards.
bool ensure_dir(const std::string& path);

}  // namespace od::platform
