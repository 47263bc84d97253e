/*
 * Feeds MT940 text, mostly built in place, to the reader and compares the resulting statements,
 * entries, tallies and error messages. The same text can go through three routes: parse_mt940
 * returns whole statements, read_mt940_statements hands them to a callback, and read_mt940_heads
 * hands over a statement without its entries, plus the parts of the text from which
 * read_mt940_entries reads them again. Several tests hold these routes against each other, so a
 * change in one has to keep the others in step. Expected amounts are in hundred-thousandths, so
 * 1,00 is 100000.
 */
#include "bookkeeping/bank/mt940_reader.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bookkeeping/bank/text_rules.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand so that heap_in_use can ask the sanitizer's own allocator, which takes the
// place of malloc in such a build.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace od::bookkeeping::bank {
namespace {

// Opened in binary mode so that the line ends reach the parser as they are stored. Nothing here
// checks the stream: a file that cannot be opened gives an empty string, which then shows up as a
// failure to parse.
std::string fixture(const std::filesystem::path& name) {
  std::ifstream in(std::filesystem::path(OD_SOURCE_DIR) / "tests/bookkeeping/bank/data" / name,
                   std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The fields land between the opening and the closing balance, so each must bring its own line end
// or :62F: would run on from the last one. Both balances are zero, so entries that do not cancel
// out leave the statement unbalanced, which matters for amounts written without a comma.
std::string statement_with(const std::string& fields) {
  return ":20:REF\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n" + fields + ":62F:C240131EUR0,\r\n-\r\n";
}

// Uses EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After
// a failed parse, or any count other than one statement with one entry, the caller gets a default
// entry and its own comparisons go on from there.
BankEntry one_entry(const std::string& line61, ConversionTally* tally = nullptr) {
  auto r = parse_mt940(statement_with(":61:" + line61 + "\r\n"), tally);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  if (!r.ok() || r->size() != 1 || r->front().entries.size() != 1) return {};
  return r->front().entries.front();
}

TEST(Mt940Field61, SubFields) {
  struct Case {
    std::string value;
    BankDate value_date;
    std::optional<BankDate> booking;
    bool credit, reversal;
    Amount amount;
    std::optional<std::string> type, customer, bank;
    // This and the flag below have defaults, so a case names them only when its date or amount
    // needs the special treatment.
    std::uint64_t past_month_end = 0;
    bool unsure = false;  // written without its decimal comma
  };
  // The first line splits into value date 240115, entry date 0115, mark C, a further letter R,
  // amount 123,45, type NTRF, and the two references around "//". The R after the mark makes no
  // reversal, while RC and RD do: a reversed debit counts as credit, a reversed credit as debit.
  // The entry date has no year and takes the one nearest the value date, so 1231 beside 240101 is
  // 2023 and 0101 beside 231231 is 2024. An impossible entry date such as 0230 is dropped without
  // refusing the line.
  const Case cases[] = {
      {"2401150115CR123,45NTRFREF001//BANKREF9",
       {2024, 1, 15},
       BankDate{2024, 1, 15},
       true,
       false,
       12345000,
       "NTRF",
       "REF001",
       "BANKREF9"},
      {"240115C100NMSC",
       {2024, 1, 15},
       std::nullopt,
       true,
       false,
       10000000,
       "NMSC",
       std::nullopt,
       std::nullopt,
       0,
       true},
      // Knab's whole amounts, with and without the comma.
      {"1407290729C500NTRF29-07-2014 10:05//B4G29PGDCK1QFV3E",
       {2014, 7, 29},
       BankDate{2014, 7, 29},
       true,
       false,
       50000000,
       "NTRF",
       "29-07-2014 10:05",
       "B4G29PGDCK1QFV3E",
       0,
       true},
      {"1405070507C500,NTRFNONREF//B4E07XM00J000023",
       {2014, 5, 7},
       BankDate{2014, 5, 7},
       true,
       false,
       50000000,
       "NTRF",
       std::nullopt,
       "B4E07XM00J000023"},
      // Commerzbank: a blank before the type, and the label of an empty customer reference.
      {"2006080608D12,35 NRTIKREF+//2016021783252833",
       {2020, 6, 8},
       BankDate{2020, 6, 8},
       false,
       false,
       1235000,
       "NRTI",
       std::nullopt,
       "2016021783252833"},
      {"2006080608D12,35NTRFKREF+A-17//X",
       {2020, 6, 8},
       BankDate{2020, 6, 8},
       false,
       false,
       1235000,
       "NTRF",
       "A-17",
       "X"},
      {"240115RD5,NTRFNONREF",
       {2024, 1, 15},
       std::nullopt,
       true,
       true,
       500000,
       "NTRF",
       std::nullopt,
       std::nullopt},
      {"240115RC5,NTRFX", {2024, 1, 15}, std::nullopt, false, true, 500000, "NTRF", "X", std::nullopt},
      // Penta (on Solaris) writes no type, only "NONREF": no type "NONR" and no reference "EF".
      {"2009020902D20,00NONREF//B1",
       {2020, 9, 2},
       BankDate{2020, 9, 2},
       false,
       false,
       2000000,
       std::nullopt,
       std::nullopt,
       "B1"},
      {"2401011231D1,NTRF",
       {2024, 1, 1},
       BankDate{2023, 12, 31},
       false,
       false,
       100000,
       "NTRF",
       std::nullopt,
       std::nullopt},
      {"2312310101C1,NTRF",
       {2023, 12, 31},
       BankDate{2024, 1, 1},
       true,
       false,
       100000,
       "NTRF",
       std::nullopt,
       std::nullopt},
      {"2401010230C1,NTRF",
       {2024, 1, 1},
       std::nullopt,
       true,
       false,
       100000,
       "NTRF",
       std::nullopt,
       std::nullopt},
      {"990101C1,",
       {1999, 1, 1},
       std::nullopt,
       true,
       false,
       100000,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"000101D1,",
       {2000, 1, 1},
       std::nullopt,
       false,
       false,
       100000,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"790101C0,01XREF", {2079, 1, 1}, std::nullopt, true, false, 1000, std::nullopt, "XREF", std::nullopt},
      {"240101C1,S103ABC//", {2024, 1, 1}, std::nullopt, true, false, 100000, "S103", "ABC", std::nullopt},
      // Blanks where the optional entry date stands.
      {"200101    D65,00NTRFNONREF",
       {2020, 1, 1},
       std::nullopt,
       false,
       false,
       6500000,
       "NTRF",
       std::nullopt,
       std::nullopt},
      // Value dates of banks that count interest in months of 30 days: the month's last day.
      {"1602300301DR6,00N024NONREF",
       {2016, 2, 29},
       BankDate{2016, 3, 1},
       false,
       false,
       600000,
       "N024",
       std::nullopt,
       std::nullopt,
       1},
      {"230229C1,NTRF",
       {2023, 2, 28},
       std::nullopt,
       true,
       false,
       100000,
       "NTRF",
       std::nullopt,
       std::nullopt,
       1},
      {"240431C1,NTRF",
       {2024, 4, 30},
       std::nullopt,
       true,
       false,
       100000,
       "NTRF",
       std::nullopt,
       std::nullopt,
       1},
  };
  for (const auto& c : cases) {
    // A fresh tally for each case, so that the counts below belong to this one line.
    ConversionTally tally;
    const auto e = one_entry(c.value, &tally);
    EXPECT_EQ(tally.value_dates_past_month_end, c.past_month_end) << c.value;
    EXPECT_EQ(e.value_date, c.value_date) << c.value;
    EXPECT_EQ(e.booking_date, c.booking) << c.value;
    EXPECT_EQ(e.credit, c.credit) << c.value;
    EXPECT_EQ(e.reversal, c.reversal) << c.value;
    EXPECT_EQ(e.amount, c.amount) << c.value;
    EXPECT_EQ(e.type_code, c.type) << c.value;
    EXPECT_EQ(e.customer_reference, c.customer) << c.value;
    EXPECT_EQ(e.bank_reference, c.bank) << c.value;
    // Field 61 names no currency; this one comes from the balances that statement_with puts around
    // the entry.
    EXPECT_EQ(e.currency, "EUR") << c.value;
    EXPECT_EQ(e.amount_unsure, c.unsure) << c.value;
    EXPECT_EQ(tally.unsure_amounts, c.unsure ? 1u : 0u) << c.value;
  }
}

TEST(Mt940Field61, AnAmountWithoutItsCommaIsSureOnlyWhereTheBalancesConfirmIt) {
  struct Case {
    std::string balances_and_entries;
    // One flag per entry, in the order of the statement.
    std::vector<bool> unsure;
  };
  // In the first case 3058,98 - 7260 + 500 = -3701,02, which is the closing balance, so 500 is
  // confirmed. In the third, 0 - 7 + 10 = 3 fits as well, but two amounts lack their comma and
  // both stay unsure. In the last the figures agree, yet the balances are in different currencies
  // and so confirm nothing.
  const Case cases[] = {
      // The one such amount of a statement that closes its balances is what the bank meant.
      {":60F:C140729EUR3058,98\n:61:1407290729D7260,NTRF\n:61:1407290729C500NTRF\n:62F:D140730EUR3701,02\n",
       {false, false}},
      // Knab's second statement: its balances do not close, so 500 may be meant otherwise.
      {":60F:C140729EUR3058,98\n:61:1407290729D7260,NTRF\n:61:1407290729C500NTRF\n:62F:C140730EUR798,98\n",
       {false, true}},
      // Two such amounts that close the balances together: which of them is right is not known.
      {":60F:C140729EUR0,\n:61:1407290729D7NTRF\n:61:1407290729C10NTRF\n:62F:C140730EUR3,\n", {true, true}},
      {":60F:C140729EUR0,\n:61:1407290729C10NTRF\n:62F:C140730USD10,\n", {true}},
  };
  for (const auto& c : cases) {
    ConversionTally tally;
    const auto read =
        parse_mt940(":20:B4G30MS9D00A003D\n:25:123456789\n" + c.balances_and_entries + "-\n", &tally);
    // Reports the case and goes on with the next one, where an ASSERT would leave the rest of the
    // table untested.
    if (!read) {
      ADD_FAILURE() << c.balances_and_entries << ": " << read.error();
      continue;
    }
    std::vector<bool> unsure;
    for (const auto& e : read->front().entries) unsure.push_back(e.amount_unsure);
    EXPECT_EQ(unsure, c.unsure) << c.balances_and_entries;
    // The tally is taken after the balances have been weighed: an amount they confirm is not
    // counted.
    EXPECT_EQ(tally.unsure_amounts, std::count(c.unsure.begin(), c.unsure.end(), true))
        << c.balances_and_entries;
  }
}

TEST(Mt940Errors, QuoteTheRawField) {
  struct Case {
    std::string text, error;
  };
  // Whole messages are compared, so a change of wording or of the quoted text shows here. A field
  // of several lines is quoted with plain line feeds, even where the input had a carriage return
  // as well.
  const Case cases[] = {
      {statement_with(":61:24011XC1,\r\n"), "Ongeldige boekingsregel: :61:24011XC1,"},
      {statement_with(":61:240101X1,\r\nregel twee\r\n"),
       "Ongeldige boekingsregel: :61:240101X1,\nregel twee"},
      {statement_with(":61:240101C,\r\n"), "Ongeldige boekingsregel: :61:240101C,"},
      // Only a day the month might have had moves to its end; other dates stay invalid.
      {statement_with(":61:240232C1,\r\n"), "Ongeldige boekingsregel: :61:240232C1,"},
      {statement_with(":61:240200C1,\r\n"), "Ongeldige boekingsregel: :61:240200C1,"},
      {statement_with(":61:241331C1,\r\n"), "Ongeldige boekingsregel: :61:241331C1,"},
      {statement_with(":61:240101  D1,\r\n"), "Ongeldige boekingsregel: :61:240101  D1,"},
      {":20:R\n:25:A1\n:60F:C240101EU1,\n:62F:C240101EUR1,\n", "Ongeldig beginsaldo: :60F:C240101EU1,"},
      {":20:R\n:25:A1\n:60F:C240101EUR1,\n:62F:C240101€UR1,\n", "Ongeldig eindsaldo: :62F:C240101€UR1,"},
      {":20:R\n:25:A1\n:60F:C2401011,\n:61:240101C1,\n:62F:C2401012,\n",
       "Het saldo :60F:C2401011, in afschrift R noemt geen valuta, en het afschrift noemt er ook elders "
       "geen"},
      {":20:R\n:25:A1\n:34F:EURD0,00\n:13D:1610301730+0000\n:61:161030D1,NMSC\n",
       "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
      {":20:R\n:25:A1\n:60F:X240101EUR1,\n:62F:C240101EUR1,\n", "Ongeldig beginsaldo: :60F:X240101EUR1,"},
      {":20:R\n:25:A1\n:60F:C240101EUR1,\n:62M:C240230EUR1,\n", "Ongeldig eindsaldo: :62M:C240230EUR1,"},
      {":20:R\n:25:A1\n:60F:C240101EUR1,\n:61:240101C1,NTRF\n", "Afschrift R mist een eindsaldo (:62F:)"},
      // The statements of a file often share one reference: the number tells which one it is.
      {":20:R\n:25:A1\n:28C:363/1\n:62F:C240101EUR1,\n:61:240101C1,NTRF\n",
       "Afschrift R (nummer 363/1) mist een beginsaldo (:60F:)"},
      {":20:R\n:25:A1\n:28C:363/1\n:61:240101C1,NTRF\n",
       "Afschrift R (nummer 363/1) mist een begin- en eindsaldo (:60F: en :62F:)"},
      {"{1:F01}\n:21:X\n", "Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)"},
      {":20:LEEG\n:60F:C240101EUR1,\n:62F:C240101EUR1,\n",
       "Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)"},
  };
  for (const auto& c : cases) {
    const auto r = parse_mt940(c.text);
    // Has to stop the test, since the next line asks for the error of a result that must have
    // failed.
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error(), c.error);
  }
  // An unreadable field 64 or 65 is no error.
  const auto ok = parse_mt940(statement_with(":64:nonsense\r\n:65:D240230EUR1,\r\n"));
  ASSERT_TRUE(ok.ok());
  EXPECT_FALSE(ok->front().closing_available);
  EXPECT_TRUE(ok->front().forward_available.empty());
}

TEST(Mt940Reader, HeaderAndTrailerReadLikeBareFields) {
  const auto wrapped = parse_mt940(fixture("wrapped.sta"));
  const auto bare = parse_mt940(fixture("bare.sta"));
  ASSERT_TRUE(wrapped.ok()) << wrapped.error();
  ASSERT_TRUE(bare.ok()) << bare.error();
  // With this equality the checks that follow need only look at the wrapped statement; they hold
  // for the bare one too.
  EXPECT_EQ(*wrapped, *bare);
  ASSERT_EQ(wrapped->size(), 1u);
  const auto& s = wrapped->front();
  EXPECT_EQ(s.reference, "STMT-0131");
  EXPECT_EQ(s.statement_number, "00012/001");
  EXPECT_EQ(s.account.id, "NL00BANK0123456789");
  EXPECT_EQ(s.account.currency, "EUR");
  // The figures stand for 1000,00 and 987,50, both in credit. The last member is false because
  // neither balance is an intermediate one.
  EXPECT_EQ(s.opening, (StatementBalance{"EUR", 100000000, {2024, 1, 30}, false}));
  EXPECT_EQ(s.closing, (StatementBalance{"EUR", 98750000, {2024, 1, 31}, false}));
  ASSERT_EQ(s.entries.size(), 1u);
  const auto& e = s.entries.front();
  EXPECT_EQ(e.supplementary_details, "NL91ABNA0417164300");
  // Has to come before the indexing below, which would otherwise read past the end of an empty
  // list.
  ASSERT_EQ(e.details.size(), 1u);
  EXPECT_EQ(e.details[0].counterparty.name, "J JANSEN");
  EXPECT_EQ(e.details[0].counterparty.town, "AMSTERDAM");
  EXPECT_EQ(e.details[0].remittance_lines, std::vector<std::string>{"Factuur 12"});
  // The trailer is not part of the last field.
  EXPECT_EQ(e.additional_info,
            "/EREF/EREF-77//CNTP/NL91ABNA0417164300/ABNANL2A/J JANSEN/AMSTERDAM//REMI/USTD//Factuur 12/");
}

TEST(Mt940Reader, TheEnvelopeTrailerOfIngAndVanLanschotEndsTheMessage) {
  // "-XXX" after the last field was read as part of it: after the closing balance it refused the file
  // ("Ongeldig eindsaldo"), after field 64 it lost the available balance, after field 86 it joined its text.
  const std::string head =
      "0000 01INGBNL2AXXXX00001\n940 00\n:20:P1\n:25:NL77INGB0574908765EUR\n:60F:C140119EUR1,00\n";
  struct Case {
    std::string tail;
    bool available;
    std::optional<std::string> info;
  };
  // Each tail puts the trailer behind a different last field: the closing balance, the available
  // balance and the description. The third has blanks around it, which must not turn it into text.
  const Case cases[] = {
      {":62F:C140120EUR1,00\n-XXX\n", false, std::nullopt},
      {":62F:C140120EUR1,00\n:64:C140120EUR1,00\n-XXX\n", true, std::nullopt},
      {":62F:C140120EUR1,00\n:86:/SUM/0/0/0,00/0,00/\n -XXX \n", false, "/SUM/0/0/0,00/0,00/"},
  };
  for (const auto& c : cases) {
    const auto r = parse_mt940(head + c.tail);
    ASSERT_TRUE(r.ok()) << c.tail << r.error();
    EXPECT_EQ(r->front().closing->amount, 100000) << c.tail;
    EXPECT_EQ(r->front().closing_available.has_value(), c.available) << c.tail;
    EXPECT_EQ(r->front().additional_info, c.info) << c.tail;
  }
}

TEST(Mt940Reader, EveryFieldEightySixAfterAnEntryBelongsToIt) {
  // Older Rabobank exports write each line of a description as a field 86 of its own.
  const auto r = parse_mt940(
      statement_with(
          ":61:110527D1213,28N0440121470966      W.P. Jansen\r\n"
          ":86:Terugboeking\r\n:86:NIET AKKOORD MET AFSCHRIJVING\r\n:86:KOSTEN KINDEROPVANG JUNI\r\n"
          ":61:110528C1,00N044NONREF\r\n:86:/REMI/USTD//regel een\r\n twee/\r\n") +
      ":86:Info\r\nvan het\r\n afschrift\r\n");
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = r->front();
  ASSERT_EQ(s.entries.size(), 2u);
  const auto& back = s.entries[0];
  // The three fields are joined with one blank between them, and the unstructured result becomes a
  // single remittance line rather than three.
  EXPECT_EQ(back.additional_info, "Terugboeking NIET AKKOORD MET AFSCHRIJVING KOSTEN KINDEROPVANG JUNI");
  ASSERT_EQ(back.details.size(), 1u);
  EXPECT_EQ(back.details[0].remittance_lines,
            std::vector<std::string>{"Terugboeking NIET AKKOORD MET AFSCHRIJVING KOSTEN KINDEROPVANG JUNI"});
  // The counter account stands where the reference does, the name after it: only the first is a reference.
  EXPECT_EQ(back.customer_reference, "0121470966");
  // In the input N044 is the type, and 0121470966 with its six blanks fills the sixteen characters
  // a customer reference may take. The name begins right after them.
  EXPECT_EQ(back.supplementary_details, "W.P. Jansen");
  EXPECT_EQ(s.entries[1].additional_info, "/REMI/USTD//regel een twee/");
  // The second line of the field begins with a blank of its own, so the two parts are joined
  // without adding another.
  EXPECT_EQ(s.entries[1].details[0].remittance_lines, std::vector<std::string>{"regel een twee"});
  // After the closing balance it is the statement's own.
  EXPECT_EQ(s.additional_info, "Info van het afschrift");
}

TEST(Mt940Reader, EveryFieldOfTheStatementItselfIsKept) {
  // As Danske Bank writes it: the account's IBAN, the bank's code and address in fields 86 of their own
  // before the first entry. Only the last was kept, and a field after the closing balance replaced them all.
  const auto r = parse_mt940(
      ":20:3996\n:25:DABADKKK/1111.11.11111\n:60F:C100311NOK10,00\n"
      ":86:For your inform. IBAN no.: NO1111111111111\n:86:DABADKKK      \n:86:\n:86:DANSKE BANK\n"
      ":61:1003230323DK5,00NTRFOverforing//melding\n:86:Overforing med melding\n"
      ":62F:C100323NOK5,00\n:86:/SUM/1/0/5,00/0,/\n-");
  ASSERT_TRUE(r.ok()) << r.error();
  // The trailing blanks after DABADKKK are gone and the empty field 86 leaves no double blank. The
  // texts from before the first entry and after the closing balance stand in the order of the
  // file.
  EXPECT_EQ(r->front().additional_info,
            "For your inform. IBAN no.: NO1111111111111 DABADKKK DANSKE BANK /SUM/1/0/5,00/0,/");
  // The field 86 behind the entry stays with the entry and does not leak into the statement's
  // text.
  EXPECT_EQ(r->front().entries[0].additional_info, "Overforing med melding");
}

TEST(Mt940Reader, AHyphenOnALineOfItsOwnIsTextWhileTheStatementGoesOn) {
  // As ING wraps a mandate "MND-KL07": the rest of the description (mandate, creditor, counterparty,
  // remittance) was left out after the hyphen. Before the next message it still ends the message.
  const auto r = parse_mt940(
      ":20:P140220000000001\r\n"
      ":25:NL77INGB0574908765EUR\r\n"
      ":28C:00000\r\n"
      ":60F:C140219EUR10,00\r\n"
      ":61:1402200220D1,14NDDTEREF//00000000001009\r\n"
      "/TRCD/01016/\r\n"
      ":86:/EREF/KL0712//MARF/MND\r\n"
      "-\r\n"
      "KL07//CSID/NL32ZZZ999999991234//CNTP/NL32INGB0000012345/INGBNL2A/Sportc\r\n"
      "lub De Ster///REMI/USTD//CONTRIBUTIE MAART/\r\n"
      ":62F:C140220EUR8,86\r\n"
      "-\r\n"
      "ABNANL2A\r\n"
      "940\r\n"
      "ABNANL2A\r\n"
      ":20:P140221000000001\r\n"
      ":25:NL77INGB0574908765EUR\r\n"
      ":60F:C140220EUR8,86\r\n"
      ":62F:C140221EUR8,86\r\n"
      "-\r\n");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 2u);
  const auto& d = r->front().entries.at(0).details.at(0);
  // Three lines, "MND", "-" and "KL07", make this one value. In this structured field they are
  // joined without blanks, as are "Sportc" and "lub" in the name below.
  EXPECT_EQ(d.mandate_id, "MND-KL07");
  EXPECT_EQ(d.creditor_id, "NL32ZZZ999999991234");
  EXPECT_EQ(d.counterparty.name, "Sportclub De Ster");
  EXPECT_EQ(d.remittance_lines, std::vector<std::string>{"CONTRIBUTIE MAART"});
  EXPECT_EQ((*r)[1].reference, "P140221000000001");
  // The header lines of the next message follow the first closing balance and must not be taken
  // for information of the statement.
  EXPECT_FALSE(r->front().additional_info);
}

TEST(Mt940Reader, BlankLinesAndUnknownTagsAreTolerated) {
  // An unknown field stands before :20: and another before the entry, and blank lines separate
  // fields as well as the parts of one description. The final "-" has no line end after it, which
  // must not matter.
  const auto r = parse_mt940(
      ":NS:ignored\n:20:R\n\n:25:NL00BANK0123456789\n:60F:C240101EUR1,\n:99:unknown\n:61:240101C1,NTRF\n\n:"
      "86:tekst\n"
      "\n vervolg\n:62F:C240101EUR2,\n-");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->front().entries[0].additional_info, "tekst vervolg");
}

TEST(Mt940Reader, ContinuationStatementsAreMerged) {
  // Ends on an intermediate closing balance, :62M:, which the next message takes up with :60M: at
  // the same amount for the same account.
  const std::string first =
      ":20:A\n:25:NL00BANK0123456789\n:28C:1/"
      "1\n:60F:C240101EUR10,\n:61:240101C5,NTRF\n:62M:C240101EUR15,\n-\n";
  const std::string second_same =
      ":20:B\n:25:NL00BANK0123456789\n:28C:1/"
      "2\n:60M:C240101EUR15,\n:61:240102D1,NTRF\n:62F:C240102EUR14,\n:64:C240102EUR14,\n-\n";
  const auto merged = parse_mt940(first + second_same);
  ASSERT_TRUE(merged.ok());
  ASSERT_EQ(merged->size(), 1u);
  // Reference and opening come from the first part, the closing balances from the last: 10 + 5 - 1
  // = 14.
  EXPECT_EQ(merged->front().reference, "A");
  EXPECT_EQ(merged->front().entries.size(), 2u);
  EXPECT_EQ(merged->front().closing->amount, 1400000);
  EXPECT_FALSE(merged->front().closing->intermediate);
  EXPECT_TRUE(merged->front().closing_available);

  std::string other = second_same;
  // The account number is 18 characters long and is replaced by another of the same length, so
  // nothing else in the message changes.
  other.replace(other.find("NL00BANK0123456789"), 18, "NL00BANK0000000001");
  const auto apart = parse_mt940(first + other);
  ASSERT_TRUE(apart.ok());
  // The intermediate balances still fit each other, so the different account alone keeps the two
  // apart.
  EXPECT_EQ(apart->size(), 2u);
}

TEST(Mt940Reader, StatementsAreHandedOverOneAtATime) {
  const std::string a =
      ":20:A\n:25:NL00BANK0123456789\n:60F:C240101EUR10,\n:61:240101C5,NTRF\n:62M:C240101EUR15,\n-\n";
  const std::string a2 =
      ":20:A2\n:25:NL00BANK0123456789\n:60M:C240101EUR15,\n:61:240102D1,NTRF\n:62F:C240102EUR14,\n-\n";
  const std::string b = ":20:B\n:25:NL00BANK0000000001\n:60F:C240101EUR0,\n:62F:C240101EUR0,\n-\n";
  // Has a reference but neither an account nor a balance. Among other statements it is passed
  // over; as the whole of a file it is an error, which the next test checks.
  const std::string empty = ":20:LEEG\n-\n";
  std::vector<std::string> seen;
  // The receiver is called once for a continued statement, after its parts have been merged: A
  // arrives with both entries and A2 never appears by itself.
  const auto read = read_mt940_statements(a + a2 + empty + b, [&](BankStatement&& s) {
    seen.push_back(s.reference + ":" + std::to_string(s.entries.size()));
    return ok();
  });
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(seen, (std::vector<std::string>{"A:2", "B:0"}));
  // The list of references follows the same merging, so A2 is not in it. B was given twice and is
  // listed twice: duplicates are kept.
  const auto refs = mt940_statement_references(a + a2 + empty + b + b);
  ASSERT_TRUE(refs.ok());
  EXPECT_EQ(*refs, (std::vector<std::string>{"A", "B", "B"}));
}

TEST(Mt940Reader, FaultsOfTheFileComeBeforeWhatTheReceiverRefuses) {
  const std::string good = ":20:G\n:25:NL00BANK0123456789\n:60F:C240101EUR0,\n:62F:C240101EUR0,\n-\n";
  const std::string no_closing = ":20:Z\n:25:NL00BANK0123456789\n:60F:C240101EUR0,\n-\n";
  // Its entry line cannot be read, which is a fault in a field, unlike the message above, which
  // only lacks a balance.
  const std::string bad_entry =
      ":20:K\n:25:NL00BANK0123456789\n:60F:C240101EUR0,\n:61:kapot\n:62F:C240101EUR0,\n-\n";
  struct Case {
    std::string text, error;
  };
  // The receiver's refusal is reported only when the whole file reads well. Otherwise the file's
  // fault wins, even if it comes after the statement that was refused. An unreadable field also
  // goes before a missing balance that stands earlier in the file, as the third case shows.
  const std::vector<Case> cases = {
      {good + good, "geweigerd"},
      {good + no_closing + good, "Afschrift Z mist een eindsaldo (:62F:)"},
      {good + no_closing + bad_entry, "Ongeldige boekingsregel: :61:kapot"},
      {good + good + bad_entry, "Ongeldige boekingsregel: :61:kapot"},
      {":20:LEEG\n-\n", "Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)"},
  };
  for (const auto& c : cases) {
    int handed = 0;
    // Refuses whatever it gets, so each case sets a refusal against the faults in the rest of the
    // text.
    const auto read = read_mt940_statements(c.text, [&](BankStatement&&) -> Result<void> {
      ++handed;
      return fail("geweigerd");
    });
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.error);
    // The whole-file reader and the reader of heads report the same fault.
    if (c.error != "geweigerd") EXPECT_EQ(parse_mt940(c.text).error(), c.error);
    // After a refusal the rest of the file is still checked, but no further statement is handed
    // over. It may also be none at all, if the fault is found first.
    EXPECT_LE(handed, 1);
    const auto heads =
        read_mt940_heads(c.text, [](StatementHead&&) -> Result<void> { return fail("geweigerd"); });
    ASSERT_FALSE(heads.ok());
    EXPECT_EQ(heads.error(), c.error);
  }
}

