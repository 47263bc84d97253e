#include "documents/ocr/word_score.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace od::documents::ocr {
namespace {

constexpr std::string_view kTrim = ".,:;!?()[]\"'";
constexpr std::u32string_view kVowels = U"aeiouyáàäâéèëêíïóöôúüAEIOUYÉËÖÜ";
constexpr std::u32string_view kNumberMarks = U".,:/-€$£%";

// Code points of valid UTF-8; an ill-formed sequence counts as one character that is neither letter nor
// digit.
std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

int word_score(std::string_view word) {
  auto first = word.find_first_not_of(kTrim);
  if (first == std::string_view::npos) return 0;
  auto last = word.find_last_not_of(kTrim);
  std::vector<char32_t> t = scalars(word.substr(first, last - first + 1));
  const int n = static_cast<int>(t.size());
  if (n < 2) return 0;

  bool letters = std::all_of(t.begin(), t.end(), [](char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
  });
  bool vowel = std::any_of(t.begin(), t.end(), [](char32_t c) { return kVowels.find(c) != kVowels.npos; });
  if (letters && vowel) return n;

  auto digits = std::count_if(t.begin(), t.end(), is_ascii_digit);
  bool number_chars = std::all_of(t.begin(), t.end(), [](char32_t c) {
    return is_ascii_digit(c) || kNumberMarks.find(c) != kNumberMarks.npos;
  });
  if (digits >= 2 && number_chars) return n;
  return -1;
}

}  // namespace od::documents::ocr
