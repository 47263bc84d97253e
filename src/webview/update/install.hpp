// Putting a verified package in place. The package is a tar archive (gzip, xz or zstd) of the whole
// install folder. It is unpacked into a new folder beside the install folder, and the two are swapped
// with one atomic rename, so the install folder always holds one whole version. The previous version is
// kept beside it, marked, until the new one has started and removes it.
#pragma once
#include <string>

#include "common/result.hpp"

namespace od::webview::update {

struct InstallTarget {
  std::string install_dir;  // the folder the running program was started from
  std::string exe_name;     // the program's file name in it; the package must hold it
};

// Unpacks the archive behind `fd` (from its start) and swaps it in, then lets the new version's
// install.sh refresh the desktop entry, icons and file types. On any error the install folder is
// untouched and nothing new is left beside it.
Result<void> install_package(int fd, const InstallTarget& target);

// The folder where the previous version waits: "<install_dir>.vorige".
std::string previous_version_dir(const std::string& install_dir);

// Removes the previous version left by an update, if there is one with our mark. Called once the new
// version runs.
void remove_previous_version(const std::string& install_dir);

}  // namespace od::webview::update
