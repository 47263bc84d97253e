// ZIP through libzip, with our own central-directory reader for the raw DOS times and attributes.
#pragma once
#include <optional>
#include <string>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"

namespace od::archives {

// With a `keep` below the count, the central directory is walked in pieces and only the kept entries
// local headers are checked; where that walk fails the library's full reading answers.
Result<Listing> list_zip(const std::string& path, std::size_t keep = SIZE_MAX);
Result<void> extract_zip(const std::string& path, const std::optional<std::string>& password,
                         ExtractPlan& plan);

}  // namespace od::archives
