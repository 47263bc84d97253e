#include "bookkeeping/bank/camt_writer.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "bookkeeping/bank/statements_fixture.hpp"

namespace od::bookkeeping::bank {
namespace {

using testing::entry;
using testing::statement;

std::string write(const std::vector<BankStatement>& statements, ConversionTally& tally) {
  auto out = write_camt053(statements, "2024-03-01T10:00:00Z", "20240301100000", tally);
  EXPECT_TRUE(out.ok()) << (out.ok() ? "" : out.error());
  return out.ok() ? *out : "";
}

std::string write(const std::vector<BankStatement>& statements) {
  ConversionTally tally;
  return write(statements, tally);
}

std::vector<std::string> texts(const std::string& xml, const char* xpath) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  std::vector<std::string> out;
  for (auto n : doc.select_nodes(xpath)) out.emplace_back(n.node().child_value());
  return out;
}

using V = std::vector<std::string>;

TEST(CamtWriter, GoldenOutputIsWellFormed) {
  auto s = statement("STMT-0131", 10000000, 11750000);
  s.account.owner = "A & B";
  s.account.servicer_bic = "BANKNL2A";
  s.statement_number = "00012/001";
  s.closing_available = StatementBalance{"EUR", 11750000, {2024, 1, 31}, false};
  s.additional_info = "Afschrift <januari>";
  auto credit = entry(2500000, true, {2024, 1, 15}, BankDate{2024, 1, 16});
  credit.type_code = "NTRF";
  credit.customer_reference = "E2E-1";
  credit.bank_reference = "BANKREF1";
  auto& cd = credit.details.emplace_back();
  cd.transaction_type = "SEPA OVERBOEKING";
  cd.counterparty = {"J \"Jansen\"", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", "Delft"};
  cd.remittance_lines = {"Factuur 12"};
  cd.creditor_reference = CreditorReference{"RF18539007547034", std::nullopt};
  auto debit = entry(1000000, false, {2024, 1, 20});
  debit.type_code = "NDDT";
  debit.additional_info = "/TRTP/SEPA INCASSO BEDRIJVEN/";
  auto& dd = debit.details.emplace_back();
  dd.transaction_type = "SEPA Incasso bedrijven";
  dd.mandate_id = "M-1";
  dd.creditor_id = "NL98ZZZ999999990000";
  dd.counterparty.name = "Energie BV";
  dd.counterparty.account_other = "ACC-7";
  dd.purpose = "OTHR";
  auto reversal = entry(250000, true, {2024, 1, 21});
  reversal.reversal = true;
  reversal.type_code = "NRTI";
  reversal.details.emplace_back().return_reason = "AC04";
  reversal.details[0].counterparty.name = "Terug";
  auto pending = entry(9900000, true, {2024, 1, 22});
  pending.pending = true;
  auto batch = entry(1250000, false, {2024, 1, 23});
  batch.proprietary_code = ProprietaryCode{"BATCH", "BANK"};
  for (auto [name, amount] : {std::pair{"Huur", 1000000}, {"Water", 250000}}) {
    auto& item = batch.details.emplace_back();
    item.counterparty.name = name;
    item.amount = amount;
    item.payment_info_id = "PMT-9";
  }
  s.entries = {credit, debit, reversal, pending, batch};
  s.closing->amount = 10000000 + 2500000 - 1000000 - 250000 + 0 - 1250000 + 1750000;  // does not add up
  ConversionTally tally;
  const std::string xml = write({s}, tally);
  EXPECT_EQ(xml, testing::read_data("golden.xml"));
  EXPECT_EQ(tally.mismatching_statements, V{"STMT-0131"});

  char path[] = "/tmp/od-camt-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* f = fdopen(fd, "w");
  std::fwrite(xml.data(), 1, xml.size(), f);
  std::fclose(f);
  const std::string cmd = "xmllint --noout " + std::string(path) + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::remove(path);
}

TEST(CamtWriter, ChecksComeFirstAndRefuseInOrder) {
  struct Case {
    BankStatement s;
    std::string error;
  };
  auto no_account = statement("A", std::nullopt, std::nullopt);
  no_account.account.id = "";
  auto no_closing = statement("B", 0, std::nullopt);
  auto huge = statement("C", 0, 0);
  for (int i = 0; i < 12; ++i) huge.entries.push_back(entry(999999999999999999, false, {2024, 1, 2}));
  const Case cases[] = {{no_account, "Afschrift A heeft geen rekeningnummer"},
                        {no_closing, "Afschrift B mist een begin- of eindsaldo"},
                        {huge, "De bedragen in afschrift C zijn samen te groot om te verwerken"}};
  for (const auto& c : cases) {
    ConversionTally tally;
    const auto out = write_camt053({c.s}, "T", "S", tally);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), c.error);
  }
}

