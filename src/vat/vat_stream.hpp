#pragma once
// The check kept beside the document's content, in the extended attribute
// that stands in for the NTFS stream "Orvalde.btw".
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace od::vat {

inline constexpr std::string_view kVatStreamAttribute = "user.Orvalde.btw";

// Creates or replaces the value (atomic in the file system).
std::error_code write_vat_stream(const std::string& path, std::string_view text);
// The value when it exists and is valid UTF-8.
std::optional<std::string> read_vat_stream(const std::string& path);
// Removes the value; a missing value is no error.
std::error_code delete_vat_stream(const std::string& path);

}  // namespace od::vat