// The statements as heads, with their entries read again part by part.
Result<std::vector<BankStatement>> read_by_heads(std::string_view text, std::vector<EntryTotals>& totals) {
  std::vector<BankStatement> statements;
  auto read = read_mt940_heads(text, [&](StatementHead&& head) -> Result<void> {
    // Only the statement is moved out of the head; its parts and totals are still used below. The
    // reference stays good for the length of this call, since the list grows only when the next
    // head arrives.
    auto& s = statements.emplace_back(std::move(head.statement));
    EXPECT_TRUE(s.entries.empty());
    // A statement continued over several messages has its entries in more than one place, so the
    // parts are read in turn and appended in that order.
    for (const auto part : head.parts) {
      auto entries = read_mt940_entries(part, [&](BankEntry&& e) {
        // Where the statement names its currency only after the entries, they are read without it.
        if (e.currency.empty()) e.currency = statement_currency(s);
        s.entries.push_back(std::move(e));
        return ok();
      });
      if (!entries) return entries;
    }
    totals.push_back(head.totals);
    return ok();
  });
  if (!read) return fail(read.error());
  return statements;
}

TEST(Mt940Reader, HeadsWithTheirEntriesReadAgainAreTheWholeStatements) {
  const std::string continued =
      ":20:A\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR10,\r\n:61:240101C5,NTRF\r\n:86:eerste\r\n"
      ":62M:C240101EUR15,\r\n-\r\n";
  // Stands between the two halves of statement A. It must not break the continuation, and its
  // debit of 7 must not reach the entries or the totals.
  const std::string interim =
      ":20:TUSSEN\r\n:25:NL00BANK0123456789\r\n:34F:EUR0,\r\n:61:240101D7,NTRF\r\n:90D:1EUR7,\r\n-\r\n";
  // The second entry has its description spread over three fields 86 with a bank's own field in
  // between, and one more follows the closing balance. Reading the part again has to draw the same
  // border between entry and statement.
  const std::string rest =
      ":20:A2\r\n:25:NL00BANK0123456789\r\n:60M:C240101EUR15,\r\n:61:240102D1,NTRF\r\n:86:twee\r\n"
      ":86:delen\r\n:NS:eigen veld\r\n:86:en drie\r\n:62F:C240102EUR14,\r\n:86:slot\r\n-\r\n";
  // Statement B names its currency only in the closing balance, after the entry, so the entry read
  // again has none until read_by_heads fills it in. Statement C has its first field directly
  // behind the opening of block 4, without a line break.
  const std::string blocks =
      "{1:F01BANK}{2:O940}{4:\r\n:20:B\r\n:25:NL00BANK0000000001\r\n:60F:C240101,\r\n:61:240101C1,NTRF\r\n"
      ":62F:C240101USD1,\r\n-}{5:}\r\n{1:F01BANK}{4::20:C\r\n:25:NL00BANK0000000001\r\n:60F:C240101EUR0,\r\n"
      ":62F:C240101EUR0,\r\n-}";
  std::vector<std::pair<std::string, std::string>> cases = {
      {"continued around an interim report", continued + interim + rest},
      {"blocks around the statements", blocks},
      {"wrapped.sta", fixture("wrapped.sta")},
      {"bare.sta", fixture("bare.sta")},
      {"statement.sta", fixture("statement.sta")},
  };
  const std::string data = std::string(OD_SOURCE_DIR) + "/tests/bookkeeping/bank/data/";
  // Takes in each file below this directory except the .md ones, so an added sample is compared
  // without touching the test. The path is made relative because fixture puts the same directory
  // in front again.
  for (const auto& file : std::filesystem::recursive_directory_iterator(data + "public/mt940"))
    if (file.is_regular_file() && file.path().extension() != ".md")
      cases.emplace_back(file.path().filename(), fixture(file.path().lexically_relative(data)));
  int compared = 0;
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    ConversionTally whole_tally, heads_tally;
    const auto whole = parse_mt940(text, &whole_tally);
    std::vector<EntryTotals> totals;
    const auto heads = read_by_heads(text, totals);
    // A file may be one that cannot be read, as long as both routes refuse it with the same
    // message. Such files do not count in compared.
    ASSERT_EQ(whole.ok(), heads.ok());
    if (!whole.ok()) {
      EXPECT_EQ(heads.error(), whole.error());
      continue;
    }
    ASSERT_EQ(heads->size(), whole->size());
    for (std::size_t i = 0; i < whole->size(); ++i) {
      EXPECT_EQ((*heads)[i], (*whole)[i]);
      // Adds up the entries of the whole statement afresh, as a check on the totals that came with
      // the head before any entry was read again.
      EntryTotals expected;
      for (const auto& e : (*whole)[i].entries) expected.add(e);
      EXPECT_EQ(totals[i].credit_count + totals[i].debit_count, expected.credit_count + expected.debit_count);
      EXPECT_EQ(totals[i].credit_sum, expected.credit_sum);
      EXPECT_EQ(totals[i].debit_sum, expected.debit_sum);
      EXPECT_EQ(totals[i].net, expected.net);
    }
    ++compared;
  }
  // Guards against a run in which nearly all files are refused and hardly anything is compared.
  // Five cases are written out above, so at least six more must come from the directory.
  EXPECT_GT(compared, 10);
}

