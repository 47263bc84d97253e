/*
 * Checks the small rules that fit text, references, numbers, currencies and amounts to what a bank
 * statement may hold. Most tests run a table of inputs against exact results. They share no state,
 * and each rule is a plain function of its arguments.
 */
#include "bookkeeping/bank/text_rules.hpp"

#include <gtest/gtest.h>

namespace od::bookkeeping::bank {
namespace {

TEST(SwiftCharset, ReplacesMapsAndCollapses) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Café  &  Zoë € 5; #1", "Cafe + Zoe EUR 5, 1"},
      {"#$%", ""},
      {"Œuvre – ß", "OEuvre - ss"},
      {"a\tb\nc\r\n", "a b c"},
      {"\"quoted\" ‘x’ “y” `z´", "'quoted' 'x' 'y' 'z'"},
      {"a=b_c—d!", "a-b-c-d."},
      {"Ĳsselmeer Łódź Æble", "IJsselmeer Lodz AEble"},
      {"日本 text {4:", "text 4:"},
      {"  ?():.,'+/-  ", "?():.,'+/-"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_swift_charset(c.in), c.out) << c.in;
  // The literal is split because "\xffb" would be read as one hex escape that takes in the b.
  EXPECT_EQ(to_swift_charset(std::string("a\xff"
                                         "b")),
            "a b");  // broken UTF-8 is a space, not a crash
}

TEST(SwiftReference, CleansToSixteenCharacters) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  };
  // Spaces go first, then double slashes become one and slashes at the ends are dropped: " AB //
  // 12 / " gives "AB/12". Seventeen characters give no reference at all; cutting them to sixteen
  // could make two references equal.
  const Case cases[] = {
      {" AB // 12 / ", "AB/12"}, {"//", std::nullopt}, {"ABCDEFGHIJKLMNOPQ", std::nullopt},
      {"ÄBC-1", "ABC-1"},        {"A///B", "A/B"},     {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {"#", std::nullopt},       {"A B\nC", "ABC"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_reference(c.in), c.out) << c.in;
}

TEST(StatementNumberPart, KeepsTheLastFiveDigitsOfEachPart) {
  using V = std::vector<std::string>;
  EXPECT_EQ(statement_number_part(""), V{});
  // The digits before the slash are 202400123, of which the last five, 00123, are kept with their
  // zeros. A part without digits, such as "abc", is left out.
  EXPECT_EQ(statement_number_part("2024-00123/002"), (V{"00123", "002"}));
  EXPECT_EQ(statement_number_part("abc/7"), V{"7"});
}

TEST(CurrencyDecimals, ExactThreeLetterCodesOnly) {
  // Codes that are not recognised, lower case included, fall back to two decimals.
  EXPECT_EQ(currency_decimals("jpy"), 2u);
  EXPECT_EQ(currency_decimals("EURO"), 2u);
  EXPECT_EQ(currency_decimals("KWD"), 3u);
  EXPECT_EQ(currency_decimals("CLP"), 0u);
  EXPECT_EQ(currency_decimals("JPY"), 0u);
  EXPECT_EQ(currency_decimals("EUR"), 2u);
}

TEST(FormatAmount, NeverRounds) {
  struct Case {
    std::uint64_t magnitude;
    unsigned decimals;
    char sep;
    std::string out;
  };
  // Magnitudes count hundred-thousandths, and the decimals argument is a minimum: 150000 with 0
  // decimals still prints "1,5", while 1234500000 with 2 is padded to "12345,00".
  const Case cases[] = {{0, 2, '.', "0.00"},
                        {5, 2, '.', "0.00005"},
                        {100000, 0, '.', "1"},
                        {123450, 2, '.', "1.2345"},
                        {150000, 0, ',', "1,5"},
                        {1234500000, 2, ',', "12345,00"},
                        {1234567800, 2, ',', "12345,678"},
                        {999999999999999999, 2, '.', "9999999999999.99999"}};
  for (const auto& c : cases) EXPECT_EQ(format_amount(c.magnitude, c.decimals, c.sep), c.out);
}

TEST(StatementCurrency, FallsBackInOrder) {
  // Built up from the weakest source to the strongest, so each new field must win over those set
  // before it: entry, closing balance, opening balance, account. A pending entry counts too.
  BankStatement s;
  EXPECT_EQ(statement_currency(s), "EUR");
  s.entries.emplace_back().currency = "USD";
  s.entries.front().pending = true;
  EXPECT_EQ(statement_currency(s), "USD");
  s.closing = StatementBalance{"GBP", 0, {}, false};
  EXPECT_EQ(statement_currency(s), "GBP");
  s.opening = StatementBalance{"CHF", 0, {}, false};
  EXPECT_EQ(statement_currency(s), "CHF");
  s.account.currency = "JPY";
  EXPECT_EQ(statement_currency(s), "JPY");
}

TEST(Shapes, IbanAndBic) {
  EXPECT_TRUE(is_iban_shaped("NL91ABNA0417164300"));
  EXPECT_TRUE(is_iban_shaped("NL91abna0417164300"));
  EXPECT_FALSE(is_iban_shaped("nl91ABNA0417164300"));
  EXPECT_FALSE(is_iban_shaped("NL9"));
  EXPECT_FALSE(is_iban_shaped("NL91 ABNA 0417"));
  EXPECT_TRUE(is_bic_shaped("ABNANL2A"));
  EXPECT_TRUE(is_bic_shaped("ABNANL2AXXX"));
  EXPECT_FALSE(is_bic_shaped("ABNAN12A"));
  // The whole string has to match. A line break let through here could start a new field in a
  // written statement.
  EXPECT_FALSE(is_bic_shaped("ABNANL2A\n:61"));
}

TEST(TrimSpace, UnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim_space("\u3000 a b\u00A0\n"), "a b");
  // A byte that is not valid UTF-8 is no white space, so it stays and ends the trimming.
  EXPECT_EQ(trim_space("\xff "), "\xff");
  EXPECT_EQ(trim_space("   "), "");
}

}  // namespace
}  // namespace od::bookkeeping::bank
