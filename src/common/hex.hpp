// Hexadecimal digits, the one decoder every format here shares (percent escapes, PDF hex strings, XML
// character references, mount-table escapes, OOXML "_xHHHH_" escapes).
#pragma once

namespace od {

// 0 to 15 for 0-9, a-f and A-F; -1 for anything else.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace od
