#pragma once
// Linux stand-in for ReplaceFileW: swap new bytes in for a file atomically,
// keeping what the old file carried (mode, owner where allowed, user.*
// extended attributes, POSIX ACL). After a crash the file is old or new.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace od::platform {

// Error kinds of our own, beside the errno values.
enum class ReplaceErrc {
  changed = 1,     // the file was changed by someone else since it was read
  multiple_links,  // renaming would split the file's hard links
};
const std::error_category& replace_category();
std::error_code make_error_code(ReplaceErrc e);

struct ReplaceOptions {
  // When set, the swap is refused (ReplaceErrc::changed) if the file no
  // longer has this size and modification time.
  std::optional<std::uint64_t> expected_size;
  std::optional<timespec> expected_mtime;
  // Extended attributes not carried over to the new file.
  std::vector<std::string> skip_xattrs;
};

// Writes bytes to a staged file beside the target (unnamed, or a hidden name of our own),
// copies the old file's attributes, fsyncs, renames it over the target and
// fsyncs the folder. A symlink stays a link: its target is replaced. On any
// failure the target is untouched and the temporary file is removed.
std::error_code replace_file(const std::string& path, std::string_view bytes,
                             const ReplaceOptions& options = {});

}  // namespace od::platform

template <>
struct std::is_error_code_enum<od::platform::ReplaceErrc> : std::true_type {};
