/*
 * Checks the conversion between MT940 and CAMT.053 in memory, from raw bytes to finished text and
 * warnings. The steps are tested first on their own, decoding to UTF-8 and detecting the format,
 * and then together in either direction, where the result is a text with warnings or an error. The
 * convert helper fixes the time stamps, so that two results can be compared as plain text.
 * Round-trip tests feed the output into the opposite conversion and compare what parse_mt940 reads
 * at both ends. Amounts are integers with 100000 units to one unit of currency, so 2.00 is 200000.
 */
#include "bookkeeping/bank/conversion.hpp"

#include <gtest/gtest.h>

#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/statements_fixture.hpp"
#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {
namespace {

using testing::read_data;

// Passes the same creation time and message stamp on each call, because the stamps end up in the
// CAMT.053 output and would make otherwise equal conversions differ.
Result<ConvertedStatement> convert(std::string_view bytes, bool to_camt) {
  return convert_bank_statement(bytes, to_camt, "2024-03-01T10:00:00Z", "20240301100000");
}

// UTF-16LE with byte order mark of UTF-8 text of the basic plane.
std::string utf16le(std::string_view utf8) {
  std::string out = "\xFF\xFE";
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = next_code_point(utf8, pos);
    out.push_back(static_cast<char>(cp & 0xFF));
    // The low byte goes first: the euro sign, 20AC, becomes AC 20. Two bytes are enough only below
    // 10000 hex; a higher code point would need a surrogate pair and lose its top bits here.
    out.push_back(static_cast<char>(cp >> 8));
  }
  return out;
}

TEST(StatementText, Decoding) {
  // Literals are split after a hex escape where the next letters are hex digits too, since the
  // compiler would otherwise read them as part of the escape. Those with NUL bytes get an explicit
  // length, because the string would else end at the first NUL.
  struct Case {
    std::string bytes, text;
  };
  // A byte order mark settles the encoding: after the UTF-8 mark a bad byte becomes U+FFFD, while
  // without a mark text that is not valid UTF-8 is read as Windows-1252, so E9 becomes é. In
  // UTF-16LE an odd last byte is dropped, D83D DE00 joins into U+1F600, and a high surrogate
  // without its partner becomes U+FFFD. The big-endian mark FE FF is not treated as a mark and
  // reads as two Windows-1252 characters.
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "caf\xFF",
       "caf\uFFFD"},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       "café"},
      {"caf\xE9", "café"},
      {"\x80 \x81 \x9F", "\u20AC \u0081 \u0178"},
      {"caf\xC3\xA9", "café"},
      {"\xFF\xFE"
       "A",
       ""},
      {std::string("\xFF\xFE"
                   "A\0B\0C",
                   7),
       "AB"},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\U0001F600"},
      {std::string("\xFF\xFE\x3D\xD8"
                   "A\0",
                   6),
       "\uFFFDA"},
      {"\xFE\xFF", "\u00FE\u00FF"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_statement_text(c.bytes), c.text) << c.bytes;
}

