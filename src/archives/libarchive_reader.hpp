// 7-Zip and RAR (volume sets included) through libarchive. It decodes neither encrypted 7-Zip (those go to
// the 7-Zip program) nor encrypted RAR (answered with a clear text at once instead of asking for a password
// that can never work).
#pragma once
#include <optional>
#include <string>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"

namespace od::archives {

// The listing's failure for a 7-Zip archive whose header (or a link's data) is encrypted; never shown, the
// callers hand the archive to the 7-Zip program.
inline constexpr std::string_view kSevenZipUnreadableEncryption = "7-Zip: versleuteld";

Result<Listing> list_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, std::size_t keep = SIZE_MAX);
Result<void> extract_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, ExtractPlan& plan);

}  // namespace od::archives
