// The "pdf" conversion of a batch: free targets reserved first, then one Word pass and one Excel pass.
#pragma once
#include <string>
#include <vector>

#include "documents/office/office_renderers.hpp"

namespace od::documents {

// One outcome per path, in input order: the created PDF's path, or the message.
std::vector<JobOutcome> office_to_pdf(const std::vector<std::string>& paths, const OfficeSetup& setup);

// The path with its extension replaced (a name without one simply gets it).
std::string with_extension(const std::string& path, std::string_view extension);

}  // namespace od::documents
