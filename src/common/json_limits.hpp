// How deep JSON from the page may nest. Parsing is iterative, but every later walk of a value (copying,
// comparing, serialising) recurses once per level, so deep input is refused before it is parsed. The
// records the page sends need a handful of levels.
#pragma once
#include <cstddef>
#include <string_view>

namespace od {

inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::string_view kTooDeepJsonText = "De gegevens van het verzoek zijn te diep genest";

// True when no array or object in the text lies more than max_depth levels deep. Strings are skipped with
// their escapes; the text need not be valid JSON (the parser judges that afterwards).
bool json_depth_within(std::string_view text, std::size_t max_depth);

}  // namespace od