TEST(CamtWriter, StatementIdAndSequenceNumber) {
  auto a = statement("MT940", 0, 0);
  a.statement_number = "1";
  auto b = statement("MT940", 0, 0);
  b.statement_number = "2";
  EXPECT_EQ(texts(write({a, b}), "//Stmt/Id"), (V{"MT940-1", "MT940-2"}));
  EXPECT_EQ(texts(write({a}), "//Stmt/Id"), V{"MT940"});
  auto empty = statement("", 0, 0);
  EXPECT_EQ(texts(write({empty}), "//Stmt/Id"), V{"2024-01-31"});

  struct Case {
    std::optional<std::string> number;
    V seq;
  };
  const Case cases[] = {{"00012/001", V{"12"}},
                        {"abc", V{}},
                        {"99999999999999999999/1", V{}},
                        {std::nullopt, V{}},
                        {"18446744073709551615", V{"18446744073709551615"}}};
  for (const auto& c : cases) {
    auto s = statement("R", 0, 0);
    s.statement_number = c.number;
    EXPECT_EQ(texts(write({s}), "//Stmt/ElctrncSeqNb"), c.seq);
  }
}

TEST(CamtWriter, BankTransactionCodes) {
  struct Case {
    std::string type;
    bool credit, reversal;
    std::string words;
    V domain;  // Cd, Fmly/Cd, SubFmlyCd
    V issuer;
  };
  const Case cases[] = {
      {"NTRF", true, false, "SEPA OVERBOEKING", V{"PMNT", "RCDT", "ESCT"}, V{"SWIFT"}},
      {"NTRF", true, true, "", V{"PMNT", "ICDT", "OTHR"}, V{"SWIFT"}},
      {"NDDT", false, false, "SEPA INCASSO BEDRIJVEN", V{"PMNT", "RDDT", "BBDD"}, V{"SWIFT"}},
      {"NDDT", true, false, "iDEAL", V{"PMNT", "IDDT", "ESDD"}, V{"SWIFT"}},
      {"NCHG", false, false, "", V{"ACMT", "MDOP", "CHRG"}, V{"SWIFT"}},
      {"FINT", true, false, "", V{"ACMT", "MCOP", "INTR"}, V{"SWIFT"}},
      {"NMSC", true, false, "", V{}, V{"SWIFT"}},
      {"S103", true, false, "", V{}, V{}},
      {"XYZ1", true, false, "SEPA iDEAL betaling", V{"PMNT", "RCDT", "ESCT"}, V{}},
  };
  for (const auto& c : cases) {
    auto e = entry(100000, c.credit, {2024, 1, 2});
    e.reversal = c.reversal;
    e.type_code = c.type;
    if (!c.words.empty()) e.details.emplace_back().transaction_type = c.words;
    auto s = statement("R", 0, 0);
    s.entries = {e};
    const std::string xml = write({s});
    V domain = texts(xml, "//BkTxCd/Domn/Cd");
    for (auto x : texts(xml, "//BkTxCd/Domn/Fmly/*")) domain.push_back(x);
    EXPECT_EQ(domain, c.domain) << c.type << " " << c.words;
    EXPECT_EQ(texts(xml, "//BkTxCd/Prtry/Cd"), V{c.type});
    EXPECT_EQ(texts(xml, "//BkTxCd/Prtry/Issr"), c.issuer) << c.type;
  }
  // An ISO code from the source is kept; without anything the element stays empty.
  auto e = entry(100000, true, {2024, 1, 2});
  auto s = statement("R", 0, 0);
  s.entries = {e};
  EXPECT_NE(write({s}).find("        <BkTxCd>\n        </BkTxCd>\n"), std::string::npos);
}

