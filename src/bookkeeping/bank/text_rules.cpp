#include "bookkeeping/bank/text_rules.hpp"

#include <array>
#include <charconv>
#include <unordered_map>

namespace od::bookkeeping::bank {

char32_t next_code_point(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  if (pos + len > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return cp;
}

std::size_t count_code_points(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) next_code_point(text, pos);
  return n;
}

std::size_t code_point_offset(std::string_view text, std::size_t n) {
  // A code point takes at least one byte.
  if (text.size() <= n) return text.size();
  std::size_t pos = 0;
  for (std::size_t i = 0; i < n && pos < text.size(); ++i) next_code_point(text, pos);
  return pos;
}

bool is_unicode_space(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_space(std::string_view text) {
  // Most texts begin and end with a visible ASCII character.
  auto visible = [](char c) { return c > 0x20 && c < 0x7f; };
  if (text.empty() || (visible(text.front()) && visible(text.back()))) return text;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_unicode_space(next_code_point(text, next))) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
      --start;
    std::size_t probe = start;
    const char32_t cp = next_code_point(text, probe);
    if (probe != end || !is_unicode_space(cp)) break;  // a broken sequence is no white space
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string remove_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!is_unicode_space(next_code_point(text, pos))) out.append(text.substr(start, pos - start));
  }
  return out;
}

static bool upper(char c) { return c >= 'A' && c <= 'Z'; }
static bool digit(char c) { return c >= '0' && c <= '9'; }
static bool alnum(char c) { return upper(c) || digit(c) || (c >= 'a' && c <= 'z'); }

bool is_iban_shaped(std::string_view t) {
  if (t.size() < 5 || t.size() > 34) return false;
  if (!upper(t[0]) || !upper(t[1]) || !digit(t[2]) || !digit(t[3])) return false;
  for (std::size_t i = 4; i < t.size(); ++i)
    if (!alnum(t[i])) return false;
  return true;
}

bool is_valid_iban(std::string_view t) {
  if (!is_iban_shaped(t) || t.size() < 14) return false;
  // ISO 7064 MOD 97-10 over the account, then the country and check digits; the remainder is carried.
  unsigned remainder = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[(i + 4) % t.size()];
    if (digit(c)) remainder = (remainder * 10 + static_cast<unsigned>(c - '0')) % 97;
    else remainder = (remainder * 100 + static_cast<unsigned>((c | 0x20) - 'a' + 10)) % 97;
  }
  return remainder == 1;
}

bool is_bic_shaped(std::string_view t) {
  if (t.size() != 8 && t.size() != 11) return false;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (!(upper(t[i]) || (i >= 6 && digit(t[i])))) return false;
  return true;
}

bool is_ascii_digits(std::string_view t) {
  for (char c : t)
    if (!digit(c)) return false;
  return !t.empty();
}

namespace {

const std::unordered_map<char32_t, const char*>& swift_replacements() {
  static const std::unordered_map<char32_t, const char*> kTable = [] {
    std::unordered_map<char32_t, const char*> t;
    auto add = [&](std::u32string_view chars, const char* to) {
      for (char32_t c : chars) t.emplace(c, to);
    };
    add(U"!", ".");
    add(U"\"`\u00B4\u2018\u2019\u201C\u201D", "'");
    add(U"&", "+");
    add(U";", ",");
    add(U"=_\u2013\u2014", "-");
    add(U"\u20AC", "EUR");
    add(U"ÀÁÂÃÄÅĀĂĄ", "A");
    add(U"àáâãäåāăą", "a");
    add(U"Æ", "AE");
    add(U"æ", "ae");
    add(U"ÇĆČ", "C");
    add(U"çćč", "c");
    add(U"ĎĐ", "D");
    add(U"ďđ", "d");
    add(U"ÈÉÊËĒĘĚ", "E");
    add(U"èéêëēęě", "e");
    add(U"Ğ", "G");
    add(U"ğ", "g");
    add(U"ÌÍÎÏĪİ", "I");
    add(U"ìíîïīı", "i");
    add(U"Ĳ", "IJ");
    add(U"ĳ", "ij");
    add(U"ĽŁ", "L");
    add(U"ľł", "l");
    add(U"ÑŃŇ", "N");
    add(U"ñńň", "n");
    add(U"ÒÓÔÕÖØŌŐ", "O");
    add(U"òóôõöøōő", "o");
    add(U"Œ", "OE");
    add(U"œ", "oe");
    add(U"Ř", "R");
    add(U"ř", "r");
    add(U"ŚŞŠ", "S");
    add(U"śşš", "s");
    add(U"ß", "ss");
    add(U"ŢŤ", "T");
    add(U"ţť", "t");
    add(U"ÙÚÛÜŪŮŰ", "U");
    add(U"ùúûüūůű", "u");
    add(U"ÝŸ", "Y");
    add(U"ýÿ", "y");
    add(U"ŹŻŽ", "Z");
    add(U"źżž", "z");
    return t;
  }();
  return kTable;
}

constexpr std::array<bool, 128> kSwiftAscii = [] {
  std::array<bool, 128> a{};
  for (char c = 'A'; c <= 'Z'; ++c) a[static_cast<unsigned char>(c)] = true;
  for (char c = 'a'; c <= 'z'; ++c) a[static_cast<unsigned char>(c)] = true;
  for (char c = '0'; c <= '9'; ++c) a[static_cast<unsigned char>(c)] = true;
  for (char c : std::string_view("/-?:().,'+ ")) a[static_cast<unsigned char>(c)] = true;
  return a;
}();

}  // namespace

