// The user's known folders (desktop, downloads, documents, pictures) after the XDG user directories:
// the entries of $XDG_CONFIG_HOME/user-dirs.dirs, a path relative to $HOME or absolute.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::platform {

// The user-dirs.dirs variable of a key ("desktop" -> "XDG_DESKTOP_DIR"); none for an unknown key.
std::optional<std::string_view> user_dir_variable(std::string_view key);

// The value of `variable` in the file's text with "$HOME" expanded; none when the file does not name it,
// "" when the value is not quoted, not "$HOME/..." or absolute, or names the home folder itself (which
// the XDG rules read as "disabled").
std::optional<std::string> parse_user_dir(std::string_view file_text, std::string_view variable,
                                          std::string_view home);

// The folder for the key below the given home and configuration folders. A folder the file does not
// name has its standard English name below the home folder ("Desktop", "Downloads", "Documents",
// "Pictures"); the folder must exist.
Result<std::string> known_folder_in(std::string_view key, const std::string& home,
                                    const std::string& config_home);

// From $HOME and $XDG_CONFIG_HOME.
Result<std::string> known_folder(std::string_view key);

}  // namespace od::platform