TEST(CamtWriter, TransactionDetails) {
  // A customer reference alone becomes the end-to-end id, with the entry amount.
  auto e = entry(123400, true, {2024, 1, 2});
  e.customer_reference = "ABC";
  auto s = statement("R", 0, 0);
  s.entries = {e};
  std::string xml = write({s});
  EXPECT_EQ(texts(xml, "//TxDtls/Refs/EndToEndId"), V{"ABC"});
  EXPECT_EQ(texts(xml, "//TxDtls/AmtDtls/TxAmt/Amt"), V{"1.234"});

  // A different end-to-end id keeps its place; the customer reference becomes the instruction id.
  e.details.emplace_back().end_to_end_id = "E2E";
  s.entries = {e};
  xml = write({s});
  EXPECT_EQ(texts(xml, "//Refs/InstrId"), V{"ABC"});
  EXPECT_EQ(texts(xml, "//Refs/EndToEndId"), V{"E2E"});

  // A credit reversal is money out: the counterparty is the creditor.
  auto rev = entry(100000, true, {2024, 1, 2});
  rev.reversal = true;
  auto& d = rev.details.emplace_back();
  d.counterparty = {
      "Naam\x01"
      "met\x7f"
      "stuur",
      "NL91ABNA0417164300", std::nullopt, "ABNANL2A", std::nullopt};
  d.remittance_lines = {std::string(300, 'x')};
  s.entries = {rev};
  xml = write({s});
  EXPECT_EQ(texts(xml, "//RltdPties/Cdtr/Nm"), V{"Naam met stuur"});
  EXPECT_EQ(texts(xml, "//RltdPties/CdtrAcct/Id/IBAN"), V{"NL91ABNA0417164300"});
  EXPECT_EQ(texts(xml, "//RltdAgts/CdtrAgt/FinInstnId/BIC"), V{"ABNANL2A"});
  const auto ustrd = texts(xml, "//RmtInf/Ustrd");
  ASSERT_EQ(ustrd.size(), 3u);
  EXPECT_EQ(ustrd[0].size(), 140u);
  EXPECT_EQ(ustrd[1].size(), 140u);
  EXPECT_EQ(ustrd[2].size(), 20u);

  struct Ref {
    std::string reference;
    std::optional<std::string> issuer;
    V written;
  };
  const Ref refs[] = {{"RF18539007547034", std::nullopt, V{"ISO"}},
                      {"1234567890123456", std::nullopt, V{}},
                      {"1234567890123456", "CUR", V{"CUR"}}};
  for (const auto& r : refs) {
    auto with_ref = entry(100000, true, {2024, 1, 2});
    with_ref.details.emplace_back().creditor_reference = CreditorReference{r.reference, r.issuer};
    s.entries = {with_ref};
    xml = write({s});
    EXPECT_EQ(texts(xml, "//Strd/CdtrRefInf/Tp/Issr"), r.written) << r.reference;
    EXPECT_EQ(texts(xml, "//Strd/CdtrRefInf/Ref"), V{r.reference});
  }
}

TEST(CamtWriter, CountsTheTextsItCuts) {
  struct Case {
    std::string name;
    void (*set)(BankStatement&);
    std::uint64_t cut;
  };
  const Case cases[] = {
      {"nothing long", [](BankStatement&) {}, 0},
      // A mandate reference as an ASN Bank statement gives it, read from free text.
      {"mandate of 42 characters",
       [](BankStatement& s) {
         s.entries[0].details[0].mandate_id = "5AL2224WXTEZC-1007661686629 PP AFSCHRIJVING";
       },
       1},
      {"end-to-end id of 35 characters",
       [](BankStatement& s) { s.entries[0].details[0].end_to_end_id = std::string(35, 'E'); }, 0},
      {"only blanks and control characters around",
       [](BankStatement& s) { s.entries[0].details[0].end_to_end_id = "  \x02 abc  "; }, 0},
      {"name of 140 accented letters",
       [](BankStatement& s) {
         std::string name;
         for (int i = 0; i < 140; ++i) name += "é";
         s.entries[0].details[0].counterparty.name = name;
       },
       0},
      {"name of 141 characters",
       [](BankStatement& s) { s.entries[0].details[0].counterparty.name = std::string(141, 'n'); }, 1},
      {"account number of 35 characters", [](BankStatement& s) { s.account.id = std::string(35, '1'); }, 1},
      {"purpose that is no code", [](BankStatement& s) { s.entries[0].details[0].purpose = "SALARY"; }, 1},
      {"two long references",
       [](BankStatement& s) {
         s.entries[0].bank_reference = std::string(36, 'B');
         s.entries[0].details[0].payment_info_id = std::string(36, 'P');
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = testing::one_payment();
    c.set(s);
    ConversionTally tally;
    write({s}, tally);
    EXPECT_EQ(tally.shortened_camt_texts, c.cut);
  }
}

TEST(CamtWriter, TextRules) {
  EXPECT_EQ(truncate_chars("  \x02 abc  ", 35), "abc");
  EXPECT_EQ(truncate_chars("\xC2\x85\t ", 35), std::nullopt);
  EXPECT_EQ(truncate_chars("ééééé", 3), "ééé");
  EXPECT_EQ(truncate_chars("ab   cd", 4), "ab");
  EXPECT_EQ(remittance_chunks({"  ", std::string(140, 'a') + "   "}), V{std::string(140, 'a')});
  EXPECT_EQ(remittance_chunks({" a\nb "}), V{"a b"});
  // A long line is cut at a blank, not inside a word; a word longer than a line where the line ends.
  EXPECT_EQ(remittance_chunks({std::string(120, 'a') + " BETALINGSKENM.: 1234567890098876 ID"}),
            (V{std::string(120, 'a') + " BETALINGSKENM.:", "1234567890098876 ID"}));
  EXPECT_EQ(remittance_chunks({std::string(150, 'a')}), (V{std::string(140, 'a'), std::string(10, 'a')}));
}

}  // namespace
}  // namespace od::bookkeeping::bank
