/*
 * Escapes text into a JSON string by copying runs of plain characters whole and writing an escape
 * between them.
 */
#include "common/json_text.hpp"

#include <cstdio>

#include "common/unicode.hpp"

namespace od {

void append_json_text(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) {
    // Written with U+FFFD rather than failing the whole text.
    append_json_text(out, lossy_utf8(text));
    return;
  }
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // For a"b the run "a" goes out at i = 1, plain becomes 2, and the append after the loop adds
    // "b".
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", c);
        out += code;
      }
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

}  // namespace od
