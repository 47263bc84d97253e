#include "common/xml_escape.hpp"

#include <array>

#include "common/unicode.hpp"

namespace od {
namespace {

// Printable ASCII other than the five characters XML escapes: copied in runs, not byte by byte.
constexpr auto kPlainXml = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7f; ++b) plain[static_cast<std::size_t>(b)] = true;
  for (char c : std::string_view("\"&'<>")) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

bool is_plain_xml(unsigned char b) { return kPlainXml[b]; }

// U+FFFE and U+FFFF: allowed in UTF-8, not in XML.
bool is_noncharacter(std::string_view sequence) {
  return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";
}

void append_ascii(std::string& out, unsigned char b) {
  switch (b) {
    case '"':
      out += "&quot;";
      break;
    case '&':
      out += "&amp;";
      break;
    case '\'':
      out += "&apos;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '\t':
    case '\n':
    case '\r':
      out.push_back(static_cast<char>(b));
      break;
    default:
      out.push_back(b < 32 ? ' ' : static_cast<char>(b));
  }
}

}  // namespace

void append_xml_escaped(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t run = pos;
    while (run < text.size() && is_plain_xml(static_cast<unsigned char>(text[run]))) ++run;
    if (run > pos) {
      out.append(text.data() + pos, run - pos);
      pos = run;
      if (pos == text.size()) break;
    }
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      append_ascii(out, b);
      ++pos;
      continue;
    }
    const std::size_t len = utf8_sequence_at(text, pos);
    if (len == 0) {
      append_utf8(out, U'\uFFFD');
      ++pos;
      continue;
    }
    const std::string_view sequence = text.substr(pos, len);
    if (is_noncharacter(sequence)) out.push_back(' ');
    else out.append(sequence);
    pos += len;
  }
}

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text);
  return out;
}

}  // namespace od
