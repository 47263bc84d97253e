// ZIP through libzip, with our own central-directory reader for the raw DOS times and attributes.
#pragma once
#include <optional>
#include <string>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"

namespace od::archives {

Result<Listing> list_zip(const std::string& path);
Result<void> extract_zip(const std::string& path, const std::optional<std::string>& password,
                         ExtractPlan& plan);

}  // namespace od::archives
