/*
 * Steps over PDF syntax by byte offset, without building a tree of objects. The skip functions
 * return the offset just past what they read, and those returning an optional give nothing on
 * broken or cut-off input. skip_pdf_value is the core: walk_dict calls it in turn for key and
 * value, and the dictionary functions are thin layers over that walk. Parsed entries are views
 * into the input, so the bytes must outlive them.
 */
#include "vat/pdf_syntax.hpp"

#include <limits>

#include "common/unicode.hpp"

namespace od::vat {

// NUL counts as white space here and vertical tab does not; is_text_space has it the other way
// round.
bool is_pdf_space(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_pdf_delimiter(unsigned char c) {
  switch (c) {
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

namespace {

unsigned char at(std::string_view bytes, std::size_t pos) { return static_cast<unsigned char>(bytes[pos]); }

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool is_text_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> split_space(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_text_space(at(text, i))) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_text_space(at(text, i))) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  return tokens;
}

// The whole text must be digits, with one leading plus allowed. max must be at least 9, or max -
// digit would wrap.
std::optional<std::uint64_t> parse_decimal(std::string_view text, std::uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (!is_digit(c)) return std::nullopt;
    unsigned digit = c - '0';
    // Tests before multiplying, so value cannot overflow. For 65536 with max 65535, value is 6553
    // at the last digit and (65535 - 6) / 10 is 6552, so it is refused; 65535 itself passes.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Shared walk of skip_pdf_dict and parse_pdf_dict.
std::optional<std::size_t> walk_dict(std::string_view bytes, std::size_t pos, bool require_slash,
                                     PdfDict* out) {
  if (pos + 1 >= bytes.size() || bytes[pos] != '<' || bytes[pos + 1] != '<') return std::nullopt;
  pos = skip_pdf_space(bytes, pos + 2);
  for (;;) {
    // skip_pdf_space does not go past the end, so this subtraction cannot wrap.
    if (bytes.size() - pos < 2) return std::nullopt;
    if (bytes[pos] == '>' && bytes[pos + 1] == '>') return pos + 2;
    // skip_pdf_dict insists on names as keys, while parse_pdf_dict accepts any value in the key's
    // place.
    if (require_slash && bytes[pos] != '/') return std::nullopt;
    // In "<</Size 5>>" the key runs from 2 to 7 and the value from 8 to 9; the closing ">>" is
    // then met at 9 and 11 is returned.
    auto key_end = skip_pdf_value(bytes, pos);
    if (!key_end) return std::nullopt;
    std::size_t value_start = skip_pdf_space(bytes, *key_end);
    auto value_end = skip_pdf_value(bytes, value_start);
    if (!value_end) return std::nullopt;
    if (out) {
      out->push_back(
          {bytes.substr(pos, *key_end - pos), bytes.substr(value_start, *value_end - value_start)});
    }
    pos = skip_pdf_space(bytes, *value_end);
  }
}

}  // namespace

// A comment counts as space up to its line end, and the line end is taken as space in the next
// round.
std::size_t skip_pdf_space(std::string_view bytes, std::size_t pos) {
  while (pos < bytes.size()) {
    unsigned char c = at(bytes, pos);
    if (is_pdf_space(c)) {
      ++pos;
    } else if (c == '%') {
      while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
    } else {
      break;
    }
  }
  return pos;
}

std::size_t skip_pdf_regular(std::string_view bytes, std::size_t pos) {
  while (pos < bytes.size() && !is_pdf_space(at(bytes, pos)) && !is_pdf_delimiter(at(bytes, pos))) ++pos;
  return pos;
}

namespace {

// One value that opens no array or dictionary: strings, names, numbers, references and keywords.
std::optional<std::size_t> skip_pdf_scalar(std::string_view bytes, std::size_t pos) {
  unsigned char c = at(bytes, pos);
  if (c == '(') {
    int depth = 1;
    for (std::size_t i = pos + 1; i < bytes.size(); ++i) {
      char b = bytes[i];
      // An escaped byte is jumped over, so "\)" does not close the string. Unescaped inner
      // parentheses must balance: "(a(b)c)" ends at 7.
      if (b == '\\') {
        ++i;
      } else if (b == '(') {
        ++depth;
      } else if (b == ')') {
        if (--depth == 0) return i + 1;
      }
    }
    return std::nullopt;
  }
  // skip_pdf_value has already taken "<<" for a dictionary, so a "<" arriving here opens a hex
  // string.
  if (c == '<') {
    auto close = bytes.find('>', pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return close + 1;
  }
  // The first byte is stepped over by hand because a slash is a delimiter, at which
  // skip_pdf_regular would stop at once.
  if (c == '+' || c == '-' || c == '.' || c == '/') return skip_pdf_regular(bytes, pos + 1);
  if (is_digit(c)) {
    auto first = parse_pdf_uint(bytes, pos);
    if (!first) return std::nullopt;
    // A number may begin a reference, so this looks ahead: "3 0 R" is one value of five bytes. If
    // the second number or a free-standing R is missing, just the first number is consumed, so "[1
    // 2 3]" holds three values.
    std::size_t p = skip_pdf_space(bytes, first->end);
    if (p > first->end) {
      if (auto second = parse_pdf_uint(bytes, p)) {
        std::size_t r = skip_pdf_space(bytes, second->end);
        if (r > second->end && r < bytes.size() && bytes[r] == 'R') {
          std::size_t after = r + 1;
          if (after == bytes.size() || is_pdf_space(at(bytes, after)) || is_pdf_delimiter(at(bytes, after))) {
            return after;
          }
        }
      }
    }
    return skip_pdf_regular(bytes, pos);
  }
  std::size_t end = skip_pdf_regular(bytes, pos);
  // A stray delimiter such as ")" or "}" is no value; failing here also keeps the callers' loops
  // from standing still.
  if (end == pos) return std::nullopt;
  return end;
}

}  // namespace

// Arrays and dictionaries nest without limit in a hostile file, so the open ones are kept on a stack of
// our own rather than the thread's.
std::optional<std::size_t> skip_pdf_value(std::string_view bytes, std::size_t pos) {
  enum class Open : unsigned char { array, dict_key, dict_value };  // what the container expects next
  // For "<</A[1 2]>>" the stack goes from dict_key to dict_value at /A and gains an array at "[".
  // The "]" pops it and turns the dictionary back to dict_key, so ">>" can close it and 11 is
  // returned.
  std::vector<Open> open;
  // A complete value moves its dictionary from key to value, or from value to the next key.
  auto completed = [&open] {
    if (open.empty()) return;
    if (open.back() == Open::dict_key) open.back() = Open::dict_value;
    else if (open.back() == Open::dict_value) open.back() = Open::dict_key;
  };
  for (;;) {
    if (pos >= bytes.size()) return std::nullopt;
    if (bytes[pos] == '<' && pos + 1 < bytes.size() && bytes[pos + 1] == '<') {
      open.push_back(Open::dict_key);
      pos += 2;
    } else if (bytes[pos] == '[') {
      open.push_back(Open::array);
      pos += 1;
    } else {
      auto end = skip_pdf_scalar(bytes, pos);
      if (!end) return std::nullopt;
      pos = *end;
      completed();
    }
    // Close what is finished, up to where the next value (or key) begins.
    for (;;) {
      // With nothing open, the value just read was the outermost one. An opening bracket also
      // reaches this loop, so an empty array or dictionary closes without a value being read.
      if (open.empty()) return pos;
      pos = skip_pdf_space(bytes, pos);
      if (open.back() == Open::array) {
        if (pos >= bytes.size()) return std::nullopt;
        if (bytes[pos] != ']') break;
        ++pos;
      } else if (open.back() == Open::dict_key) {
        if (bytes.size() - pos < 2) return std::nullopt;
        if (bytes[pos] != '>' || bytes[pos + 1] != '>') {
          if (bytes[pos] != '/') return std::nullopt;  // a nested dictionary's keys are names
          break;
        }
        pos += 2;
      } else {
        // A value is due, so ">>" is not accepted here: it goes to skip_pdf_scalar, which fails on
        // it.
        break;
      }
      open.pop_back();
      // A closed container is itself a complete value of the one around it.
      completed();
    }
  }
}

std::optional<std::size_t> skip_pdf_dict(std::string_view bytes, std::size_t pos) {
  return walk_dict(bytes, pos, true, nullptr);
}

std::optional<PdfDict> parse_pdf_dict(std::string_view bytes, std::size_t pos) {
  PdfDict dict;
  // A dictionary that breaks off gives nothing, not the entries read so far.
  if (!walk_dict(bytes, pos, false, &dict)) return std::nullopt;
  return dict;
}

// With duplicate keys the first entry wins. Keys are compared byte for byte including the slash,
// so a name written with # escapes does not match its plain form.
std::optional<std::string_view> pdf_dict_get(const PdfDict& dict, std::string_view key) {
  for (const auto& entry : dict) {
    if (entry.key == key) return entry.value;
  }
  return std::nullopt;
}

// Reads the run of digits at pos and reports where it ends. No digit at all, or a value beyond 64
// bits, gives nothing.
std::optional<PdfUint> parse_pdf_uint(std::string_view bytes, std::size_t pos) {
  std::uint64_t value = 0;
  std::size_t i = pos;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  while (i < bytes.size() && is_digit(at(bytes, i))) {
    unsigned digit = at(bytes, i) - '0';
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++i;
  }
  if (i == pos) return std::nullopt;
  return PdfUint{value, i};
}

// Returns the number itself, so a result holding 0 still counts as found.
std::optional<std::uint64_t> is_pdf_integer(std::string_view text) {
  while (!text.empty() && is_text_space(at(text, 0))) text.remove_prefix(1);
  while (!text.empty() && is_text_space(at(text, text.size() - 1))) text.remove_suffix(1);
  return parse_decimal(text, std::numeric_limits<std::uint64_t>::max());
}

std::optional<PdfRef> parse_pdf_ref(std::string_view text) {
  auto tokens = split_space(text);
  // Tokens after the R are ignored; number and generation are limited to 32 and 16 bits below.
  if (tokens.size() < 3 || tokens[2] != "R") return std::nullopt;
  auto number = parse_decimal(tokens[0], std::numeric_limits<std::uint32_t>::max());
  auto generation = parse_decimal(tokens[1], std::numeric_limits<std::uint16_t>::max());
  if (!number || !generation) return std::nullopt;
  return PdfRef{static_cast<std::uint32_t>(*number), static_cast<std::uint16_t>(*generation)};
}

std::string pdf_value_text(std::string_view bytes) { return lossy_utf8(bytes); }

std::optional<std::size_t> find_endstream(std::string_view bytes) {
  auto hit = bytes.find("endstream");
  if (hit == std::string_view::npos) return std::nullopt;
  return hit;
}

std::vector<std::uint64_t> pdf_integer_list(std::string_view text) {
  std::vector<std::uint64_t> numbers;
  for (auto token : split_space(text)) {
    // Tokens that are no decimal number leave no gap, so positions in the result count numbers,
    // not tokens.
    if (auto n = parse_decimal(token, std::numeric_limits<std::uint64_t>::max())) numbers.push_back(*n);
  }
  return numbers;
}

}  // namespace od::vat
