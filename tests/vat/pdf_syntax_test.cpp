/*
 * Checks the low-level PDF reading that the stored-value code builds on: finding where a value
 * ends, splitting a dictionary, and turning numbers, references and strings into usable data. The
 * skip and parse functions take a text and a start offset, and malformed input has to come back as
 * an empty result. Dictionary values stay raw text, so decoding a string is a separate step with
 * its own test.
 */
#include "vat/pdf_syntax.hpp"

#include <gtest/gtest.h>

#include "vat/pdf_vat_check.hpp"

namespace od::vat {
namespace {

// The end is the offset just past the value. Three tokens form a reference only if R stands alone:
// "12 0 R/Next" ends at 6, but "12 0 Rx" is the number 12 and ends at 2. A dictionary key that
// isn't a name makes the whole value fail.
TEST(PdfSyntax, SkipValueFindsTheEndOfOneValue) {
  struct Case {
    std::string_view input;
    std::optional<std::size_t> end;
  };
  const Case cases[] = {
      {"(a\\)b)", 6},
      {"(a(b)c) x", 7},
      {"<<>>", 4},
      {"<< /A (>>) >>", 13},
      {"<41>", 4},
      {"[1 2 R]", 7},
      {"12 0 R ", 6},
      {"12 0 R/Next", 6},
      {"12 0 Rx", 2},
      {"12 0R", 2},
      {"12 0", 2},
      {"/", 1},
      {"/Name/Other", 5},
      {"-3.5 ", 4},
      {"true", 4},
      {"null>>", 4},
      {")", std::nullopt},
      {"(abc", std::nullopt},
      {"<41", std::nullopt},
      {"[1 2", std::nullopt},
      {"<< /A 1", std::nullopt},
      {"<< A 1 >>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skip_pdf_value(c.input, 0), c.end) << c.input;
  }
}

// A hostile file nests far deeper than a thread's stack could follow; the skip keeps its own stack.
TEST(PdfSyntax, DeepNestingIsWalkedWithoutRecursion) {
  constexpr std::size_t n = 100000;
  auto repeat = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  const std::string arrays = repeat("[", n) + repeat("]", n);
  const std::string dicts = repeat("<< /A ", n) + "1" + repeat(" >>", n);
  // Each level here opens both a dictionary and an array, so the closers have to match in
  // alternating order.
  const std::string mixed = repeat("<< /A [", n) + repeat("] >>", n);
  struct Case {
    std::string name;
    std::string input;
    std::optional<std::size_t> end;
  } cases[] = {
      {"arrays closed", arrays + " x", arrays.size()},
      {"arrays left open", repeat("[", n), std::nullopt},
      {"dictionaries closed", dicts, dicts.size()},
      {"dictionaries left open", repeat("<< /A ", n), std::nullopt},
      {"arrays and dictionaries", mixed, mixed.size()},
      {"a non-name key deep inside", repeat("[", n) + "<< 1 2 >>" + repeat("]", n), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skip_pdf_value(c.input, 0), c.end) << c.name;
  }
  // A dictionary parse has to skip the deep value too, and finding /B behind it shows that the
  // skip stopped at the right byte.
  const std::string holder = "<< /Deep " + mixed + " /B 2 >>";
  auto dict = parse_pdf_dict(holder, 0);
  ASSERT_TRUE(dict);
  EXPECT_EQ(pdf_dict_get(*dict, "/B"), "2");
  EXPECT_EQ(pdf_dict_get(*dict, "/Deep")->size(), mixed.size());
}

TEST(PdfSyntax, SpaceSkipsComments) {
  // The comment runs from 1 to the line end at 7 and 8. The space at 9 is skipped too, which
  // leaves the name at 10.
  EXPECT_EQ(skip_pdf_space(" % note\r\n /A", 0), 10u);
  EXPECT_EQ(skip_pdf_space("%only", 0), 5u);
}

TEST(PdfSyntax, ParseDictKeepsEntriesAsFound) {
  std::string_view text = "<< /Producer (A\\) B) /Info 3 0 R /Kids [1 0 R] /Sub << /X 1 >> >>";
  auto dict = parse_pdf_dict(text, 0);
  ASSERT_TRUE(dict);
  ASSERT_EQ(dict->size(), 4u);
  // The backslash stays: entries are copied as written, so they can be put back into a file
  // without encoding them again.
  EXPECT_EQ((*dict)[0].value, "(A\\) B)");
  EXPECT_EQ(pdf_dict_get(*dict, "/Info"), "3 0 R");
  EXPECT_EQ(pdf_dict_get(*dict, "/Sub"), "<< /X 1 >>");
  EXPECT_FALSE(pdf_dict_get(*dict, "/Missing"));
}

TEST(PdfSyntax, NumbersAndReferences) {
  EXPECT_EQ(is_pdf_integer(" +42 "), 42u);
  EXPECT_FALSE(is_pdf_integer("-1"));
  // This is 2^64, one more than 64 bits can hold; it must be refused and not wrap to 0.
  EXPECT_FALSE(is_pdf_integer("18446744073709551616"));
  EXPECT_FALSE(parse_pdf_uint("x", 0));
  EXPECT_FALSE(parse_pdf_uint("99999999999999999999", 0));

  auto ref = parse_pdf_ref("4294967295 65535 R extra");
  // The largest accepted values are 32 bits for the number and 16 for the generation. Text after
  // the R is ignored.
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->number, 4294967295u);
  EXPECT_EQ(ref->generation, 65535u);
  EXPECT_FALSE(parse_pdf_ref("4294967296 0 R"));
  EXPECT_FALSE(parse_pdf_ref("1 65536 R"));
  EXPECT_FALSE(parse_pdf_ref("1 0 obj"));

  // Tokens that aren't unsigned integers are passed over without ending the list, so 2 and 15
  // still follow the x.
  EXPECT_EQ(pdf_integer_list("1 0 x 2 15 -3"), (std::vector<std::uint64_t>{1, 0, 2, 15}));
  // The literal is split because b would otherwise be read as another hex digit. The invalid byte
  // becomes U+FFFD.
  EXPECT_EQ(pdf_value_text("a\xFF"
                           "b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(PdfSyntax, StringDecoding) {
  struct Case {
    std::string_view value;  // with its brackets
    std::string text;
  };
  // An octal escape takes at most three digits, so \0613 is the character 1 followed by a 3. An
  // odd last hex digit gets a zero: 4 becomes 40, the @ sign. After FEFF the bytes are UTF-16,
  // where D83D DE00 joins into U+1F600 and half a pair becomes U+FFFD.
  const Case cases[] = {
      {"(a\\101\\\\\\)b)", "aA\\)b"},
      {"(a\\\nb)", "ab"},
      {"(a\\\r\nb)", "ab"},
      {"(\\b\\f\\n\\r\\t)", "\b\f\n\r\t"},
      {"(\\0613)", "13"},
      {"(\\q)", "q"},
      {"<FEFF0041>", "A"},
      {"<FEFFD83DDE00>", "\xF0\x9F\x98\x80"},
      {"<FEFFD800>", "\xEF\xBF\xBD"},
      {"<41 4 >", "A@"},
      {"<c3a9>", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    std::string_view inner = c.value.substr(1, c.value.size() - 2);
    std::string bytes = c.value[0] == '(' ? decode_pdf_literal(inner) : decode_pdf_hex(inner);
    EXPECT_EQ(pdf_string_text(bytes), c.text) << c.value;
  }
  // A lone backslash at the very end is dropped.
  EXPECT_EQ(decode_pdf_literal("ab\\"), "ab");
}

}  // namespace
}  // namespace od::vat