std::string to_swift_charset(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  auto put = [&](std::string_view piece) {
    for (char c : piece) {
      if (c == ' ') {
        pending_space = !out.empty();
        continue;
      }
      if (pending_space) out.push_back(' ');
      pending_space = false;
      out.push_back(c);
    }
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      ++pos;
      if (kSwiftAscii[b]) {
        const char c = static_cast<char>(b);
        put(std::string_view(&c, 1));
        continue;
      }
    }
    std::size_t probe = pos;
    const char32_t cp = b < 0x80 ? b : next_code_point(text, probe);
    if (b >= 0x80) pos = probe;
    const auto& table = swift_replacements();
    if (auto it = table.find(cp); it != table.end()) put(it->second);
    else put(" ");
  }
  return out;
}

std::optional<std::string> swift_reference(std::string_view text) {
  std::string out;
  for (char c : to_swift_charset(text)) {
    if (c == ' ') continue;
    if (c == '/' && !out.empty() && out.back() == '/') continue;  // "//" collapses to "/"
    out.push_back(c);
  }
  std::string_view v = out;
  while (!v.empty() && v.front() == '/') v.remove_prefix(1);
  while (!v.empty() && v.back() == '/') v.remove_suffix(1);
  if (v.empty() || v.size() > 16) return std::nullopt;
  return std::string(v);
}

std::vector<std::string> statement_number_part(std::string_view number) {
  std::vector<std::string> parts;
  while (true) {
    const auto slash = number.find('/');
    std::string digits;
    for (char c : number.substr(0, slash))
      if (digit(c)) digits.push_back(c);
    if (digits.size() > 5) digits.erase(0, digits.size() - 5);
    if (!digits.empty()) parts.push_back(std::move(digits));
    if (slash == std::string_view::npos) break;
    number.remove_prefix(slash + 1);
  }
  return parts;
}

std::string statement_currency(const BankStatement& s) {
  if (s.account.currency) return *s.account.currency;
  if (s.opening) return s.opening->currency;
  if (s.closing) return s.closing->currency;
  if (!s.entries.empty()) return s.entries.front().currency;
  return "EUR";
}

unsigned currency_decimals(std::string_view code) {
  if (code.size() != 3) return 2;
  static constexpr std::string_view kZero[] = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG",
                                               "RWF", "UGX", "UYI", "VND", "VUV", "XAF", "XOF", "XPF"};
  static constexpr std::string_view kThree[] = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
  for (auto z : kZero)
    if (code == z) return 0;
  for (auto t : kThree)
    if (code == t) return 3;
  return 2;
}

std::string format_amount(std::uint64_t magnitude, unsigned decimals, char separator) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude / 100000);
  std::string out(buf, end);
  char frac[5];
  std::uint64_t f = magnitude % 100000;
  for (int i = 4; i >= 0; --i, f /= 10) frac[i] = static_cast<char>('0' + f % 10);
  std::size_t len = 5;
  while (len > decimals && frac[len - 1] == '0') --len;
  if (len > 0) {
    out.push_back(separator);
    out.append(frac, len);
  }
  return out;
}

std::uint64_t magnitude(Amount amount) {
  return amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
}

}  // namespace od::bookkeeping::bank
