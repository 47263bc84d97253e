#include "bookkeeping/bank/statement_reading.hpp"

#include <gtest/gtest.h>

#include "bookkeeping/bank/conversion.hpp"

namespace od::bookkeeping::bank {
namespace {

Json read(std::string_view text, std::uint64_t file_size = 0) {
  auto r = read_statement_bytes(text, std::max<std::uint64_t>(file_size, text.size()));
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? *r : Json();
}

const std::string kTwoAccounts =
    ":20:A\r\n:25:NL91ABNA0417164300EUR\r\n:60F:C240101EUR100,00\r\n"
    ":61:2401020102C999999999999,99999NTRFNONREF\r\n:86:/NAME/Groot/\r\n"
    ":61:2401030103D20,NTRFNONREF\r\n:62F:C240103EUR1000000000079,99999\r\n-\r\n"
    ":20:B\r\n:25:PL61109010140000071219812874\r\n:60F:D240101PLN5,50\r\n"
    ":61:200230C1,NTRFNONREF\r\n:62F:C240131PLN0,\r\n-\r\n";

TEST(StatementReading, StatementsAsTheConversionReadsThem) {
  const Json j = read(kTwoAccounts);
  EXPECT_EQ(j["format"], "MT940");
  ASSERT_EQ(j["statements"].size(), 2u);
  const auto& a = j["statements"][0];
  EXPECT_EQ(a["account"]["id"], "NL91ABNA0417164300");
  EXPECT_EQ(a["account"]["currency"], "EUR");
  EXPECT_EQ(a["opening"]["amount"], "10000000");
  // Exact beyond what a double holds.
  EXPECT_EQ(a["closing"]["amount"], "100000000007999999");
  EXPECT_EQ(a["entries"][0]["amount"], "99999999999999999");
  EXPECT_EQ(a["netMovement"], "99999999997999999");
  EXPECT_EQ(a["entries"][0]["details"][0]["counterparty"]["name"], "Groot");
  EXPECT_FALSE(a["entries"][1].contains("bankReference"));
  const auto& b = j["statements"][1];
  EXPECT_EQ(b["account"]["id"], "PL61109010140000071219812874");
  EXPECT_FALSE(b["account"].contains("currency"));
  EXPECT_EQ(b["opening"]["currency"], "PLN");
  EXPECT_EQ(b["opening"]["amount"], "-550000");
  EXPECT_EQ(b["entries"][0]["currency"], "PLN");
  // 30 February is the month's last day, and the reading says so as the conversion does.
  EXPECT_EQ(b["entries"][0]["valueDate"], "2020-02-29");
  EXPECT_EQ(j["warnings"],
            Json::array({"Bij 1 boeking lag de valutadatum na het einde van de maand (zoals 30 "
                         "februari); de laatste dag van die maand is gebruikt"}));
  EXPECT_FALSE(j.contains("truncated"));
}

TEST(StatementReading, TheHeadOfALargerFileGivesItsWholeStatements) {
  const std::string head = kTwoAccounts.substr(0, kTwoAccounts.find(":61:200230"));
  const Json j = read(head, 1u << 30);
  ASSERT_EQ(j["statements"].size(), 1u);
  EXPECT_EQ(j["statements"][0]["reference"], "A");
  EXPECT_EQ(j["truncated"]["fileBytes"], 1u << 30);
}

TEST(StatementReading, AFileCutInsideItsLastStatementShowsTheStatementsBefore) {
  const std::string whole =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:362/1\n:60F:C171228EUR10,\n"
      ":61:1712281228D3,00NINC\n:62F:C171228EUR7,\n";
  const std::string cut =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:363/1\n:60F:C171229EUR7,\n"
      ":61:1712291229D35,00NINC\n:61:1712291229C1,00NINC\n";
  const Json j = read(whole + cut);
  ASSERT_EQ(j["statements"].size(), 1u);
  EXPECT_EQ(j["statements"][0]["statementNumber"], "362/1");
  EXPECT_EQ(j["statements"][0]["closing"]["amount"], "700000");
  EXPECT_EQ(j["warnings"],
            Json::array({"Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:); het "
                         "bestand houdt daar op. Dat afschrift is weggelaten (2 boekingen); de "
                         "afschriften ervoor zijn gelezen"}));

  // Refused where a figure shown could be wrong or nothing would be left to show.
  const std::string runs_on =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:362/1\n:60F:C171228EUR10,\n"
      ":61:1712281228D3,00NINC\n:62M:C171228EUR7,\n";
  const std::string no_opening =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:363/1\n:61:1712291229D35,00NINC\n";
  const std::pair<std::string, std::string> refused[] = {
      {cut, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {whole + cut + whole, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {runs_on + cut, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {whole + no_opening,
       "Afschrift 0000000000 (nummer 363/1) mist een begin- en eindsaldo (:60F: en :62F:)"},
  };
  for (const auto& [text, error] : refused) {
    const auto r = read_statement_bytes(text, text.size());
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
  // A conversion leaves nothing out: it refuses the file.
  const auto converted = convert_bank_statement(whole + cut, true, "2024-03-01T10:00:00Z", "20240301100000");
  ASSERT_FALSE(converted.ok());
  EXPECT_EQ(converted.error(), "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)");
}

TEST(StatementReading, OtherFilesAndFaults) {
  EXPECT_TRUE(read("Gewoon een tekstbestand\n").is_null());
  const std::pair<std::string, std::string> refused[] = {
      {":20:A\n:25:B\n:13D:2401011200+0100\n:34F:EUR0,\n",
       "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
      {":20:A\n:25:B\n:60F:C240101EUR1,\n:61:24X\n:62F:C240101EUR1,\n", "Ongeldige boekingsregel: :61:24X"},
      {"<Document><BkToCstmrStmt><Stmt></Document>", "Ongeldige XML"},
  };
  for (const auto& [text, error] : refused) {
    const auto r = read_statement_bytes(text, text.size());
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_TRUE(r.error().starts_with(error)) << r.error();
  }
}

}  // namespace
}  // namespace od::bookkeeping::bank
