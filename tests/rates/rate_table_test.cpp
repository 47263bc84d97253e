/*
 * Pins the JSON text of a RateTable in both directions, then tests EcbRates, which loads that text
 * from a file, keeps the table in memory and stores it back. example() and kExample hold the same
 * data, one as a struct and one as text, so either can be checked against the other. The cache
 * tests work in a TempDir of their own and look at file and memory separately, since a failed save
 * lets the two differ.
 */
#include "rates/rate_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "rates/ecb_rates.hpp"
#include "rates/fixtures.hpp"

namespace od::rates {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Compared byte for byte, so key order, the absence of spaces and the explicit nulls all belong to
// the format.
const char* kEmpty =
    R"({"currencies":[],"dates":[],"rates":[],"fetchedAt":null,"attemptedAt":null,"lastError":null})";
// Each row of rates belongs to a date and each column to a currency: 2025-03-05 has 0.8372 for GBP
// and null, no rate, for USD.
const char* kExample =
    R"({"currencies":["GBP","USD"],"dates":["2025-03-04","2025-03-05"],"rates":[[0.8286,1.0694],[0.8372,null]],)"
    R"("fetchedAt":1741190400000,"attemptedAt":1741190400000,"lastError":null})";

// Must stay equal to kExample value by value; a change to one needs the same change to the other.
RateTable example() {
  RateTable t;
  t.currencies = {"GBP", "USD"};
  t.dates = {"2025-03-04", "2025-03-05"};
  t.rates = {{0.8286, 1.0694}, {0.8372, std::nullopt}};
  t.fetched_at = t.attempted_at = 1741190400000;
  return t;
}

// The false argument makes parse return a discarded value instead of throwing, so bad JSON and a
// bad table shape both end as nullopt.
std::optional<RateTable> read_text(const std::string& text) {
  Json v = Json::parse(text, nullptr, false);
  if (v.is_discarded()) return std::nullopt;
  return rate_table_from_json(v);
}

TEST(RateTableJson, WritesTheFixedForm) {
  EXPECT_EQ(write_rates_json(RateTable{}), kEmpty);
  EXPECT_EQ(write_rates_json(example()), kExample);
  EXPECT_EQ(read_text(kExample), example());
  // The command answer is the same record.
  EXPECT_EQ(rates_json(example()).dump(), kExample);

  RateTable odd = example();
  // JSON has no NaN or infinity, so both must come out as null. 0.1 + 0.2 is not the double
  // nearest to 0.3 and needs all 17 digits, while 123456789.125 is exact in binary and stays
  // short.
  odd.rates = {{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()},
               {0.1 + 0.2, 123456789.125}};
  // The quotes and the newline must be escaped, or the file would not parse again.
  odd.last_error = "ECB niet bereikbaar: \"time-out\"\n";
  std::string text = write_rates_json(odd);
  EXPECT_NE(text.find(R"("rates":[[null,null],[0.30000000000000004,123456789.125]])"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("lastError":"ECB niet bereikbaar: \"time-out\"\n")"), std::string::npos) << text;
  EXPECT_EQ(rates_json(odd).dump(), text);
  // Shortest text that still reads back to the same double.
  auto back = read_text(text);
  ASSERT_TRUE(back);
  // Exact equality on purpose: a writer that rounded to 0.3 would fail here.
  EXPECT_EQ(back->rates[1][0], 0.1 + 0.2);
}

TEST(RateTableJson, ReadsBothFormsAndRefusesBrokenShapes) {
  // The same six fields without names, so position alone tells them apart; the "array of five"
  // case below fails for want of the last one.
  const std::string array_form =
      R"([["GBP","USD"],["2025-03-04","2025-03-05"],[[0.8286,1.0694],[0.8372,null]],1741190400000,1741190400000,null])";
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  // Cases that load must carry the data of example(), since the loop compares them with it. The
  // refused ones include size mismatches, such as one rate for two currencies or one row for two
  // dates, as well as wrong types and dates that do not ascend.
  const Case cases[] = {
      {"object", kExample, true},
      {"array", array_form, true},
      {"keys in another order",
       R"({"lastError":null,"rates":[[0.8286,1.0694],[0.8372,null]],"fetchedAt":1741190400000,)"
       R"("dates":["2025-03-04","2025-03-05"],"attemptedAt":1741190400000,"currencies":["GBP","USD"]})",
       true},
      {"trailing whitespace", std::string(kExample) + "\r\n\t ", true},
      {"byte-order mark", "\xEF\xBB\xBF" + std::string(kExample), true},
      {"trailing x", std::string(kExample) + "x", false},
      {"array of five", R"([["GBP"],["2025-03-04"],[[1]],null,null])", false},
      {"short row", R"({"currencies":["GBP","USD"],"dates":["2025-03-04"],"rates":[[0.8]]})", false},
      {"missing row", R"({"currencies":["GBP"],"dates":["2025-03-04","2025-03-05"],"rates":[[0.8]]})", false},
      {"text cell", R"({"currencies":["GBP"],"dates":["2025-03-04"],"rates":[["0.8"]]})", false},
      {"negative time", R"({"currencies":[],"dates":[],"rates":[],"fetchedAt":-1})", false},
      {"fractional time", R"({"currencies":[],"dates":[],"rates":[],"attemptedAt":1.5})", false},
      {"error not text", R"({"currencies":[],"dates":[],"rates":[],"lastError":5})", false},
      {"missing rates", R"({"currencies":[],"dates":[]})", false},
      {"dates out of order",
       R"({"currencies":["GBP"],"dates":["2025-03-05","2025-03-04"],"rates":[[1],[1]]})", false},
      {"repeated currency", R"({"currencies":["GBP","GBP"],"dates":["2025-03-04"],"rates":[[1,1]]})", false},
      {"not a date", R"({"currencies":["GBP"],"dates":["gisteren"],"rates":[[1]]})", false},
      {"invalid UTF-8", "{\"currencies\":[\"G\xFF\"],\"dates\":[],\"rates\":[]}", false},
  };
  for (const auto& c : cases) {
    auto table = read_text(c.text);
    EXPECT_EQ(table.has_value(), c.loads) << c.name;
    // EXPECT_EQ does not stop the test, so table is checked again before it is dereferenced.
    if (c.loads && table) EXPECT_EQ(*table, example()) << c.name;
  }
  // The optional fields may be left out entirely.
  auto bare = read_text(R"({"currencies":["USD"],"dates":["2025-03-05"],"rates":[[1.07]]})");
  ASSERT_TRUE(bare);
  // An optional is true whenever it holds a value, even 0 or an empty text, so this proves that
  // all three are unset.
  EXPECT_FALSE(bare->fetched_at || bare->attempted_at || bare->last_error);
}

TEST(EcbRatesCache, LoadsOrStartsEmptyAndKeepsADamagedFileAside) {
  TempDir dir;
  const std::string path = dir.file("ecb-rates.json");
  // A missing file counts as an empty table, and loading alone does not create it.
  EXPECT_EQ(EcbRates::load(path)->snapshot(), RateTable{});
  EXPECT_FALSE(std::filesystem::exists(path));

  write_file(path, kExample);
  EXPECT_EQ(EcbRates::load(path)->snapshot(), example());

  // A damaged cache gives the empty table and is kept as ".bad" when the first store replaces it.
  write_file(path, std::string(kExample) + "x");
  // The object is kept because the damaged file is only moved aside by a later store on it; until
  // then the file stays in place unchanged.
  auto rates = EcbRates::load(path);
  EXPECT_EQ(rates->snapshot(), RateTable{});
  EXPECT_EQ(read_file(path), std::string(kExample) + "x");
  rates->store(example());
  EXPECT_EQ(read_file(path), kExample);
  EXPECT_EQ(read_file(path + ".bad"), std::string(kExample) + "x");
}

TEST(EcbRatesCache, StoreWritesThroughATemporaryFileAndAlwaysReplacesMemory) {
  TempDir dir;
  // Neither folder exists yet, which load must accept just like a missing file.
  const std::string path = dir.file("data/nl.orvalde/ecb-rates.json");
  auto rates = EcbRates::load(path);
  rates->store(example());  // creates the missing folders
  EXPECT_EQ(read_file(path), kExample);
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/nl.orvalde/ecb-rates.json.tmp")));

  // The temporary name is taken by a folder: the save fails, the old file stays whole, memory moves on.
  std::filesystem::create_directory(dir.file("data/nl.orvalde/ecb-rates.json.tmp"));
  RateTable newer = example();
  // The error text is the only difference from example(), so it alone shows whether memory or the
  // file was updated.
  newer.last_error = "ECB niet bereikbaar: geen verbinding met de server";
  rates->store(newer);
  // The file still has the first table while the snapshot below has the newer one: a failed save
  // does not hold back the table in memory.
  EXPECT_EQ(read_file(path), kExample);
  EXPECT_EQ(rates->snapshot(), newer);
}

}  // namespace
}  // namespace od::rates
