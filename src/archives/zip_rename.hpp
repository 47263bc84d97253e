// Renaming an entry (or a folder and everything below it) inside a ZIP file: every entry is copied raw into
// a temporary file beside the archive, which then replaces it atomically.
#pragma once
#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace od::archives {

// The new full name: `from`'s folder prefix + `to` (+ "/" for a folder rename, `from` ending in "/").
std::string renamed_entry_name(const std::string& from, const std::string& trimmed_to);
// Writes an entry's new local-header offset into its central-directory record (the whole record as stored),
// using the ZIP64 extra field when the offset no longer fits in 32 bits or the record already kept it there.
Result<void> set_local_offset(std::string& central_record, std::uint64_t offset);
Result<std::string> rename_in_archive(const std::string& path, const std::string& from,
                                      const std::string& to);

}  // namespace od::archives
