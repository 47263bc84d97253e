// 7-Zip and RAR through libarchive. Neither encrypted 7-Zip nor encrypted RAR can be decoded by it; those
// answer a clear text at once instead of asking for a password that can never work.
#pragma once
#include <optional>
#include <string>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"

namespace od::archives {

Result<Listing> list_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password);
Result<void> extract_with_libarchive(const std::string& path, ArchiveKind kind,
                                     const std::optional<std::string>& password, ExtractPlan& plan);

}  // namespace od::archives