// Bytes the program has allocated and not freed.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Two figures are needed: glibc counts large blocks that it maps directly in hblkhd and not in
  // uordblks.
  const auto info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

TEST(Mt940Reader, EntriesReadOneAtATimeKeepMemoryFlat) {
  std::string text = ":20:GROOT\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n";
  // Large enough to tell apart the two ways of reading: what is kept for each entry weighs five
  // thousand times in the figures below.
  constexpr int kEntries = 5000;
  for (int i = 0; i < kEntries; ++i)
    text += ":61:240101C1,00NTRFREF" + std::to_string(i) +
            "\r\n:86:/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/"
            "NAME/Leverancier " +
            std::to_string(i) + " BV/REMI/Factuur " + std::to_string(i) + "\r\n";
  text += ":62F:C240101EUR" + std::to_string(kEntries) + ",00\r\n-\r\n";

  // Measured after the text has been built, so the input does not count towards either reading.
  const std::size_t before = heap_in_use();
  std::size_t most = 0;
  // The smaller of the two values is subtracted because the sizes are unsigned: with less in use
  // than at the start the difference is zero instead of a huge number.
  auto note = [&] { most = std::max(most, heap_in_use() - std::min(before, heap_in_use())); };
  // Whole, the statement holds every entry: the measure sees them.
  ASSERT_TRUE(read_mt940_statements(text, [&](BankStatement&& s) {
                note();
                EXPECT_EQ(s.entries.size(), std::size_t{kEntries});
                return ok();
              }).ok());
  // The limit is 2 MiB, about 420 bytes for each entry. If this fails, the measure no longer sees
  // the entries and the low figure asked for below would prove nothing.
  EXPECT_GT(most, std::size_t{2} << 20);

  // Starts the peak again, or the second reading would be judged by the first.
  most = 0;
  int entries = 0;
  ASSERT_TRUE(read_mt940_heads(text, [&](StatementHead&& head) -> Result<void> {
                // Taken here as well as for each entry, so that a head which secretly held its
                // entries would show at once.
                note();
                EXPECT_EQ(head.totals.credit_count, std::uint64_t{kEntries});
                for (const auto part : head.parts)
                  if (auto read = read_mt940_entries(part,
                                                     [&](BankEntry&&) {
                                                       note();
                                                       ++entries;
                                                       return ok();
                                                     });
                      !read)
                    return read;
                return ok();
              }).ok());
  // Shows that the entries were really read, since a reader that skipped them would pass the
  // memory limit with ease.
  EXPECT_EQ(entries, kEntries);
  // The limit is 512 KiB, about 105 bytes for each of the 5000 entries and a quarter of what the
  // whole statement must exceed.
  EXPECT_LT(most, std::size_t{512} << 10);
}

