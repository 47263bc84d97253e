/*
 * Checks what a bank statement's bytes become as JSON for showing, and that a conversion of the
 * same bytes to XML leaves out the same statements and gives the same warnings. The texts are
 * small MT940 statements built in code; they go through read_statement_bytes, partly by way of the
 * helper read, and some also through convert_bank_statement. Amounts come out as strings of whole
 * hundred-thousandths, so 100,00 reads "10000000". A statement without its closing balance is
 * either dropped with a warning or makes the whole file refused, and the tests draw that line.
 */
#include "bookkeeping/bank/statement_reading.hpp"

#include <gtest/gtest.h>

#include "bookkeeping/bank/conversion.hpp"

namespace od::bookkeeping::bank {
namespace {

Json read(std::string_view text, std::uint64_t file_size = 0) {
  // A file size of 0 stands for "this text is the whole file": the larger of the two numbers is
  // passed on, so the size is never below the text's own length.
  auto r = read_statement_bytes(text, std::max<std::uint64_t>(file_size, text.size()));
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  // A failed read gives a null Json after the recorded failure. A text that is no statement also
  // gives null, so the EXPECT above is what tells the two apart.
  return r.ok() ? *r : Json();
}

// The first statement adds up to the last decimal: 100,00 + 999999999999,99999 - 20 =
// 1000000000079,99999. The second has no currency behind its account number, opens in debit, and
// has an entry dated 30 February 2020 without a booking date.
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
  // The three letters behind the IBAN in :25: are split off as the account's currency.
  EXPECT_EQ(a["account"]["id"], "NL91ABNA0417164300");
  EXPECT_EQ(a["account"]["currency"], "EUR");
  EXPECT_EQ(a["opening"]["amount"], "10000000");
  // Exact beyond what a double holds.
  EXPECT_EQ(a["closing"]["amount"], "100000000007999999");
  EXPECT_EQ(a["entries"][0]["amount"], "99999999999999999");
  // Credits less debits: 99999999999999999 - 2000000 (the 20,) = 99999999997999999. Added to the
  // opening 10000000 this gives the closing amount above.
  EXPECT_EQ(a["netMovement"], "99999999997999999");
  EXPECT_EQ(a["entries"][0]["details"][0]["counterparty"]["name"], "Groot");
  EXPECT_FALSE(a["entries"][1].contains("bankReference"));
  const auto& b = j["statements"][1];
  EXPECT_EQ(b["account"]["id"], "PL61109010140000071219812874");
  // Without a suffix in :25: the key is left out. The currency is then found on the balances, and
  // the entry below gets PLN as well.
  EXPECT_FALSE(b["account"].contains("currency"));
  EXPECT_EQ(b["opening"]["currency"], "PLN");
  // The D in :60F:D makes the balance negative: 5,50 in debit is -550000.
  EXPECT_EQ(b["opening"]["amount"], "-550000");
  EXPECT_EQ(b["entries"][0]["currency"], "PLN");
  // 30 February is the month's last day, and the reading says so as the conversion does.
  EXPECT_EQ(b["entries"][0]["valueDate"], "2020-02-29");
  // The whole array is compared, so this is the only warning. The second statement's own figures
  // do not add up (-5,50 plus 1 is not 0,), and the reading lists nothing for that.
  EXPECT_EQ(j["warnings"],
            Json::array({"Bij 1 boeking lag de valutadatum na het einde van de maand (zoals 30 "
                         "februari); de laatste dag van die maand is gebruikt"}));
  EXPECT_FALSE(j.contains("truncated"));
}

// A Volksbank's file over FinTS: one line, "@@" for every line break, also inside field 86.
TEST(StatementReading, AtSignsForLineBreaksAreLineBreaks) {
  // The breaks fall inside words too: "IBA@@N" in the purpose text and "...5310@@65" in ?31. The
  // pieces must be joined without a space for the IBAN to come out whole.
  const std::string text =
      "@@:20:STARTUMS@@:25:57090000/1076103000@@:28C:2/1@@:60F:C180226EUR191000,01@@"
      ":61:1802260226DR30000,00NMSCNONREF@@:86:177?00HBCI-Euro-Uberweisung?20SVWZ+BIC:BYLADEM1001?21IBA@@"
      "N:DE02300209000106531065?30BYLADEM1001?31DE023002090001065310@@65?32COMPANY GMBH@@"
      ":62F:C180226EUR161000,01@@";
  const Json j = read(text);
  ASSERT_EQ(j["statements"].size(), 1u);
  const auto& s = j["statements"][0];
  EXPECT_EQ(s["account"]["id"], "57090000/1076103000");
  EXPECT_EQ(s["closing"]["amount"], "16100001000");
  ASSERT_EQ(s["entries"].size(), 1u);
  EXPECT_EQ(s["entries"][0]["amount"], "3000000000");
  // In "DR30000,00" the D is the debit mark and the R after it is the funds code, which must not
  // end up in the amount or the sign.
  EXPECT_FALSE(s["entries"][0]["credit"]);
  EXPECT_EQ(s["entries"][0]["details"][0]["counterparty"]["iban"], "DE02300209000106531065");
  EXPECT_EQ(s["entries"][0]["details"][0]["counterparty"]["name"], "COMPANY GMBH");
  // The conversion reads it alike.
  EXPECT_TRUE(convert_bank_statement(text, true, "2024-01-01T00:00:00Z", "20240101000000").ok());
}

TEST(StatementReading, TheHeadOfALargerFileGivesItsWholeStatements) {
  // The cut falls after the second statement's opening balance, so the head holds statement A
  // whole and only the first three fields of B.
  const std::string head = kTwoAccounts.substr(0, kTwoAccounts.find(":61:200230"));
  // The size given exceeds the text's length, which marks the text as the start of a larger file.
  // B is then dropped without making the read fail, and the full size comes back under
  // "truncated".
  const Json j = read(head, 1u << 30);
  ASSERT_EQ(j["statements"].size(), 1u);
  EXPECT_EQ(j["statements"][0]["reference"], "A");
  EXPECT_EQ(j["truncated"]["fileBytes"], 1u << 30);
}

TEST(StatementReading, AStatementWithoutABalanceIsLeftOutAndTheOthersAreShown) {
  const std::string whole =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:362/1\n:60F:C171228EUR10,\n"
      ":61:1712281228D3,00NINC\n:62F:C171228EUR7,\n";
  // Opens at 7, where the statement before it closed, and the one after it opens at 7 again. Its
  // entries come to -34, so if they slipped into a neighbour, that neighbour would no longer
  // balance: 7 - 34 + 5 is not 12.
  const std::string cut =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:363/1\n:60F:C171229EUR7,\n"
      ":61:1712291229D35,00NINC\n:61:1712291229C1,00NINC\n";
  const std::string next =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:364/1\n:60F:C171230EUR7,\n"
      ":61:1712301230C5,00NINC\n:62F:C171230EUR12,\n";
  const std::string no_balances =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:365/1\n:61:1712311231D35,00NINC\n";
  // The warning dates the statement by its opening balance when it has one, and counts the entries
  // that are lost with it.
  const std::string cut_text =
      "Afschrift 0000000000 (nummer 363/1, rekening NL05SNSB0908244436, beginsaldo per 29-12-2017) mist een "
      "eindsaldo (:62F:); dat afschrift is weggelaten (2 boekingen), de andere afschriften zijn gelezen";
  // With no opening balance the date comes from the first entry instead. Both missing fields are
  // named, and a single entry is counted as "1 boeking", not "boekingen".
  const std::string no_balances_text =
      "Afschrift 0000000000 (nummer 365/1, rekening NL05SNSB0908244436, eerste boeking op 31-12-2017) mist "
      "een "
      "begin- en eindsaldo (:60F: en :62F:); dat afschrift is weggelaten (1 boeking), de andere afschriften "
      "zijn gelezen";
  struct Case {
    std::string text;
    std::vector<std::string> numbers;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      // Cut off inside its last statement, or a statement without its closing balance among whole ones.
      {whole + cut, {"362/1"}, {cut_text}},
      {cut + whole, {"362/1"}, {cut_text}},
      {whole + cut + next, {"362/1", "364/1"}, {cut_text}},
      {whole + cut + no_balances + next, {"362/1", "364/1"}, {cut_text, no_balances_text}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Json j = read(c.text);
    std::vector<std::string> numbers;
    for (const auto& s : j["statements"]) {
      numbers.push_back(s["statementNumber"].get<std::string>());
      // What is shown balances: nothing of the left-out statement is added to it.
      EXPECT_EQ(std::stoll(s["opening"]["amount"].get<std::string>()) +
                    std::stoll(s["netMovement"].get<std::string>()),
                std::stoll(s["closing"]["amount"].get<std::string>()));
    }
    EXPECT_EQ(numbers, c.numbers);
    // One warning for each statement left out, in the order of the file.
    EXPECT_EQ(j["warnings"], Json(c.warnings));
  }

  // Refused where a figure shown could be wrong or nothing would be left to show.
  const std::string runs_on =
      ":20:0000000000\n:25:NL05SNSB0908244436\n:28C:362/1\n:60F:C171228EUR10,\n"
      ":61:1712281228D3,00NINC\n:62M:C171228EUR7,\n";
  // Alone, or beside another statement without balances, nothing whole remains. In the last two
  // texts the statement before the cut one ends in :62M:, an intermediate balance that says the
  // statement goes on in the next message. The cut message may then be its continuation, so
  // dropping it could falsify what is shown, even with whole statements around it. The error names
  // the first statement that lacks its balance.
  const std::pair<std::string, std::string> refused[] = {
      {cut, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {cut + no_balances, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {runs_on + cut, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
      {whole + runs_on + cut + next, "Afschrift 0000000000 (nummer 363/1) mist een eindsaldo (:62F:)"},
  };
  for (const auto& [text, error] : refused) {
    const auto r = read_statement_bytes(text, text.size());
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error(), error) << text;
  }
}

TEST(StatementReading, AConversionLeavesOutTheStatementWithoutABalanceAndSaysSo) {
  const std::string whole =
      ":20:A\n:25:NL05SNSB0908244436\n:28C:1\n:60F:C171228EUR10,\n:61:1712281228D3,00NINC\n"
      ":62F:C171228EUR7,\n";
  const std::string cut =
      ":20:A\n:25:NL05SNSB0908244436\n:28C:2\n:60F:C171229EUR7,\n:61:1712291229D35,00NINC\n";
  const std::string next =
      ":20:A\n:25:NL05SNSB0908244436\n:28C:3\n:60F:C171230EUR7,\n:61:1712301230C5,00NINC\n"
      ":62F:C171230EUR12,\n";
  // The flag tells the input's form: true for the MT940 text here, false for the XML that is read
  // back below.
  const auto converted =
      convert_bank_statement(whole + cut + next, true, "2024-03-01T10:00:00Z", "20240301100000");
  ASSERT_TRUE(converted.ok()) << converted.error();
  EXPECT_EQ(converted->warnings,
            std::vector<std::string>{"Afschrift A (nummer 2, rekening NL05SNSB0908244436, beginsaldo per "
                                     "29-12-2017) mist een eindsaldo (:62F:); dat afschrift is weggelaten (1 "
                                     "boeking), de andere afschriften zijn gelezen"});
  const auto& xml = converted->text;
  std::size_t statements = 0;
  // The opening bracket in the pattern keeps the enclosing BkToCstmrStmt element from being
  // counted.
  for (auto at = xml.find("<Stmt>"); at != std::string::npos; at = xml.find("<Stmt>", at + 1)) ++statements;
  EXPECT_EQ(statements, 2u);
  // 35.00 is the amount of the left-out statement's only entry, so finding it would mean the entry
  // had moved into another statement.
  EXPECT_EQ(xml.find("35.00"), std::string::npos);
  // Read back, the two statements written are whole and balance.
  const auto back = convert_bank_statement(xml, false, "2024-03-01T10:00:00Z", "20240301100000");
  ASSERT_TRUE(back.ok()) << back.error();
  // Other warnings may occur on the way back; only the one about balances that do not add up is
  // ruled out.
  for (const auto& w : back->warnings) EXPECT_EQ(w.find("Beginsaldo plus"), std::string::npos) << w;

  // A file whose only statement lacks its closing balance is still refused: there is nothing to write.
  const auto refused = convert_bank_statement(cut, true, "2024-03-01T10:00:00Z", "20240301100000");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Afschrift A (nummer 2) mist een eindsaldo (:62F:)");
}

TEST(StatementReading, OtherFilesAndFaults) {
  // Text that is no statement at all is not an error: the read succeeds with null, and the helper
  // would record a failure otherwise.
  EXPECT_TRUE(read("Gewoon een tekstbestand\n").is_null());
  // These are recognised as bank files but cannot be read: an interim report, an entry line whose
  // date breaks off, and XML whose tags do not close in order.
  const std::pair<std::string, std::string> refused[] = {
      {":20:A\n:25:B\n:13D:2401011200+0100\n:34F:EUR0,\n",
       "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
      {":20:A\n:25:B\n:60F:C240101EUR1,\n:61:24X\n:62F:C240101EUR1,\n", "Ongeldige boekingsregel: :61:24X"},
      {"<Document><BkToCstmrStmt><Stmt></Document>", "Ongeldige XML"},
  };
  for (const auto& [text, error] : refused) {
    const auto r = read_statement_bytes(text, text.size());
    ASSERT_FALSE(r.ok()) << text;
    // Only the start is compared, so a message may go on with details after it.
    EXPECT_TRUE(r.error().starts_with(error)) << r.error();
  }
}

}  // namespace
}  // namespace od::bookkeeping::bank