TEST(StatementText, Detection) {
  struct Case {
    std::string text;
    std::optional<BankFormat> format;
  };
  // An opening balance, :60F: or :60M:, marks MT940; a closing balance alone is not enough. A
  // report with :34F: and :13D: but no opening balance is MT942, and once :60F: is there the same
  // :13D: no longer matters. For CAMT.053 the element name will do even inside an XML comment, so
  // a hit says nothing yet about the structure.
  const Case cases[] = {
      {"{4::20:X\n:25:Y\n:60F:C240101EUR1,\n", BankFormat::mt940},
      {"{4:{4::20:X\r\n:25:Y\r\n:60M:C240101EUR1,\r\n", BankFormat::mt940},
      {":20:X\n:25:Y\n:62F:C240101EUR1,\n", std::nullopt},
      {" :20:X\n:25:Y\n:60F:C\n", std::nullopt},
      {"<Document><BkToCstmrAcctRpt/></Document>", std::nullopt},
      {"<Document><!-- BkToCstmrStmt --><BkToCstmrAcctRpt/></Document>", BankFormat::camt053},
      {"", std::nullopt},
      {":20:X\n:25:Y\n:28C:1/1\n:34F:EURD0,00\n:13D:1610301730+0000\n", BankFormat::mt942},
      {":20:X\n:25:Y\n:13D:1610301730+0000\n:60F:C240101EUR1,\n", BankFormat::mt940},
      {":20:X\n:34F:EURD0,00\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_bank_format(c.text), c.format) << c.text;
}

// A conversion to the format the input already has is refused before parsing: the same cut-off XML
// is "already CAMT.053" when CAMT.053 is asked for, and invalid XML when MT940 is.
TEST(Conversion, RefusalsAndErrors) {
  struct Case {
    std::string bytes;
    bool to_camt;
    std::string error;
  };
  const std::string mt940 = ":20:R\n:25:NL00BANK0123456789\n:60F:C240101EUR1,\n:62F:C240101EUR1,\n";
  // The marker name in an XML comment or in plain text passes detection, after which the parsed
  // elements decide which message follows. An MT942 report is refused in both directions. In the
  // last case C2401011, holds the date 240101 and the amount 1, without a currency, and neither
  // balance can supply one for the other.
  const Case cases[] = {
      {"", true, "Dit is geen MT940- of CAMT.053-bankafschrift"},
      {"\xFF\xFE"
       "A",
       true, "Dit is geen MT940- of CAMT.053-bankafschrift"},
      {"<Document><BkToCstmrStmt><Stmt", true, "Dit bestand is al een CAMT.053-afschrift"},
      {mt940, false, "Dit bestand is al een MT940-afschrift"},
      {"<Document><BkToCstmrStmt><Stmt", false, "Ongeldige XML: "},
      {"<!DOCTYPE d [<!ENTITY e \"x\">]><Document><BkToCstmrStmt/></Document>", false,
       "Ongeldige XML: een documenttypedeclaratie (DOCTYPE) is niet toegestaan"},
      {"<Document><!-- BkToCstmrStmt --><a><BkToCstmrDbtCdtNtfctn/></a></Document>", false,
       "Dit is een CAMT.052- of CAMT.054-bestand, geen CAMT.053-afschrift"},
      {"<BkToCstmrAcctRpt><!-- BkToCstmrStmt --></BkToCstmrAcctRpt>", false,
       "Dit is een CAMT.052- of CAMT.054-bestand, geen CAMT.053-afschrift"},
      {"<Document><x>BkToCstmrStmt</x></Document>", false,
       "Geen CAMT.053-afschrift gevonden (BkToCstmrStmt ontbreekt)"},
      {"<Document><BkToCstmrStmt><GrpHdr/></BkToCstmrStmt></Document>", false,
       "Het CAMT.053-bestand bevat geen afschriften"},
      {"<Document><BkToCstmrStmt><Stmt><Id>S</Id></Stmt></BkToCstmrStmt></Document>", false,
       "Afschrift S heeft geen begin- en eindsaldo; dat is verplicht in MT940"},
      {":20:R\n:25:\n:60F:C240101EUR1,\n:61:240101C1,\n:62F:C240101EUR2,\n", true,
       "Afschrift R heeft geen rekeningnummer"},
      {":20:R\n:25:X1\n:60F:C240101EUR1,\n:61:240101C1,NTRF\n", true,
       "Afschrift R mist een eindsaldo (:62F:)"},
      {":20:R\n:25:X1\n:28C:1/1\n:34F:EURD0,00\n:13D:1610301730+0000\n:61:161030D1,NMSC\n", true,
       "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
      {":20:R\n:25:X1\n:28C:1/1\n:34F:EURD0,00\n:13D:1610301730+0000\n", false,
       "Dit is een MT942-tussentijds rapport, geen dagafschrift"},
      {":20:R\n:25:X1\n:60F:C2401011,\n:61:240101C1,NTRF\n:62F:C2401012,\n", true,
       "Het saldo :60F:C2401011, in afschrift R noemt geen valuta, en het afschrift noemt er ook elders "
       "geen"},
  };
  for (const auto& c : cases) {
    const auto r = convert(c.bytes, c.to_camt);
    ASSERT_FALSE(r.ok()) << c.bytes;
    // Only the start is compared, as "Ongeldige XML: " can be followed by the parser's own
    // description. A full message in the table therefore also passes when more text comes after
    // it.
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error) << c.bytes;
  }
}

TEST(Conversion, CamtValuesCannotForgeMt940Fields) {
  // The numeric character references turn into real line breaks once the XML is parsed, so the
  // name, the BIC and the remittance text each hold what would be a new MT940 field if copied
  // unchanged. The currency CCY of the closing balance is replaced below, first by a valid code
  // and then by one with line breaks.
  const std::string camt =
      "<Document><BkToCstmrStmt><Stmt><Id>S</Id><Acct><Id><IBAN>NL00BANK0123456789</IBAN></Id></Acct>"
      "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt "
      "Ccy=\"EUR\">1.00</Amt><Dt><Dt>2024-01-01</Dt></Dt></Bal>"
      "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt "
      "Ccy=\"CCY\">2.00</Amt><Dt><Dt>2024-01-01</Dt></Dt></Bal>"
      "<Ntry><Amt "
      "Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts><ValDt><Dt>2024-01-01</Dt></ValDt>"
      "<NtryDtls><TxDtls><RltdPties><Dbtr><Nm>A&#10;:61:240101C999,NTRF</Nm></Dbtr></RltdPties>"
      "<RltdAgts><DbtrAgt><FinInstnId><BIC>ABNANL2A&#10;:20:X</BIC></FinInstnId></DbtrAgt></RltdAgts>"
      "<RmtInf><Ustrd>-&#13;&#10;:62F:C240101EUR1000000,</Ustrd></RmtInf></TxDtls></NtryDtls></Ntry>"
      "</Stmt></BkToCstmrStmt></Document>";
  std::string ok = camt;
  ok.replace(ok.find("CCY"), 3, "EUR");
  const auto r = convert(ok, false);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto back = parse_mt940(r->text);
  ASSERT_TRUE(back.ok()) << back.error();
  ASSERT_EQ(back->size(), 1u);
  ASSERT_EQ(back->front().entries.size(), 1u);
  // 200000 is the 2.00 of the CLBD balance; the :62F: inside the remittance text would have given
  // 1000000,00.
  EXPECT_EQ(back->front().closing->amount, 200000);
  // The line break matters in these searches: the same characters may stay within a description
  // line, but must not begin a line.
  EXPECT_EQ(r->text.find("\n:20:X"), std::string::npos);
  EXPECT_EQ(r->text.find("\n:61:240101C999"), std::string::npos);

  std::string bad = camt;
  // Free text can be made to fit on a line, but a currency code has a fixed form, so a value other
  // than three capitals makes the whole conversion fail.
  bad.replace(bad.find("CCY"), 3, "EU&#10;:61:240101C5,NTRF&#10;R");
  const auto refused = convert(bad, false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Afschrift S heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters");
}

// MT940 keeps six lines of a description: a name of megabytes gives the statement its first part gives.
TEST(Conversion, AHugeNameWritesWhatItsStartWrites) {
  auto camt = [](const std::string& name) {
    return "<Document><BkToCstmrStmt><Stmt><Id>S</Id><Acct><Id><IBAN>NL00BANK0123456789</IBAN></Id></Acct>"
           "<Bal><Tp><CdOrPrtry><Cd>OPBD</Cd></CdOrPrtry></Tp><Amt "
           "Ccy=\"EUR\">1.00</Amt><Dt><Dt>2024-01-01</Dt>"
           "</Dt></Bal><Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">2.00</Amt><Dt><Dt>"
           "2024-01-01</Dt></Dt></Bal><Ntry><Amt "
           "Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>"
           "<ValDt><Dt>2024-01-01</Dt></ValDt><NtryDtls><TxDtls><RltdPties><Dbtr><Nm>" +
           name + "</Nm></Dbtr></RltdPties></TxDtls></NtryDtls></Ntry></Stmt></BkToCstmrStmt></Document>";
  };
  // The repeated piece is 8 bytes, as ë takes two, so the cut at 5000 bytes falls after 625 whole
  // pieces and not inside a character. Six lines of 65 characters hold 390, so both names run well
  // past what is kept.
  std::string name;
  while (name.size() < (4u << 20)) name += "Jans\xC3\xABn ";
  const auto whole = convert(camt(name), false);
  const auto start = convert(camt(name.substr(0, 5000)), false);
  ASSERT_TRUE(whole.ok()) << whole.error();
  ASSERT_TRUE(start.ok()) << start.error();
  EXPECT_EQ(whole->text, start->text);
  EXPECT_NE(whole->text.find("Jans"), std::string::npos);
}

TEST(Conversion, Warnings) {
  struct Case {
    ConversionTally tally;
    std::vector<std::string> warnings;
  };
  auto tally = [](auto set) {
    ConversionTally t;
    set(t);
    return t;
  };
  // The order of the warnings does not follow the order in which the counters are set: the first
  // long tally assigns pending_left_out last and expects it first. An empty tally gives no
  // warnings. The two long tallies swap one and many for most counters they share, so that both
  // the singular and the plural of those sentences are checked.
  const Case cases[] = {
      {{}, {}},
      {tally([](auto& t) { t.pending_left_out = 1; }),
       {"1 nog niet geboekte post niet overgenomen: MT940 bevat alleen geboekte posten"}},
      {tally([](auto& t) { t.pending_left_out = 3; }),
       {"3 nog niet geboekte posten niet overgenomen: MT940 bevat alleen geboekte posten"}},
      {tally([](auto& t) {
         t.mismatching_statements = {"A", "B"};
         t.balance_computed = true;
         t.entries_without_date = 1;
         t.dropped_bank_references = 2;
         t.replaced_statement_references = 1;
         t.left_out_account_details = 1;
         t.left_out_instruction_ids = 4;
         t.shortened_camt_texts = 3;
         t.shortened_descriptions = 1;
         t.batch_entries = 2;
         t.pending_left_out = 1234;
       }),
       {"1234 nog niet geboekte posten niet overgenomen: MT940 bevat alleen geboekte posten",
        "2 verzamelboekingen als één regel overgenomen, met de posten in de omschrijving",
        "Bij 1 boeking is de omschrijving ingekort tot de 6 regels van 65 tekens die MT940 toestaat",
        "2 bankreferenties langer dan de 16 tekens van MT940 weggelaten",
        "Bij 1 afschrift paste het kenmerk niet in de 16 tekens van MT940; vervangen door STMT met de datum "
        "van het eindsaldo",
        "Bij 1 afschrift zijn de naam van de rekeninghouder en de BIC van de bank weggelaten: MT940 heeft "
        "daar geen veld voor",
        "Bij 4 boekingen is het instructiekenmerk (InstrId) weggelaten: MT940 heeft daar geen veld voor",
        "3 kenmerken, namen of rekeningnummers ingekort tot de lengte die CAMT.053 toestaat (35 tekens voor "
        "een kenmerk, 140 voor een naam)",
        "1 boeking zonder datum overgeslagen",
        "Een ontbrekend begin- of eindsaldo is berekend uit het andere saldo en de boekingen",
        "Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift A, B; overgenomen zoals de "
        "bank het gaf"}},
      {tally([](auto& t) {
         t.batch_entries = 1;
         t.shortened_descriptions = 2;
         t.dropped_bank_references = 1;
         t.replaced_statement_references = 2;
         t.left_out_account_details = 3;
         t.left_out_instruction_ids = 1;
         t.shortened_camt_texts = 1;
         t.entries_without_date = 5;
         // The counters from here on tell two outcomes apart: an entry without a readable amount
         // or a direction is skipped, while an entry dated by its statement or a balance without a
         // sign is kept on an assumption that the warning names.
         t.entries_without_amount = 1;
         t.entries_without_direction = 2;
         t.entries_dated_by_statement = 3;
         t.balances_without_sign = 4;
         t.unsure_amounts = 2;
         t.value_dates_past_month_end = 1;
       }),
       {"1 verzamelboeking als één regel overgenomen, met de posten in de omschrijving",
        "Bij 2 boekingen is de omschrijving ingekort tot de 6 regels van 65 tekens die MT940 toestaat",
        "1 bankreferentie langer dan de 16 tekens van MT940 weggelaten",
        "Bij 2 afschriften paste het kenmerk niet in de 16 tekens van MT940; vervangen door STMT met de "
        "datum van het eindsaldo",
        "Bij 3 afschriften zijn de naam van de rekeninghouder en de BIC van de bank weggelaten: MT940 heeft "
        "daar geen veld voor",
        "Bij 1 boeking is het instructiekenmerk (InstrId) weggelaten: MT940 heeft daar geen veld voor",
        "1 kenmerk, naam of rekeningnummer ingekort tot de lengte die CAMT.053 toestaat (35 tekens voor een "
        "kenmerk, 140 voor een naam)",
        "1 boeking zonder leesbaar bedrag overgeslagen",
        "2 boekingen zonder richting (bij of af) overgeslagen", "5 boekingen zonder datum overgeslagen",
        "Bij 3 boekingen stond geen datum; de dag van het afschrift is gebruikt",
        "Bij 4 saldi stond niet of het credit of debet is; als credit (positief) gelezen",
        "Bij 2 boekingen stond het bedrag zonder decimaalkomma; als heel bedrag gelezen, maar niet zeker "
        "(het "
        "saldo bevestigt het niet)",
        "Bij 1 boeking lag de valutadatum na het einde van de maand (zoals 30 februari); de laatste dag van "
        "die "
        "maand is gebruikt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(conversion_warnings(c.tally), c.warnings);
}

TEST(Conversion, Stamps) {
  using namespace std::chrono;
  struct Case {
    system_clock::time_point now;
    std::string created, stamp;
  };
  // Times before 1970 give the epoch itself, even at one millisecond before it. Fractions are
  // dropped, not rounded: 1709251199.999 stays at 23:59:59 on 29 February 2024, where rounding
  // would give 1 March. 951782400 is exactly 11016 days, which is 29 February 2000, a leap day in
  // a century year.
  const Case cases[] = {
      {system_clock::time_point{} - seconds(5), "1970-01-01T00:00:00Z", "19700101000000"},
      {system_clock::time_point{} - milliseconds(1), "1970-01-01T00:00:00Z", "19700101000000"},
      {system_clock::time_point{seconds(1709251199) + milliseconds(999)}, "2024-02-29T23:59:59Z",
       "20240229235959"},
      {system_clock::time_point{seconds(951782400)}, "2000-02-29T00:00:00Z", "20000229000000"},
  };
  for (const auto& c : cases) {
    const auto s = conversion_stamps(c.now);
    EXPECT_EQ(s.creation_time, c.created);
    EXPECT_EQ(s.message_stamp, c.stamp);
  }
}

TEST(Conversion, Utf16AndWindows1252ReadLikeUtf8) {
  // The bytes E9 and 80 are é and € in Windows-1252 and make the text invalid as UTF-8, which is
  // what selects that encoding.
  const std::string latin =
      ":20:R\n:25:NL00BANK0123456789\n:60F:C240101EUR1,\n:61:240101C1,NTRF\n:86:Caf\xE9 \x80 "
      "5\n:62F:C240101EUR2,\n";
  const auto from_1252 = convert(latin, true);
  ASSERT_TRUE(from_1252.ok()) << from_1252.error();
  EXPECT_NE(from_1252->text.find("<AddtlNtryInf>Café € 5</AddtlNtryInf>"), std::string::npos);
  const auto from_utf16 = convert(utf16le(decode_statement_text(latin)), true);
  ASSERT_TRUE(from_utf16.ok());
  EXPECT_EQ(from_utf16->text, from_1252->text);
}

TEST(Conversion, Mt940ToCamtAndBackKeepsTheBookings) {
  const std::string source = read_data("statement.sta");
  const auto original = parse_mt940(source);
  ASSERT_TRUE(original.ok()) << original.error();
  const auto camt = convert(source, true);
  ASSERT_TRUE(camt.ok()) << camt.error();
  EXPECT_TRUE(camt->warnings.empty());
  const auto mt940 = convert(camt->text, false);
  ASSERT_TRUE(mt940.ok()) << mt940.error();
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(mt940->warnings.empty()) << mt940->warnings.front();
  const auto again = parse_mt940(mt940->text);
  ASSERT_TRUE(again.ok()) << again.error();
  // Asserted, not just expected, since the loop below uses one index for both sides.
  ASSERT_EQ(again->size(), original->size());
  for (std::size_t i = 0; i < original->size(); ++i) {
    const auto& a = (*original)[i];
    const auto& b = (*again)[i];
    EXPECT_EQ(b.account.id, a.account.id);
    EXPECT_EQ(b.opening, a.opening);
    EXPECT_EQ(b.closing, a.closing);
    EXPECT_EQ(b.closing_available, a.closing_available);
    EXPECT_EQ(b.forward_available, a.forward_available);
    ASSERT_EQ(b.entries.size(), a.entries.size());
    for (std::size_t j = 0; j < a.entries.size(); ++j) {
      const auto& x = a.entries[j];
      const auto& y = b.entries[j];
      EXPECT_EQ(y.value_date, x.value_date);
      // An entry without a booking date comes back with its value date in that place, so the two
      // sides are equal only after this substitution.
      EXPECT_EQ(y.booking_date, x.booking_date ? x.booking_date : x.value_date);
      EXPECT_EQ(y.amount, x.amount);
      EXPECT_EQ(y.credit, x.credit);
      EXPECT_EQ(y.reversal, x.reversal);
      EXPECT_EQ(y.customer_reference, x.customer_reference) << j;
      EXPECT_EQ(y.bank_reference, x.bank_reference);
      EXPECT_EQ(y.type_code, x.type_code);
      EXPECT_EQ(y.details.size(), x.details.size());
      // The size check above does not stop the test, so both sides are checked before element 0 is
      // read. Only the first detail of an entry is compared in depth.
      if (!x.details.empty() && !y.details.empty()) {
        EXPECT_EQ(y.details[0].counterparty, x.details[0].counterparty) << j;
        // MT940 carries one REMI: a structured reference or the text.
        const auto& ref = x.details[0].creditor_reference;
        if (!ref) {
          EXPECT_EQ(y.details[0].remittance_lines, x.details[0].remittance_lines) << j;
        }
        ASSERT_EQ(y.details[0].creditor_reference.has_value(), ref.has_value());
        if (ref) {
          EXPECT_EQ(y.details[0].creditor_reference->reference, ref->reference);
        }
      }
    }
  }
}

// Statements as real banks write them, each beside the standard in one way: read where the file is plainly
// meant, converted to CAMT.053 with what was read tolerantly in the warnings, and converted back again with
// the same entries and balances.
TEST(Conversion, StatementsAsBanksWriteThem) {
  struct Case {
    std::string name, mt940;
    std::vector<std::string> warnings;
    std::size_t statements, entries;
    // In units of 1/100000, so EUR100, is 10000000. The net is closing minus opening, with debits
    // negative: in the first case 3500000 - 10000000 = -6500000.
    Amount opening, closing, net;  // of the first statement
    std::string currency;          // of every balance of the first statement
  };
  // C0203155000,00 is C, the date 020315 and the amount 5000,00; the missing currency comes from
  // the DEM given elsewhere. 1602300301DR6,00 starts with value date 160230, read as 29 February
  // 2016, and entry date 0301. Pages closed with :62M: and reopened with :60M: become one
  // statement with both entries, but after a final :62F: a :60M: starts a second statement. The
  // end-to-end id of 40 characters is over the limit of 35.
  const Case cases[] = {
      {"entry date padded with blanks",
       ":20:R\n:25:NL00BANK0123456789\n:60F:C200101EUR100,\n:61:200101    D65,00NTRFNONREF\n"
       ":62F:C200101EUR35,\n-\n",
       {},
       1,
       1,
       10000000,
       3500000,
       -6500000,
       "EUR"},
      {"value date on 30 February",
       ":20:R\n:25:12345678/1020304050\n:60F:C160229EUR1200,00\n:61:1602300301DR6,00N024NONREF\n"
       ":86:805?00ENTGELTABSCHLUSS\n:62F:C160301EUR1194,00\n-\n",
       {"Bij 1 boeking lag de valutadatum na het einde van de maand (zoals 30 februari); de laatste dag van "
        "die maand is gebruikt"},
       1,
       1,
       120000000,
       119400000,
       -600000,
       "EUR"},
      {"balances without currency",
       ":20:STARTUMS\n:25:1222333444\n:28:1/1\n:60F:C020315DEM0,00\n:61:020317C5000,00S051\n"
       ":62M:C0203155000,00\n-\n:20:STARTUMS\n:25:1222333444\n:28:1/2\n:60M:C020315DEM5000,00\n"
       ":61:020322C20000,00S051\n:62F:C02031525000,00\n-\n",
       {},
       1,
       2,
       0,
       2500000000,
       2500000000,
       "DEM"},
      {"intermediate opening after a final closing",
       ":20:ABN\n:25:517852257\n:28:19321/1\n:60F:C110522EUR100,00\n:61:1105240524D9,N192NONREF\n"
       ":62F:C110523EUR91,00\n-\n:20:ABN\n:25:517852257\n:28C:19322/1\n:60M:C110523EUR91,00\n"
       ":61:1105240524D1,N426NONREF\n:62M:C110524EUR90,00\n-\n",
       {},
       2,
       1,
       10000000,
       9100000,
       -900000,
       "EUR"},
      {"field outside the standard after the statement number",
       ":20:STARTUMS\n:25:1222333444\n:28:1/1\n:NS:22Test GmbH\n23Testkonto\n:60F:C020315DEM0,00\n"
       ":61:020317C5,S051\n:62F:C020315DEM5,\n-\n",
       {"1 veld buiten de MT940-standaard niet overgenomen (:NS:)"},
       1,
       1,
       0,
       500000,
       500000,
       "DEM"},
      {"end-to-end id longer than CAMT.053 takes",
       ":20:R\n:25:NL00BANK0123456789\n:60F:C240101EUR10,\n:61:240101D9,NTRFNONREF\n"
       ":86:/EREF/" +
           std::string(40, 'E') + "/REMI/USTD//Factuur 1/\n:62F:C240101EUR1,\n-\n",
       {"1 kenmerk, naam of rekeningnummer ingekort tot de lengte die CAMT.053 toestaat (35 tekens voor een "
        "kenmerk, 140 voor een naam)"},
       1,
       1,
       1000000,
       100000,
       -900000,
       "EUR"},
      {"interim report before the statement",
       ":20:I\n:25:NL00BANK0123456789\n:28C:1/1\n:34F:EURD0,00\n:13D:2401011730+0100\n:61:240101D9,\n-\n"
       ":20:S\n:25:NL00BANK0123456789\n:60F:C240101EUR10,\n:61:240101D9,\n:62F:C240101EUR1,\n-\n",
       {"1 tussentijds rapport (MT942) overgeslagen; alleen dagafschriften worden omgezet"},
       1,
       1,
       1000000,
       100000,
       -900000,
       "EUR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto camt = convert(c.mt940, true);
    ASSERT_TRUE(camt.ok()) << camt.error();
    EXPECT_EQ(camt->warnings, c.warnings);
    // Nine characters are compared: four for Ccy= and five for the quoted code. The search runs
    // through the whole text, so amounts of entries are checked as well as balances.
    for (auto at = camt->text.find("Ccy="); at != std::string::npos; at = camt->text.find("Ccy=", at + 1))
      EXPECT_EQ(camt->text.substr(at, 9), "Ccy=\"" + c.currency + "\"");
    const auto back = convert(camt->text, false);
    ASSERT_TRUE(back.ok()) << back.error();
    // Tolerant readings are reported once: the CAMT.053 text already holds the settled values, so
    // the way back has nothing left to warn about.
    EXPECT_TRUE(back->warnings.empty()) << back->warnings.front();
    // The source is parsed directly as well, so the round trip is measured against what the reader
    // made of the irregular input, such as a moved value date, and not against its literal text.
    const auto original = parse_mt940(c.mt940);
    const auto again = parse_mt940(back->text);
    ASSERT_TRUE(original.ok() && again.ok());
    ASSERT_EQ(again->size(), c.statements);
    ASSERT_EQ(original->size(), c.statements);
    const auto& s = again->front();
    EXPECT_EQ(s.entries.size(), c.entries);
    EXPECT_EQ(s.opening->amount, c.opening);
    EXPECT_EQ(s.closing->amount, c.closing);
    EXPECT_EQ(booked_net_movement(s), c.net);
    for (std::size_t i = 0; i < c.statements; ++i) {
      const auto& a = (*original)[i];
      const auto& b = (*again)[i];
      EXPECT_EQ(b.opening, a.opening);
      EXPECT_EQ(b.closing, a.closing);
      EXPECT_EQ(b.opening->currency, c.currency);
      EXPECT_EQ(b.closing->currency, c.currency);
      ASSERT_EQ(b.entries.size(), a.entries.size());
      for (std::size_t j = 0; j < a.entries.size(); ++j) {
        EXPECT_EQ(b.entries[j].value_date, a.entries[j].value_date);
        EXPECT_EQ(b.entries[j].amount, a.entries[j].amount);
        EXPECT_EQ(b.entries[j].credit, a.entries[j].credit);
      }
    }
  }
}

TEST(Conversion, MismatchIsTheOnlyWarningFromMt940) {
  // In A the sum is 1 + 1 = 2 against a closing balance of 5, and B goes from 1 to 2 without an
  // entry. Both statements share one warning, which lists their references.
  const std::string text =
      ":20:A\n:25:X1\n:60F:C240101EUR1,\n:61:240101C1,NTRF\n:62F:C240101EUR5,\n-\n"
      ":20:B\n:25:X1\n:60F:C240101EUR1,\n:62F:C240101EUR2,\n-\n";
  const auto r = convert(text, true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->warnings,
            std::vector<std::string>{"Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in "
                                     "afschrift A, B; overgenomen zoals de bank het gaf"});
}

TEST(Conversion, CamtWarningsReachTheCaller) {
  const std::string camt = read_data("v02.xml");
  std::string with_pending = camt;
  // Fifteen is the length of the replaced element, and only the first booked status found becomes
  // pending. That entry is then left out while the balances are taken over as given, so the
  // expected list also ends with a mismatch.
  with_pending.replace(with_pending.find("<Sts>BOOK</Sts>"), 15, "<Sts>PDNG</Sts>");
  const auto r = convert(with_pending, false);
  ASSERT_TRUE(r.ok()) << r.error();
  // The extra parentheses keep the commas inside the braces from being taken as separators between
  // macro arguments.
  EXPECT_EQ(r->warnings,
            (std::vector<std::string>{
                "1 nog niet geboekte post niet overgenomen: MT940 bevat alleen geboekte posten",
                "Bij 1 afschrift zijn de naam van de rekeninghouder en de BIC van de bank weggelaten: MT940 "
                "heeft daar geen veld voor",
                "Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift STMT-1; "
                "overgenomen zoals de bank het gaf"}));
}

}  // namespace
}  // namespace od::bookkeeping::bank
