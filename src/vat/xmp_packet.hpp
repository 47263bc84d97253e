#pragma once
// The XMP packet that carries the VAT check as the property od:btw.
#include <optional>
#include <string>
#include <string_view>

namespace od::vat {

// Our namespace; every build must keep this exact text to read older checks.
inline constexpr std::string_view kOdNamespace = "https://orvalde.nl/ns/1.0/";

std::string xml_unescape(std::string_view text);

// A new packet, or the existing one with our Description replaced; nothing
// when the existing packet cannot be edited safely.
std::optional<std::string> build_xmp_packet(std::optional<std::string_view> existing, std::string_view text);

// The unescaped od:btw value of an XMP packet, or nothing.
std::optional<std::string> extract_btw_value(std::string_view xmp);

}  // namespace od::vat
