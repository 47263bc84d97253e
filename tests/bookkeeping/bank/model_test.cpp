/*
 * Checks how amounts are read from text, which dates count as real and how sums behave at the edge
 * of 64 bits. Amounts are whole numbers of hundred-thousandths, so 12,5 is expected as 1250000.
 * Input that cannot be represented gives an empty result, never a rounded or wrapped one.
 */
#include "bookkeeping/bank/model.hpp"

#include <gtest/gtest.h>

namespace od::bookkeeping::bank {
namespace {

TEST(ParseDecimalAmount, ReadsOnlyPlainDecimalsWithinThirteenDigits) {
  struct Case {
    std::string text;
    char sep;
    std::optional<Amount> expected;
  };
  // Thirteen digits before the separator and five after it make eighteen, which a signed 64-bit
  // number holds. Leading zeros do not count towards the thirteen, as the last case shows.
  const Case cases[] = {
      {"12,5", ',', 1250000},
      {"0,00001", ',', 1},
      {"0012", ',', 1200000},
      {"500,", ',', 50000000},
      {"\u00A0 7,25\u2003", ',', 725000},  // Unicode white space around
      {"12.50", '.', 1250000},
      {",50", ',', std::nullopt},
      {"-1,00", ',', std::nullopt},
      {"1.000,00", ',', std::nullopt},
      {"1,234567", ',', std::nullopt},
      {"1,2,3", ',', std::nullopt},
      {"1 000,00", ',', std::nullopt},
      {"12,50", '.', std::nullopt},
      {"", ',', std::nullopt},
      {"9999999999999,99999", ',', 999999999999999999},
      {"12345678901234,00", ',', std::nullopt},
      {"000000000000000000001,5", ',', 150000},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_decimal_amount(c.text, c.sep), c.expected) << c.text;
}

TEST(ValidDate, FollowsTheGregorianCalendar) {
  struct Case {
    int year;
    unsigned month, day;
    bool valid;
  };
  const Case cases[] = {{2000, 2, 29, true},  {2024, 2, 29, true},  {1900, 2, 29, false},
                        {2023, 2, 29, false}, {2024, 4, 31, false}, {2024, 12, 31, true},
                        {2024, 13, 1, false}, {2024, 1, 0, false},  {-4, 2, 29, true}};
  for (const auto& c : cases)
    EXPECT_EQ(valid_date(c.year, c.month, c.day).has_value(), c.valid)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST(CheckedSums, RefuseOverflowInsteadOfWrapping) {
  EXPECT_EQ(checked_add(1, 2), 3);
  EXPECT_FALSE(checked_add(INT64_MAX, 1));
  EXPECT_FALSE(checked_sub(INT64_MIN, 1));
  BankStatement s;
  // Nine of these entries add up to just under 9.0e18 and still fit; the tenth passes INT64_MAX,
  // about 9.22e18.
  for (int i = 0; i < 10; ++i) {
    BankEntry e;
    e.amount = 999999999999999999;
    e.credit = true;
    s.entries.push_back(e);
  }
  EXPECT_FALSE(booked_net_movement(s));
  s.entries.resize(2);
  s.entries[1].credit = false;
  EXPECT_EQ(booked_net_movement(s), 0);
}

}  // namespace
}  // namespace od::bookkeeping::bank
