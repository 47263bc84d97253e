// The shell's own file and clipboard commands: open a path, write a file the page produced, put paths on
// the clipboard.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/command.hpp"
#include "common/result.hpp"

namespace od::shell {

// The "x-path" header as bytes: only visible ASCII and tab, percent-escapes of exactly two hex digits, and
// valid UTF-8 afterwards. The error texts are those the page shows.
Result<std::string> decode_x_path(const std::optional<std::string>& header);

// The first UTF-8 error as "invalid utf-8 sequence of N bytes from index I" or
// "incomplete utf-8 byte sequence from index I"; none for valid text.
std::optional<std::string> utf8_error(std::string_view bytes);

// Writes the body under a free name next to the asked path; the answer is the display path.
Result<std::string> write_new_file(const RequestBody& body);

Result<void> open_path(const std::string& path);

Result<void> copy_files_to_clipboard(const std::vector<std::string>& paths, bool cut);

}  // namespace od::shell
