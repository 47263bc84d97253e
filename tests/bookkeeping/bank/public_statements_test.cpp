// Statement files of real banks and other tools: each converts, and its result converts back, with the same
// bookings, sums and balances; or it is refused with the text that says why.
#include <gtest/gtest.h>

#include <map>

#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/public_statements.hpp"

namespace od::bookkeeping::bank {
namespace {

using namespace testing;

const std::string kNoStatement = "Dit is geen MT940- of CAMT.053-bankafschrift";

// Every file that is refused, with its text; every other file must convert.
const std::map<std::string, std::string> kRefused = {
    // An entry and an available balance, no booked balance.
    {"camt053/camt053.v2.with-account-name.xml",
     "Afschrift 253EURCH2801234000123456789 heeft geen begin- en eindsaldo; dat is verplicht in MT940"},
    // Single fields, no statement.
    {"mt940/betterplace/amount_formats.sta", kNoStatement},
    {"mt940/betterplace/currency_in_25.sta", kNoStatement},
    {"mt940/betterplace/empty_86.sta", kNoStatement},
    {"mt940/betterplace/empty_entry_date.sta", kNoStatement},
    {"mt940/betterplace/empty_line.sta", kNoStatement},
    {"mt940/betterplace/missing_crlf_at_end.sta", kNoStatement},
    {"mt940/cmxl/account_balance_credit.sta", kNoStatement},
    {"mt940/cmxl/account_balance_debit.sta", kNoStatement},
    {"mt940/cmxl/account_identification_iban.sta", kNoStatement},
    {"mt940/cmxl/account_identification_legacy.sta", kNoStatement},
    {"mt940/cmxl/available_balance.sta", kNoStatement},
    {"mt940/cmxl/closing_balance.sta", kNoStatement},
    {"mt940/cmxl/reference.sta", kNoStatement},
    {"mt940/cmxl/statement_details.sta", kNoStatement},
    {"mt940/cmxl/statement_line.sta", kNoStatement},
    {"mt940/cmxl/statement_number.sta", kNoStatement},
    {"mt940/self-provided/account_identification.sta", kNoStatement},
    {"mt940/self-provided/empty_non_swift.sta", kNoStatement},
    {"mt940/self-provided/invalid_statement.sta", kNoStatement},
    {"mt940/self-provided/sparkassen.sta", kNoStatement},
    // A statement cut off before its closing balance.
    {"mt940/self-provided/gv_codes.sta", "Afschrift STARTUMS (nummer 0) mist een eindsaldo (:62F:)"},
    {"mt940/self-provided/mt942.sta", "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
    // A German interim report over FinTS, "@@" for every line break.
    {"mt940/my-flow/pending.sta", "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
    // An Oldenburgische Landesbank export with a field 65F where its closing balance should be.
    {"mt940/jejik/K4262927_20200905-080000-952.sta",
     "Afschrift STARTUMS TA (nummer 172/1) mist een eindsaldo (:62F:)"},
};

Result<ConvertedStatement> convert(std::string_view bytes, bool to_camt) {
  return convert_bank_statement(bytes, to_camt, "2024-03-01T10:00:00Z", "20240301100000");
}

std::vector<StatementSums> mt940_sums(std::string_view text) {
  auto statements = parse_mt940(text);
  EXPECT_TRUE(statements.ok()) << statements.error();
  return statements.ok() ? sums_of(*statements) : std::vector<StatementSums>{};
}

TEST(PublicStatements, ConvertAndConvertBack) {
  const auto files = public_statement_files();
  ASSERT_GE(files.size(), 40u);
  std::size_t converted = 0;
  for (const auto& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = public_bytes(name);
    const bool camt = is_camt(bytes);
    const auto out = convert(bytes, !camt);
    if (const auto r = kRefused.find(name); r != kRefused.end()) {
      ASSERT_FALSE(out.ok());
      EXPECT_EQ(out.error(), r->second);
      continue;
    }
    ASSERT_TRUE(out.ok()) << out.error();
    const auto back = convert(out->text, camt);
    ASSERT_TRUE(back.ok()) << back.error();
    ++converted;

    // MT940 carries only booked entries, so pending CAMT.053 entries are compared by leaving them out.
    const auto original = camt ? sums_of(camt_statements(bytes)) : mt940_sums(decode_statement_text(bytes));
    const auto other = camt ? mt940_sums(out->text) : sums_of(camt_statements(out->text));
    const auto again = camt ? sums_of(camt_statements(back->text)) : mt940_sums(back->text);
    ASSERT_FALSE(original.empty());
    // MT940 needs both balances: one the original lacks is computed from the other and the entries.
    auto computed = [&](std::vector<StatementSums> sums) {
      for (std::size_t i = 0; i < sums.size() && i < original.size(); ++i) {
        if (!original[i].opening) sums[i].opening.reset();
        if (!original[i].closing) sums[i].closing.reset();
      }
      return sums;
    };
    EXPECT_EQ(computed(other), original);
    EXPECT_EQ(computed(again), original);
  }
  EXPECT_EQ(converted + kRefused.size(), files.size());
}

TEST(PublicStatements, DescriptionsOfDutchBanksAreKeptWhole) {
  struct Case {
    std::string file;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      // Each line of an older Rabobank description is a field 86 of its own; the name after the counter
      // account in field 61 is no end-to-end reference.
      {"mt940/dutch-banks/rabobank.sta",
       {"<AddtlTxInf>W.P. Jansen</AddtlTxInf>",
        "Terugboeking NIET AKKOORD MET AFSCHRIJVING KOSTEN KINDEROPVANG JUNI",
        "<EndToEndId>0121470966</EndToEndId>", "KPN - MOBIEL"},
       {"W.P. Jansen</EndToEndId>"}},
      // ING's lines are not glued together.
      {"mt940/dutch-banks/ing.sta",
       {"RC AFREKENING BETALINGSVERKEER BETREFT REKENING 4715589",
        "Hr S Marechal ROSMALEN Hr S Marechal ROSMALEN"},
       {"BETALINGSVERKEERBETREFT"}},
      // ABN AMRO's payment reference ends at the label after it, and its long description is cut into lines
      // between words, not inside the reference. Knab's payment reference is no end-to-end reference.
      {"mt940/zilverline/abn_abnamro_structured.sta",
       {"<Ref>1234567890098876</Ref>", "<Ustrd>1234567890098876 ID DEBITEUR: 777777777</Ustrd>"},
       {"777777777</Ref>", "<Ustrd>98876"}},
      {"mt940/zilverline/knab_two_blocks.sta",
       {"BETALINGSKENMERK: 00111111111"},
       {"<EndToEndId>00111111111"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto out = convert(public_bytes(c.file), true);
    ASSERT_TRUE(out.ok()) << out.error();
    for (const auto& text : c.present) EXPECT_NE(out->text.find(text), std::string::npos) << text;
    for (const auto& text : c.absent) EXPECT_EQ(out->text.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace od::bookkeeping::bank
