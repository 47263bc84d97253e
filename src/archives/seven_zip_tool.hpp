// Encrypted 7-Zip archives through the 7-Zip program (7zz), which the library cannot decrypt. The password
// goes to the program's standard input, never on its command line, where other users could read it. The
// archive is handed over as an open file (/dev/fd/3), so no name of ours is taken for a switch or a pattern.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/extract.hpp"

namespace od::archives {

struct ToolEntry {
  std::string name;
  bool dir = false;
  bool link = false;
  std::uint64_t size = 0;
  std::optional<std::uint32_t> crc;
  std::optional<std::uint64_t> filetime;
};

// The items of `7zz l -slt` output (times read as UTC), in the archive's order; anti-items left out.
std::vector<ToolEntry> parse_tool_listing(std::string_view text);

Result<std::vector<ToolEntry>> list_with_tool(const std::string& path, const std::string& password);
// Decodes the whole archive as one stream and cuts it into the listed files; every file's CRC is checked
// before the next one starts, so a wrong password never leaves a file of garbage behind.
Result<void> extract_with_tool(const std::string& path, const std::string& password, ExtractPlan& plan);

}  // namespace od::archives
