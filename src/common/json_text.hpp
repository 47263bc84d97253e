// JSON strings written straight into text, for answers and files too large to build as a value first.
#pragma once
#include <string>
#include <string_view>

namespace od {

// Appends `text` as a JSON string, as the JSON library writes it: only quotes, backslashes and control
// characters escaped. Text that is not valid UTF-8 is written with U+FFFD in place of what is ill-formed.
void append_json_text(std::string& out, std::string_view text);

}  // namespace od
