// Program output is not trusted to be UTF-8; a bad byte must not make the whole output count as empty.
#pragma once
#include <string>
#include <string_view>

namespace od::documents {

// Valid UTF-8 kept; every invalid sequence becomes U+FFFD.
std::string repair_utf8(std::string_view bytes);

}  // namespace od::documents
