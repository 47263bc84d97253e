#include "rates/ecb_feed.hpp"

#include <gtest/gtest.h>

#include "rates/fixtures.hpp"

namespace od::rates {
namespace {

using testing::feed_xml;
using testing::history_csv;
using testing::make_zip;
using testing::to_bytes;

TEST(EcbFeed, XmlAttrFollowsTheTagText) {
  struct Case {
    const char* tag;
    const char* name;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {" currency='USD' rate='1.0694'/", "rate", "1.0694"},
      {" time=\"2025-03-05\"", "time", "2025-03-05"},
      {"\ttime='2025-03-05'", "time", "2025-03-05"},
      {" xtime='1' time='2'", "time", "2"},   // needs a blank before the name
      {" time=", "time", std::nullopt},       // ends right after "="
      {" time='2025", "time", std::nullopt},  // no closing quote
      {" rate='1'", "time", std::nullopt},
      {" time=|a|b", "time", "a"},  // any character is the quote
      {"time='1'", "time", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_attr(c.tag, c.name), c.value) << c.tag;
}

TEST(EcbFeed, RatesAreReadWithoutLocaleAndMustBePositiveAndFinite) {
  std::setlocale(LC_ALL, "nl_NL.UTF-8");  // where the locale exists, "1.0773" must still read as 1.0773
  EXPECT_EQ(parse_rate("1.0773"), 1.0773);
  EXPECT_EQ(parse_rate("158.11"), 158.11);
  EXPECT_EQ(parse_rate("1e2"), 100.0);
  for (const char* bad : {"N/A", "", " 1.5", "1.5 ", "1,0773", "x", "0", "-1.2", "inf", "nan", "1.5x"})
    EXPECT_EQ(parse_rate(bad), std::nullopt) << bad;
  std::setlocale(LC_ALL, "C");
}

TEST(EcbFeed, ScansTheNinetyDayFeed) {
  std::string xml = feed_xml({{"2025-03-05", {{"USD", "1.0694"}, {"JPY", "x"}, {"GBP", "0.8372"}}},
                              {"2025-03-04", {{"USD", "1.0598"}}}});
  RateHistory got = parse_rates_xml(xml);
  RateHistory want{{"2025-03-05", {{"USD", 1.0694}, {"GBP", 0.8372}}}, {"2025-03-04", {{"USD", 1.0598}}}};
  EXPECT_EQ(got, want);

  // Rates before any dated Cube, after a Cube whose time is no date, or in an HTML page are not rates.
  EXPECT_TRUE(parse_rates_xml("<Cube><Cube currency='USD' rate='1.1'/></Cube>").empty());
  EXPECT_EQ(parse_rates_xml("<Cube time='2025-03-04'><Cube currency='USD' rate='1.1'/>"
                            "<Cube time='morgen'><Cube currency='USD' rate='9'/>"),
            (RateHistory{{"2025-03-04", {{"USD", 1.1}}}}));
  EXPECT_TRUE(parse_rates_xml("<!DOCTYPE html><html><body>Log in op het gastnetwerk</body></html>").empty());
  // Bytes that are not UTF-8 do not stop the scan.
  EXPECT_EQ(parse_rates_xml("\xFF<Cube time='2025-03-04'>\xC3<Cube currency='USD' rate='1.1'/>"),
            (RateHistory{{"2025-03-04", {{"USD", 1.1}}}}));
}

TEST(EcbFeed, ReadsTheHistoryCsv) {
  RateHistory want{{"2025-03-04", {{"USD", 1.0598}, {"JPY", 158.11}, {"BGN", 1.9558}}},
                   {"2010-01-04", {{"USD", 1.4389}, {"JPY", 133.05}}}};
  EXPECT_EQ(parse_history_csv(history_csv()), want);
  // LF only, a short line, a line longer than the header, a date that is none.
  EXPECT_EQ(parse_history_csv("Date,USD,,GBP\n2011-01-03,1.3,9,0.86,7\n2011-01-04,1.2\nNaN,1,1\n"),
            (RateHistory{{"2011-01-03", {{"USD", 1.3}, {"GBP", 0.86}}}, {"2011-01-04", {{"USD", 1.2}}}}));
  EXPECT_TRUE(parse_history_csv("").empty());
}

TEST(EcbFeed, ReadsTheFirstZipEntryOrSaysWhy) {
  const std::string csv = history_csv();
  auto first = read_first_zip_entry(to_bytes(make_zip({{"eurofxref-hist.csv", csv}, {"other.csv", "x"}})));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, csv);

  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"not a zip", "<html>niet gevonden</html>", "Ongeldig zip-bestand: geen zip-archief"},
      {"no bytes", "", "Ongeldig zip-bestand: het bestand is leeg"},
      {"no entries", make_zip({}), "Het zip-bestand van de ECB bevat geen bestanden"},
      {"encrypted", make_zip({{"eurofxref-hist.csv", csv, true}}),
       "Het eerste bestand in het zip-bestand is versleuteld"},
      {"not UTF-8", make_zip({{"eurofxref-hist.csv", "Date,USD\n2011-01-03,\xFF\n"}}),
       "Het eerste bestand in het zip-bestand is geen UTF-8-tekst"},
  };
  for (const auto& c : cases) {
    auto r = read_first_zip_entry(to_bytes(c.bytes));
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }

  // Truncated: the central directory is gone.
  std::string zip = make_zip({{"eurofxref-hist.csv", csv}});
  auto truncated = read_first_zip_entry(to_bytes(zip.substr(0, zip.size() - 30)));
  ASSERT_FALSE(truncated);
  EXPECT_TRUE(truncated.error().starts_with("Ongeldig zip-bestand: ")) << truncated.error();

  // Damaged data inside a well-formed archive.
  std::string big(200000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('0' + i % 10);
  zip = make_zip({{"eurofxref-hist.csv", big}});
  zip[zip.size() / 3] ^= 0x55;
  auto damaged = read_first_zip_entry(to_bytes(zip));
  ASSERT_FALSE(damaged);
  EXPECT_TRUE(damaged.error().starts_with("Het eerste bestand in het zip-bestand is")) << damaged.error();
}

TEST(EcbFeed, CapsTheInflatedEntry) {
  // 64 MiB + 1 of one letter deflates to a few dozen KiB: small to download, too large to inflate.
  std::string huge(kMaxHistoryEntryBytes + 1, 'a');
  std::string zip = make_zip({{"eurofxref-hist.csv", huge}});
  huge.clear();
  huge.shrink_to_fit();
  ASSERT_LT(zip.size(), 1u << 20);
  auto r = read_first_zip_entry(to_bytes(zip));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Het eerste bestand in het zip-bestand is groter dan 64 MiB");
}

}  // namespace
}  // namespace od::rates
