// Stand-ins for the explorer's helpers until they are on main; every caller goes through here.
#pragma once
#include <string>
#include <utility>

#include "common/result.hpp"

namespace od::documents {

// The open descriptor (write-only) and the path actually created; the error is the system's text.
Result<std::pair<int, std::string>> create_new_file(const std::string& path);
std::string unique_target_path(const std::string& path);
std::string io_error_text(int error, const std::string& path);
std::string display_path(const std::string& path);
void clear_search_cache();

}  // namespace od::documents
