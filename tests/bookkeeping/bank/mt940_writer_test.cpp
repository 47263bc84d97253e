#include "bookkeeping/bank/mt940_writer.hpp"

#include <gtest/gtest.h>

#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/statements_fixture.hpp"

namespace od::bookkeeping::bank {
namespace {

using testing::entry;
using testing::statement;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text))
    if (l == line) return true;
  return false;
}

// The entry as the reader reads it back from a statement written with it; `text` gets what was written.
BankEntry written_and_read(const BankEntry& e, std::string& text) {
  auto s = statement("R", 0, 100000);
  s.entries = {e};
  ConversionTally tally;
  const auto out = write_mt940({s}, tally);
  EXPECT_TRUE(out.ok());
  text = out.ok() ? *out : "";
  const auto back = parse_mt940(text);
  EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error());
  if (!back.ok() || back->empty() || back->front().entries.empty()) return {};
  return back->front().entries.front();
}

TEST(Mt940Writer, ComputesAMissingBalance) {
  auto s = statement("R", std::nullopt, 10000000);
  s.entries = {entry(3000000, true, {2024, 1, 10}),
               entry(1000000, false, {2024, 1, 20}, BankDate{2024, 1, 5}),
               entry(99900000, true, {2023, 12, 1})};
  s.entries[2].pending = true;  // neither written nor counted in the movement
  ConversionTally tally;
  auto out = write_mt940({s}, tally);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_TRUE(has_line(*out, ":60F:C240105EUR80,00")) << *out;
  EXPECT_TRUE(tally.balance_computed);
  EXPECT_EQ(tally.pending_left_out, 1u);
  EXPECT_TRUE(tally.mismatching_statements.empty());

  auto open_only = statement("R", -500000, std::nullopt);
  open_only.entries = {entry(100000, true, {2024, 1, 3}), entry(100000, true, {2024, 1, 9})};
  ConversionTally t2;
  out = write_mt940({open_only}, t2);
  ASSERT_TRUE(out.ok());
  EXPECT_TRUE(has_line(*out, ":62F:D240109EUR3,00")) << *out;

  auto pending_only = statement("P", 0, 0);
  pending_only.entries = {entry(100000, true, {2024, 1, 3})};
  pending_only.entries[0].pending = true;
  ConversionTally t3;
  out = write_mt940({pending_only}, t3);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out->find(":61:"), std::string::npos);
  EXPECT_TRUE(has_line(*out, ":62F:C240131EUR0,00"));
}

TEST(Mt940Writer, RecordsAMismatchButWritesTheStatement) {
  auto s = statement("MIS", 0, 500000);
  ConversionTally tally;
  auto out = write_mt940({s}, tally);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(tally.mismatching_statements, std::vector<std::string>{"MIS"});
  EXPECT_TRUE(has_line(*out, ":62F:C240131EUR5,00"));
}

TEST(Mt940Writer, Errors) {
  struct Case {
    BankStatement s;
    std::string error;
  };
  auto no_balances = statement("A", std::nullopt, std::nullopt);
  no_balances.account.id = "";  // the balance check comes first
  auto no_account = statement("B", 0, 0);
  no_account.account.id = " #$ ";
  auto bad_currency = statement("C", 0, 0);
  bad_currency.closing->currency = "EU\nR";
  auto bad_forward = statement("D", 0, 0);
  bad_forward.forward_available.push_back(StatementBalance{"eur", 0, {2024, 2, 1}, false});
  auto huge = statement("E", 0, 0);
  for (int i = 0; i < 12; ++i) huge.entries.push_back(entry(999999999999999999, true, {2024, 1, 2}));
  auto other_currency = statement("F", 0, 100000);
  other_currency.entries = {entry(100000, true, {2024, 1, 2})};
  other_currency.entries[0].currency = "USD";
  const Case cases[] = {
      {no_balances, "Afschrift A heeft geen begin- en eindsaldo; dat is verplicht in MT940"},
      {no_account, "Afschrift B heeft geen rekeningnummer"},
      {bad_currency, "Afschrift C heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters"},
      {bad_forward, "Afschrift D heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters"},
      {huge, "De bedragen in afschrift E zijn samen te groot om te verwerken"},
      {other_currency,
       "Afschrift F heeft boekingen in USD bij een saldo in EUR; MT940 kent één valuta per afschrift"},
  };
  for (const auto& c : cases) {
    ConversionTally tally;
    const auto out = write_mt940({statement("OK", 0, 0), c.s}, tally);
    ASSERT_FALSE(out.ok()) << c.error;
    EXPECT_EQ(out.error(), c.error);
  }
}

