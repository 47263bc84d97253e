// Text made safe for XML and HTML, in element content and in attributes of either quote.
#pragma once
#include <string>
#include <string_view>

namespace od {

// The five special characters become their entities; control characters other than tab, line feed and
// carriage return, U+FFFE and U+FFFF (none allowed in XML 1.0) become a space; a byte that is not UTF-8
// becomes U+FFFD.
void append_xml_escaped(std::string& out, std::string_view text);
std::string xml_escape(std::string_view text);

}  // namespace od
