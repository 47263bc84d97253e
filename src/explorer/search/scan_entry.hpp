// One kept file or folder of a search scan, with the lower-cased texts the filter compares already made.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace od::explorer {

struct ScanEntry {
  std::optional<std::uint64_t> modified_ms;  // none before 1970
  std::string path;                          // display path
  std::string name;                          // lower-cased file name
  std::string relative;                      // lower-cased path below the root; empty when it cannot be cut
  std::string extension;                     // files: after the last "." of name; folders: empty
  std::uint64_t size = 0;                    // folders: 0
  bool is_dir = false;
};

}  // namespace od::explorer