TEST(Mt940Writer, EntryLine) {
  struct Case {
    BankEntry e;
    std::string currency;
    std::string line;
  };
  auto plain = entry(1250000, true, {2024, 1, 31});
  auto euro = entry(1234500000, false, {2024, 1, 31}, BankDate{2024, 2, 1});
  auto digits = entry(1234567800, true, {2024, 1, 31});
  auto rd = entry(100000, true, {2024, 1, 31});
  rd.reversal = true;
  auto rc = entry(100000, false, {2024, 1, 31});
  rc.reversal = true;
  auto iso = [](std::string d, std::string f, std::string s) {
    auto e = entry(100000, true, {2024, 1, 31});
    e.bank_transaction_code = BankTransactionCode{d, f, s};
    return e;
  };
  auto prop = [](std::string code, bool with_iso) {
    auto e = entry(100000, true, {2024, 1, 31});
    e.proprietary_code = ProprietaryCode{code, std::nullopt};
    if (with_iso) e.bank_transaction_code = BankTransactionCode{"PMNT", "RCDT", "ESCT"};
    return e;
  };
  auto refs = entry(100000, true, {2024, 1, 31});
  refs.customer_reference = "ABCDEFGHIJKLMNOPQ";
  refs.bank_reference = "ABCDEFGHIJKLMNOPQ";
  auto e2e = entry(100000, true, {2024, 1, 31});
  e2e.details.emplace_back().end_to_end_id = "E2E / 1";
  e2e.bank_reference = "B-1";
  const Case cases[] = {
      {plain, "EUR", ":61:240131C12,50NMSCNONREF"},
      {euro, "EUR", ":61:2401310201D12345,00NMSCNONREF"},
      {euro, "JPY", ":61:2401310201D12345,NMSCNONREF"},
      {digits, "EUR", ":61:240131C12345,678NMSCNONREF"},
      {rd, "EUR", ":61:240131RD1,00NMSCNONREF"},
      {rc, "EUR", ":61:240131RC1,00NMSCNONREF"},
      {iso("PMNT", "RCDT", "ESCT"), "EUR", ":61:240131C1,00NTRFNONREF"},
      {iso("PMNT", "RDDT", "ESDD"), "EUR", ":61:240131C1,00NDDTNONREF"},
      {iso("x", "y", "INTR"), "EUR", ":61:240131C1,00NINTNONREF"},
      {iso("ACMT", "MDOP", "CHRG"), "EUR", ":61:240131C1,00NCHGNONREF"},
      {iso("PMNT", "RRTN", "ARET"), "EUR", ":61:240131C1,00NRTINONREF"},
      {iso("PMNT", "XXXX", "XXXX"), "EUR", ":61:240131C1,00NMSCNONREF"},
      {iso("PMNT", "FORX", "OTHR"), "EUR", ":61:240131C1,00NFEXNONREF"},
      {prop("S103", true), "EUR", ":61:240131C1,00S103NONREF"},
      {prop("X103", false), "EUR", ":61:240131C1,00NMSCNONREF"},
      {prop("Nab1", true), "EUR", ":61:240131C1,00NTRFNONREF"},
      {refs, "EUR", ":61:240131C1,00NMSCNONREF"},
      {e2e, "EUR", ":61:240131C1,00NMSCE2E/1//B-1"},
  };
  for (const auto& c : cases) {
    auto s = statement("R", 0, 0);
    s.account.currency = c.currency;
    s.opening->currency = s.closing->currency = c.currency;
    s.entries = {c.e};
    s.entries[0].currency = c.currency;
    ConversionTally tally;
    const auto out = write_mt940({s}, tally);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(lines_of(*out)[4], c.line);
  }
  auto s = statement("R", 0, 0);
  s.entries = {refs};
  ConversionTally tally;
  ASSERT_TRUE(write_mt940({s}, tally).ok());
  EXPECT_EQ(tally.dropped_bank_references, 1u);
}

TEST(Mt940Writer, StatementNumberField) {
  struct Case {
    std::optional<std::string> number;
    std::string line;
  };
  const Case cases[] = {
      {std::nullopt, ":28C:1"}, {"", ":28C:1"}, {"2024-00123/002", ":28C:00123/002"}, {"abc", ":28C:1"}};
  for (const auto& c : cases) {
    auto s = statement("R", 0, 0);
    s.statement_number = c.number;
    ConversionTally tally;
    const auto out = write_mt940({s}, tally);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(lines_of(*out)[2], c.line);
  }
}

