/*
 * Runs case mapping and UTF-8 repair over tables of input and expected bytes. Literals are split
 * where a hex escape meets a letter such as c, e or b, which C++ would otherwise read as more hex
 * digits.
 */
#include "common/unicode.hpp"

#include <gtest/gtest.h>

namespace od {
namespace {

TEST(Unicode, FullCaseMappings) {
  struct Case {
    std::string in, lower, upper;
  } cases[] = {
      {"ABC def", "abc def", "ABC DEF"},
      {"\xC3\x89"
       "cole",
       "\xC3\xA9"
       "cole",
       "\xC3\x89"
       "COLE"},  // École
      {"stra\xC3\x9F"
       "e",
       "stra\xC3\x9F"
       "e",
       "STRASSE"},  // ß upper-cases to two letters
      {"I\xC4\xB0",
       "i"
       "i\xCC\x87",
       "I\xC4\xB0"},  // İ: root mapping, no Turkish tailoring
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", "\xCE\xA3\xCE\x91"},
  };
  // The mappings may change the length: one ß becomes SS, and İ becomes i plus a combining dot.
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.in), c.lower) << c.in;
    EXPECT_EQ(to_upper(c.in), c.upper) << c.in;
  }
}

TEST(Unicode, LossyReplacesEachIllFormedSequence) {
  struct Case {
    std::string in, out;
    bool valid;
  } cases[] = {
      {"plain", "plain", true},
      {"caf\xC3\xA9", "caf\xC3\xA9", true},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       false},
      {"\xC3", "\xEF\xBF\xBD", false},                                  // truncated
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // encoded surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", false},                  // overlong
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
  };
  // One replacement character stands for each byte that cannot continue a sequence, so the
  // surrogate's three bytes give three.
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
    EXPECT_EQ(lossy_utf8(c.in), c.out) << c.in;
  }
  // Lower-casing repairs ill-formed input too.
  EXPECT_EQ(to_lower("A\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace od
