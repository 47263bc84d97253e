// Path components, display paths and safe names on arbitrary bytes in both styles.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto style : {od::PathStyle::Posix, od::PathStyle::Windows}) {
    od::file_name(text, style);
    od::parent_path(text, style);
    od::display_path(text, style);
    od::numbered_candidate(text, 2, style);
  }
  std::string safe = od::sanitize_file_name(text);
  if (safe.empty() || !od::is_valid_utf8(safe)) __builtin_trap();
  if (od::sanitize_file_name(safe) != safe) __builtin_trap();  // a safe name comes back unchanged
  return 0;
}