TEST(Mt940Field25, AccountBicAndCurrency) {
  struct Case {
    std::string value, id;
    std::optional<std::string> bic, currency;
  };
  // A currency is split off after the digits, with or without a blank before it, but "ACCOUNTEUR"
  // stays whole. Blanks inside the number are removed. The BIC may stand before a slash or on a
  // second line; if both are there, the one before the slash wins. In "x/NL00" the first part is
  // no BIC, so the slash stays in the account's id.
  const Case cases[] = {
      {"NL00BANK0123456789EUR", "NL00BANK0123456789", std::nullopt, "EUR"},
      {"BANKNL2A/NL00BANK0123456789", "NL00BANK0123456789", "BANKNL2A", std::nullopt},
      {"12 34 56 EUR", "123456", std::nullopt, "EUR"},
      {"NL00BANK0123456789\r\nBANKNL2A", "NL00BANK0123456789", "BANKNL2A", std::nullopt},
      {"ABCDEFGH/123\r\nBANKNL2A", "123", "ABCDEFGH", std::nullopt},
      {"x/NL00", "x/NL00", std::nullopt, std::nullopt},
      {"ACCOUNTEUR", "ACCOUNTEUR", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = parse_mt940(":20:R\r\n:25:" + c.value + "\r\n:60F:C240101EUR0,\r\n:62F:C240101EUR0,\r\n");
    ASSERT_TRUE(r.ok()) << c.value;
    EXPECT_EQ(r->front().account.id, c.id) << c.value;
    EXPECT_EQ(r->front().account.servicer_bic, c.bic) << c.value;
    EXPECT_EQ(r->front().account.currency, c.currency) << c.value;
  }
}

TEST(Mt940Balance, MarkDateCurrencyAmount) {
  struct Case {
    std::string value;
    std::optional<StatementBalance> balance;
  };
  // A debit balance becomes a negative amount, so D with 5, is -500000, and small letters in the
  // currency are raised. C020315105000,00 splits after six digits into 15 March 2002 and
  // 105000,00. The date 240231 gives nothing: a balance date is not moved to the month's end as a
  // value date in field 61 is.
  const Case cases[] = {
      {"C240131EUR1234,56", StatementBalance{"EUR", 123456000, {2024, 1, 31}, false}},
      {" D240131USD0,00 ", StatementBalance{"USD", 0, {2024, 1, 31}, false}},
      {"D240131EUR5,", StatementBalance{"EUR", -500000, {2024, 1, 31}, false}},
      {"C240131eur5,", StatementBalance{"EUR", 500000, {2024, 1, 31}, false}},
      // Without a currency the amount follows the date; the statement's currency is filled in later.
      {"C020315105000,00", StatementBalance{"", 10500000000, {2002, 3, 15}, false}},
      {"C240131EUR", std::nullopt},
      {"C240231EUR1,", std::nullopt},
      {"X240131EUR1,", std::nullopt},
      {"C240131€UR1,", std::nullopt},
      {"C240131EU1,", std::nullopt},
      {"C240131", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_mt940_balance(c.value, false), c.balance) << c.value;
  // The second argument is passed on as the mark of an intermediate balance; it does not come from
  // the text.
  EXPECT_TRUE(parse_mt940_balance("C240131EUR1,", true)->intermediate);
}

TEST(Mt940Reader, BalanceWithoutCurrencyTakesTheStatements) {
  struct Case {
    std::string fields;
    std::string currency;  // of every balance and entry
  };
  // The three cases name the currency in different places: behind the account number, in the
  // opening balance and in the closing balance. The last one stands after the entry, so entries
  // and balances already read have to be filled in later.
  const Case cases[] = {
      {":25:NL00BANK0123456789USD\n:60F:C2401011,\n:61:240101C1,\n:62F:C2401012,\n", "USD"},
      {":25:1222333444\n:60F:C240101DEM1,\n:61:240101C1,\n:62M:C2401012,\n:64:C2401012,\n", "DEM"},
      {":25:1222333444\n:60F:C2401011,\n:61:240101C1,\n:62F:C240101CHF2,\n:65:C2401022,\n", "CHF"},
  };
  for (const auto& c : cases) {
    const auto r = parse_mt940(":20:R\n" + c.fields);
    ASSERT_TRUE(r.ok()) << r.error();
    const auto& s = r->front();
    EXPECT_EQ(s.opening->currency, c.currency) << c.fields;
    EXPECT_EQ(s.closing->currency, c.currency) << c.fields;
    EXPECT_EQ(s.closing->amount, 200000) << c.fields;
    EXPECT_EQ(s.entries.front().currency, c.currency) << c.fields;
    // Only the second case has a field 64 and only the third a field 65, so the others have
    // nothing to compare here.
    if (s.closing_available) {
      EXPECT_EQ(s.closing_available->currency, c.currency);
    }
    for (const auto& b : s.forward_available) EXPECT_EQ(b.currency, c.currency);
  }
}

TEST(Mt940Reader, FieldsOutsideTheStandardAreLeftOutAndCounted) {
  ConversionTally tally;
  const auto r = parse_mt940(
      ":20:STARTUMS\n:25:1222333444\n:28:1/1\n:NS:22Test GmbH\n23Testkonto\n:60F:C020315DEM0,00\n"
      ":61:0203170320CM5000,00S05168790452\n:NS:01Verwendungszweck 1\n02Verwendungszweck 2\n:12:11\n"
      ":86:Betaald om 16\n:26:37 uur\n:NS:\n:62F:C020315DEM5000,00\n:23:eigen\n",
      &tally);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto& s = r->front();
  // Comes from a field 28 without the letter C, which is read like :28C:.
  EXPECT_EQ(s.statement_number, "1/1");
  ASSERT_EQ(s.entries.size(), 1u);
  // The bank's own field stands between the entry and its description without taking it away; a line that
  // only looks like a field because a time was cut at its colon stays in the text.
  EXPECT_EQ(s.entries[0].supplementary_details, std::nullopt);
  // The continuation is joined without a blank here, which puts the time 16:26:37 together again.
  EXPECT_EQ(s.entries[0].additional_info, "Betaald om 16:26:37 uur");
  EXPECT_FALSE(s.additional_info);
  // A number the format has no field for is a bank's own field as much as a letter tag.
  EXPECT_EQ(tally.non_standard_fields, 4u);  // an empty one carried nothing
  // Each tag is listed once, in the order in which it first appeared, however many fields carried
  // it.
  EXPECT_EQ(tally.non_standard_tags, (std::vector<std::string>{":NS:", ":12:", ":23:"}));
}

// Deutsche Bank cuts field 86 right after a sub-field's mark; the next line only looks like a bank's own
// field.
TEST(Mt940Reader, ALineAfterAnOpenSubFieldIsItsText) {
  ConversionTally tally;
  // The first line of field 86 ends in "?21", so that sub-field is still waiting for its text when
  // the line ":KO:NR:" begins. The break before "?32" falls between two sub-fields instead.
  const auto r = parse_mt940(
      ":20:DEUTDEMMXXX\n:25:DE19662800530622160900\n:28C:00111/1\n:60F:C210330EUR0,00\n"
      ":61:2103310331C50,00 NTRFNONREF//2109025460313532\n"
      ":86:166?00SEPA-GUTSCHRIFT?109075/611?20EREF+NOTPROVIDED SVWZ+VERTR?21\n"
      ":KO:NR:401113172APRIL 2021?30DEUTDEDB237?31DE93230707000621787100\n?32XXXXXXA MXXXXXX\n"
      ":62F:C210331EUR50,00\n-\n",
      &tally);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->front().entries.size(), 1u);
  const auto& d = r->front().entries[0].details.at(0);
  // These three come from ?31, ?30 and ?32, which stand behind the line in question. They would be
  // lost if that line had ended the field.
  EXPECT_EQ(d.counterparty.iban, "DE93230707000621787100");
  EXPECT_EQ(d.counterparty.bic, "DEUTDEDB237");
  EXPECT_EQ(d.counterparty.name, "XXXXXXA MXXXXXX");
  ASSERT_EQ(d.remittance_lines.size(), 1u);
  // Looks only for the later part of the line, so the test does not fix how its beginning is
  // joined to "VERTR".
  EXPECT_NE(d.remittance_lines[0].find("401113172APRIL 2021"), std::string::npos) << d.remittance_lines[0];
  // Shows from the other side that ":KO:" was taken as text: as a bank's own field it would have
  // been counted.
  EXPECT_EQ(tally.non_standard_fields, 0u);
}

TEST(Mt940Reader, InterimReportsBetweenStatementsAreSkipped) {
  ConversionTally tally;
  const std::string statement =
      ":20:A\n:25:NL00BANK0123456789\n:60F:C240101EUR1,\n:61:240101C1,\n:62F:C240101EUR2,\n-\n";
  const std::string interim =
      ":20:B\n:25:NL00BANK0123456789\n:28C:1/1\n:34F:EURD0,00\n:13D:2401011730+0100\n:61:240101D9,\n"
      ":90D:1EUR9,\n-\n";
  // One report comes before the statement and one after it, so neither place may matter. A file
  // with nothing but such a report is refused, as the table of errors shows.
  const auto r = parse_mt940(interim + statement + interim, &tally);
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ(r->front().reference, "A");
  // Skipped reports leave no trace in the statements, so this count is how a caller learns that
  // something was left out.
  EXPECT_EQ(tally.interim_reports, 2u);
}

}  // namespace
}  // namespace od::bookkeeping::bank
