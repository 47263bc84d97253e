// Unicode text helpers on UTF-8: full lower/upper-case mapping (ICU, locale-independent) and the lossy
// conversion that turns bytes which are not valid UTF-8 into U+FFFD.
#pragma once
#include <string>
#include <string_view>

namespace od {

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at bytes[at] (1 to 4), or 0 when none starts there.
std::size_t utf8_sequence_at(std::string_view bytes, std::size_t at);

// Each ill-formed sequence (maximal subpart) becomes U+FFFD; valid text comes back unchanged.
std::string lossy_utf8(std::string_view bytes);

// Full Unicode case mappings (one character may become several), without locale tailoring.
// Invalid input is made lossy first.
std::string to_lower(std::string_view utf8);
std::string to_upper(std::string_view utf8);

// Appends the UTF-8 form of one code point (the caller passes a valid scalar value).
void append_utf8(std::string& out, char32_t cp);

// UTF-16 little-endian bytes as UTF-8; an unpaired surrogate becomes U+FFFD, an odd last byte is ignored.
std::string utf16le_to_utf8(std::string_view bytes);

}  // namespace od