TEST(Mt940Writer, StatementReferenceField) {
  struct Case {
    std::string reference;
    std::string line;
    std::uint64_t replaced;
  };
  const Case cases[] = {
      {"STMT-1", ":20:STMT-1", 0},
      {"", ":20:STMT240131", 0},
      // A CAMT.053 statement Id as banks write it: longer than field 20 takes.
      {"253EURNL26VAYB8060476890", ":20:STMT240131", 1},
  };
  for (const auto& c : cases) {
    auto s = statement(c.reference, 0, 0);
    ConversionTally tally;
    const auto out = write_mt940({s}, tally);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(lines_of(*out)[0], c.line);
    EXPECT_EQ(tally.replaced_statement_references, c.replaced) << c.reference;
  }
}

TEST(Mt940Writer, FreeTextAndCreditorReferenceBothComeBack) {
  struct Case {
    std::vector<std::string> text;
    std::optional<CreditorReference> reference;
  };
  const Case cases[] = {
      {{"Factuur 12"}, CreditorReference{"1234567890123456", std::string("CUR")}},
      {{"Factuur 12", "regel 2"}, CreditorReference{"RF18539007547034", std::string("ISO")}},
      {{}, CreditorReference{"1234567890123456", std::string("CUR")}},
      {{"Factuur 12"}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto e = entry(100000, true, {2024, 1, 2});
    auto& d = e.details.emplace_back();
    d.remittance_lines = c.text;
    if (c.reference) d.creditor_reference = *c.reference;
    std::string out;
    const auto read = written_and_read(e, out).details.at(0);
    std::string joined;
    for (const auto& line : c.text) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(read.remittance_lines, joined.empty() ? std::vector<std::string>{} : std::vector{joined})
        << out;
    EXPECT_EQ(read.creditor_reference.to_optional(), c.reference) << out;
  }
}

TEST(Mt940Writer, OtherPartysAccountNeverReadsBackAsAnotherIban) {
  struct Case {
    std::optional<std::string> iban, other;
    std::optional<std::string> read_iban, read_other;
  };
  const Case cases[] = {
      {"NL91ABNA0417164300", std::nullopt, "NL91ABNA0417164300", std::nullopt},
      // ING masks part of the account; without the "*" it would be the shorter IBAN NL71ABNA0841238.
      {std::nullopt, "NL71ABNA0841238***", std::nullopt, "NL71ABNA0841238..."},
      {std::nullopt, "1017.490.554", std::nullopt, "1017.490.554"},
  };
  for (const auto& c : cases) {
    auto e = entry(100000, true, {2024, 1, 2});
    auto& d = e.details.emplace_back();
    d.counterparty.iban = c.iban;
    d.counterparty.account_other = c.other;
    d.counterparty.name = "Rexel Holding Netherlands B.V.";
    d.remittance_lines = {"POOL-M 22/07/2010"};
    std::string out;
    const auto read = written_and_read(e, out).details.at(0).counterparty;
    EXPECT_EQ(read.iban.to_optional(), c.read_iban) << out;
    EXPECT_EQ(read.account_other.to_optional(), c.read_other) << out;
    EXPECT_EQ(read.name.to_optional(), std::optional<std::string>("Rexel Holding Netherlands B.V."));
  }
}

TEST(Mt940Writer, DescriptionWithCodesIsKeptWhole) {
  struct Case {
    std::string description;
    std::string read;
  };
  const Case cases[] = {
      // An HSBC field 86 as the MT940 reader keeps it, written back from CAMT.053.
      {"/OCMT/USD2853,12/ PAYMENT OF INVOICES 204011665 20401 1687 /OGB/WXXXXX BANKING CORPORATION",
       "OCMT/USD2853,12/ PAYMENT OF INVOICES 204011665 20401 1687 OGB/WXXXXX BANKING CORPORATION"},
      // A Bunq field 86 with an empty remittance.
      {"/IBAN/NL65BUNQ2206724936/NAME/P.C. Wacki/REMI/", "IBAN/NL65BUNQ2206724936 NAME/P.C. Wacki REMI"},
      {"Factuur 2024/12 a/b", "Factuur 2024/12 a/b"},
  };
  for (const auto& c : cases) {
    auto e = entry(100000, true, {2024, 1, 2});
    e.additional_info = c.description;
    e.details.emplace_back().counterparty.name = "Naam";
    auto as_remittance = e;
    as_remittance.details[0].remittance_lines = {c.description};
    for (const auto& written : {e, as_remittance}) {
      std::string out;
      EXPECT_EQ(written_and_read(written, out).details.at(0).remittance_lines,
                std::vector<std::string>{c.read})
          << out;
    }
  }
}

TEST(Mt940Writer, CountsWhatItHasNoFieldFor) {
  struct Case {
    std::string name;
    void (*set)(BankStatement&);
    std::uint64_t account_details, instruction_ids;
  };
  const Case cases[] = {
      {"nothing MT940 lacks", [](BankStatement&) {}, 0, 0},
      {"account owner", [](BankStatement& s) { s.account.owner = "Example company"; }, 1, 0},
      {"bank BIC", [](BankStatement& s) { s.account.servicer_bic = "ABNANL2A"; }, 1, 0},
      // An ABN AMRO direct debit: its instruction id differs from the end-to-end id.
      {"instruction id",
       [](BankStatement& s) {
         s.entries[0].details[0].instruction_id = "INNDNL2U20141231000142300002844";
         s.entries[0].details[0].end_to_end_id = "435005714488-ABNO33052620";
       },
       0, 1},
      {"instruction id equal to the end-to-end id",
       [](BankStatement& s) {
         s.entries[0].details[0].instruction_id = "TESTBANK/NL/20141229/01206408";
         s.entries[0].details[0].end_to_end_id = "TESTBANK/NL/20141229/01206408";
       },
       0, 0},
      {"instruction id written as the customer reference",
       [](BankStatement& s) {
         s.entries[0].customer_reference = "REF-1";
         s.entries[0].details[0].instruction_id = "REF-1";
         s.entries[0].details[0].end_to_end_id = "E2E-1";
       },
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = testing::one_payment();
    c.set(s);
    ConversionTally tally;
    ASSERT_TRUE(write_mt940({s}, tally).ok());
    EXPECT_EQ(tally.left_out_account_details, c.account_details);
    EXPECT_EQ(tally.left_out_instruction_ids, c.instruction_ids);
  }
}

TEST(Mt940Writer, GoldenOutput) {
  auto first = statement("CAMT Stmt/2024 001", 10000000, 11250000);
  first.account.owner = "Bakkerij";
  first.related_reference = "REL-1";
  first.statement_number = "12";
  first.closing_available = StatementBalance{"EUR", 11250000, {2024, 1, 31}, false};
  first.forward_available = {StatementBalance{"EUR", -200000, {2024, 2, 1}, false}};
  first.additional_info = "Informatie bij het afschrift: " + std::string(80, '=');
  auto credit = entry(2500000, true, {2024, 1, 15}, BankDate{2024, 1, 16});
  credit.bank_transaction_code = BankTransactionCode{"PMNT", "RCDT", "ESCT"};
  credit.bank_reference = "ACCTSVCR-1";
  credit.supplementary_details = ":-NL91ABNA0417164300";
  auto& d = credit.details.emplace_back();
  d.end_to_end_id = "E2E-1";
  d.counterparty = {"Zoë & Co", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", "Delft"};
  d.remittance_lines = {"Factuur 2024-001", "regel 2"};
  auto batch = entry(1250000, false, {2024, 1, 20});
  batch.bank_reference = "THIS-REFERENCE-IS-TOO-LONG";
  for (auto [name, amount] : {std::pair{"Huur", 1000000}, {"Water", 250000}}) {
    auto& item = batch.details.emplace_back();
    item.counterparty.name = name;
    item.amount = amount;
    item.payment_info_id = "PMT-9";
  }
  auto second = statement("CAMT Stmt/2024 001", 0, std::nullopt);
  second.account.id = "NL 00 BANK 0000 0000 01";
  second.account.currency = "JPY";
  second.opening->currency = "JPY";
  second.opening->intermediate = true;
  second.entries = {entry(150000000, true, {2024, 2, 3})};
  second.entries[0].currency = "JPY";
  first.entries = {credit, batch};
  ConversionTally tally;
  const auto out = write_mt940({first, second}, tally);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(*out, testing::read_data("golden.sta"));
  EXPECT_EQ(tally.batch_entries, 1u);
  EXPECT_EQ(tally.dropped_bank_references, 1u);
  EXPECT_TRUE(tally.balance_computed);
}

TEST(Mt940Writer, BalanceLine) {
  EXPECT_EQ(mt940_balance_line("60F", StatementBalance{"EUR", 0, {1999, 12, 31}, false}),
            ":60F:C991231EUR0,00");
  EXPECT_EQ(mt940_balance_line("64", StatementBalance{"KWD", -1234500, {2024, 2, 29}, false}),
            ":64:D240229KWD12,345");
  EXPECT_EQ(mt940_balance_line("62M", StatementBalance{"JPY", 150000000, {2024, 2, 29}, true}),
            ":62M:C240229JPY1500,");
}

}  // namespace
}  // namespace od::bookkeeping::bank
