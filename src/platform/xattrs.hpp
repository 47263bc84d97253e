// Extended attributes of an open file: the stand-in for the named streams a Windows file carries
// ("user.<stream name>"), which copies and replacements must keep.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace od::platform {

// The names on the file; empty when it has none or they cannot be listed.
std::vector<std::string> xattr_names(int fd);

// One attribute's value; none when it is missing or cannot be read (errno tells which).
std::optional<std::string> read_xattr(int fd, const std::string& name);

}  // namespace od::platform
