#include "bookkeeping/bank/field86.hpp"

#include <gtest/gtest.h>

namespace od::bookkeeping::bank {
namespace {

TransactionDetails read(std::string_view text, BankEntry entry = {}) {
  parse_mt86_structured(entry, text);
  EXPECT_EQ(entry.details.size(), 1u);
  return entry.details.empty() ? TransactionDetails{} : entry.details.front();
}

using Lines = std::vector<std::string>;

TEST(Field86Reading, SlashCodedAndLabelForms) {
  struct Case {
    std::string text;
    TransactionDetails expected;
  };
  std::vector<Case> cases;
  {
    TransactionDetails d;
    d.transaction_type = "SEPA OVERBOEKING";
    d.counterparty.iban = "NL91ABNA0417164300";
    d.counterparty.bic = "ABNANL2A";
    d.counterparty.name = "J JANSEN";
    d.remittance_lines = {"Factuur 12"};
    cases.push_back(
        {"/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/BIC/ABNANL2A/NAME/J JANSEN/REMI/Factuur "
         "12/EREF/NOTPROVIDED",
         d});
  }
  {
    TransactionDetails d;
    d.counterparty = {"J JANSEN", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", "AMSTERDAM"};
    cases.push_back({"/CNTP/NL91ABNA0417164300/ABNANL2A/J JANSEN/AMSTERDAM/", d});
  }
  {
    TransactionDetails d;
    d.counterparty.account_other = "ACC-7";
    d.counterparty.name = "J JANSEN";
    cases.push_back({"/CNTP/ACC-7//J JANSEN/", d});
  }
  {
    // Knab's domestic account number: the counter account where no IBAN is given, and no longer part of the
    // type.
    TransactionDetails d;
    d.transaction_type = "SEPA OVERBOEKING";
    d.counterparty = {"KNAB", std::nullopt, "90000014", "KNABNL2HXXX", std::nullopt};
    cases.push_back({"/TRTP/SEPA OVERBOEKING/BBAN/90000014/BIC/KNABNL2HXXX/NAME/KNAB", d});
    TransactionDetails with_iban;
    with_iban.counterparty.iban = "NL91ABNA0417164300";
    cases.push_back({"/IBAN/NL91ABNA0417164300/BBAN/417164300/", with_iban});
  }
  {
    // ING's older structured form: the payee in a block of its own, and a code that ends the return reason.
    TransactionDetails d;
    d.return_reason = "MS03";
    d.counterparty = {"ING Bank N.V. inzake WeB", "NL50INGB0001234567", std::nullopt, "INGBNL2A",
                      std::nullopt};
    d.creditor_id = "NL32ZZZ999999991234";
    d.mandate_id = "EV45451";
    d.end_to_end_id = "EV45451REP170112T1106";
    d.remittance_lines = {"EV45451REP170112T1106"};
    cases.push_back(
        {"/RTRN/MS03//BUSP/Europese Incasso/eenmalig//BENM/NL50INGB00012345\n67/INGBNL2A/ING Bank N.V. "
         "inzake WeB///CSID/NL32ZZZ999999991234//\nMARF/EV45451//EREF/EV45451REP170112T1106//REMI/USTD//"
         "EV45451REP17\n0112T1106/",
         d});
    TransactionDetails named;
    named.counterparty.name = "J JANSEN";
    named.remittance_lines = {"x"};
    cases.push_back({"/ORDP//NAME/J JANSEN/REMI/x", named});
  }
  {
    TransactionDetails d;
    d.counterparty = {"A/B", "NL91ABNA0417164300", std::nullopt, std::nullopt, "DELFT"};
    cases.push_back({"/CNTP/NL91ABNA0417164300/XX/A/B/DELFT/", d});
  }
  {
    TransactionDetails d;
    d.creditor_reference = CreditorReference{"1234567890123456", "CUR"};
    cases.push_back({"/REMI/STRD/CUR/1234567890123456/", d});
  }
  {
    TransactionDetails d;
    d.purpose = "SALA";
    d.end_to_end_id = "E1";
    cases.push_back({"/EREF/E1//PURP//CD/SALA/", d});
  }
  {
    TransactionDetails d;
    d.end_to_end_id = "E2E-1";
    d.payment_info_id = "P1";
    d.mandate_id = "M1";
    d.creditor_id = "NL00ZZZ";
    d.ultimate_debtor = "UD";
    d.ultimate_creditor = "UC";
    d.return_reason = "AC04";
    d.remittance_lines = {"x y"};
    cases.push_back(
        {"/EREF/E2E-1//PREF/P1//MARF/M1//CSID/NL00ZZZ//ULTD/UD///ULTC/UC///RTRN//CD/AC04//REMI/USTD//x y/",
         d});
  }
  {
    // The first occurrence of a code wins; CDTRREF is used when REMI gave no structured reference.
    TransactionDetails d;
    d.end_to_end_id = "FIRST";
    d.creditor_reference = CreditorReference{"RF18539007547034", "ISO"};
    cases.push_back({"/EREF/FIRST//EREF/SECOND//CDTRREFTP//CD/SCOR/ISSR/ISO//CDTRREF/RF18539007547034/", d});
  }
  {
    TransactionDetails d;
    d.counterparty.name = "J JANSEN";
    d.remittance_lines = {"huur mei"};
    d.creditor_reference = CreditorReference{"1234 5678", std::nullopt};
    cases.push_back({"NAAM: J JANSEN OMSCHRIJVING: huur mei BETALINGSKENMERK: 1234 5678", d});
    // "KENMERK:" at the end of "BETALINGSKENMERK:" is no label of its own: the payment reference is no
    // end-to-end reference, and one written after it is read.
    TransactionDetails both;
    both.counterparty.name = "J JANSEN";
    both.remittance_lines = {"huur mei"};
    both.creditor_reference = CreditorReference{"1234 5678", std::nullopt};
    both.end_to_end_id = "E2E-7";
    cases.push_back(
        {"OMSCHRIJVING: huur mei BETALINGSKENMERK: 1234 5678 KENMERK: E2E-7 NAAM: J JANSEN", both});
  }
  {
    // ABN AMRO's acceptgiro payment: "ID DEBITEUR:" ends the payment reference before it.
    TransactionDetails d;
    d.counterparty = {"BELASTINGDIENST", "NL86INGB0002445588", std::nullopt, "INGBNL2A", std::nullopt};
    d.creditor_reference = CreditorReference{"1234567890098876", std::nullopt};
    d.remittance_lines = {
        "SEPA ACCEPTGIROBETALING          IBAN: NL86INGB0002445588 BIC: INGBNL2A                    NAAM: "
        "BELASTINGDIENST BETALINGSKENM.: 1234567890098876 ID DEBITEUR: 777777777"};
    cases.push_back(
        {"SEPA ACCEPTGIROBETALING          IBAN: NL86INGB0002445588\nBIC: INGBNL2A                    "
         "NAAM: BELASTINGDIENST\nBETALINGSKENM.: 1234567890098876 ID DEBITEUR: 777777777",
         d});
  }
  {
    TransactionDetails d;
    d.counterparty.iban = "NL91ABNA0417164300";
    d.counterparty.name = "Foo";
    d.mandate_id = "M-9";
    d.creditor_id = "NL98ZZZ";
    d.remittance_lines = {"iban: NL91 ABNA 0417 164300 naam: Foo machtiging: M-9 incassant: NL98ZZZ"};
    cases.push_back({"iban: NL91 ABNA 0417 164300 naam: Foo machtiging: M-9 incassant: NL98ZZZ", d});
  }
  {
    TransactionDetails d;
    d.remittance_lines = {"Contante storting"};
    cases.push_back({"Contante storting", d});
  }
  {
    // Knab's label for the other account, an IBAN or a domestic number.
    TransactionDetails d;
    d.counterparty.iban = "NL76INGB0444444444";
    d.counterparty.name = "STICHTING DERDEN JAAP JANSSEN";
    d.remittance_lines = {
        "DIT IS EEN OMSCHRIJVING REK: NL76INGB0444444444/NAAM: STICHTING DERDEN JAAP JANSSEN"};
    cases.push_back(
        {"DIT IS EEN OMSCHRIJVING\nREK: NL76INGB0444444444/NAAM: STICHTING DERDEN JAAP JANSSEN", d});
    TransactionDetails domestic;
    domestic.counterparty.account_other = "90000014";
    domestic.counterparty.name = "KNAB";
    domestic.remittance_lines = {"REK: 90000014/NAAM: KNAB"};
    cases.push_back({"REK: 90000014/NAAM: KNAB", domestic});
  }
  {
    // Rabobank opens the remittance twice; the empty first one does not hide the text.
    TransactionDetails d;
    d.end_to_end_id = "201700101-2222222";
    d.counterparty.name = "STG. KLANTGELDEN SEPAY";
    d.remittance_lines = {"AFREK. BETAALAUTOMAAT MaestroREFNR. H6MJV5DAT. 20170601 AANT. 11"};
    cases.push_back(
        {"/EREF/201700101-2222222/ORDP//NAME/STG. KLANTGELDEN SEPAY/ADDR/Dr.\n Huisstraat 99 "
         "'S-GRAVENHAGE NL/REMI//REMI/AFR\nEK. BETAALAUTOMAAT MaestroREFNR. H6MJV5DAT. 20170601 AANT. 11",
         d});
  }
  {
    // Lines are joined with nothing between them, so a value may run across a line break.
    TransactionDetails d;
    d.end_to_end_id = "AB12";
    d.remittance_lines = {"Factuur 2024-001"};
    cases.push_back({"/EREF/AB\r\n12//REMI/USTD//Factuur\n 2024-001/", d});
  }
  for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

// Label forms that name the other party or the payment reference outside the labels' own layout.
TEST(Field86Reading, PartyAndReferenceAroundTheLabels) {
  struct Case {
    std::string text;
    Counterparty party;
    OptionalText reference;
    Lines lines;
  };
  const Case cases[] = {
      // Knab lists its labels after commas: the payment reference ends at the next one, not at "REK:".
      {"AAAAA BDBDNDKDKASDF, BETALINGSKENMERK: 00111111111, REFERENTI\nBC0101111111, 22-10-2014 15:01\nREK: "
       "90000014/NAAM: KNAB",
       {"KNAB", std::nullopt, "90000014", std::nullopt, std::nullopt},
       "00111111111",
       {"AAAAA BDBDNDKDKASDF, BETALINGSKENMERK: 00111111111, REFERENTI BC0101111111, 22-10-2014 15:01 REK: "
        "90000014/NAAM: KNAB"}},
      // ING's older form names the other party before its labels, without a label of its own; the text
      // there stays in the description.
      {"Europese Incasso, doorlopend NL80RABO0123456789 RABONL2U BOB NL72\nBOB998877665544 SEPA "
       "BOB213654789387485940392049 1234567898765432\n Kenmerk: 3333.1111.2222.3333 Omschrijving: "
       "987654321 01-01-2012\n  3 MND 9878878787 Servicecontract",
       {"BOB", "NL80RABO0123456789", std::nullopt, "RABONL2U", std::nullopt},
       std::nullopt,
       {"Europese Incasso, doorlopend NL80RABO0123456789 RABONL2U BOB NL72BOB998877665544 SEPA "
        "BOB213654789387485940392049 1234567898765432",
        "987654321 01-01-2012 3 MND 9878878787 Servicecontract"}},
      // Without a BIC of the account's country after it, a word is no BIC: the name stays in the text only.
      {"Europese Overboeking NL80RABO0123456789 JANSSENS Omschrijving: huur",
       {},
       std::nullopt,
       {"Europese Overboeking NL80RABO0123456789 JANSSENS", "huur"}},
  };
  for (const auto& c : cases) {
    const auto d = read(c.text);
    EXPECT_EQ(d.counterparty, c.party) << c.text;
    EXPECT_EQ(d.creditor_reference ? OptionalText(d.creditor_reference->reference) : OptionalText(),
              c.reference)
        << c.text;
    EXPECT_EQ(d.remittance_lines, c.lines) << c.text;
  }
}

// German banks' "?NN" sub-fields, in the shapes of public statements of Kontist, Deutsche Bank, a
// Sparkasse and a Bundesbank test file.
TEST(Field86Reading, GermanSubFields) {
  struct Case {
    std::string text;
    TransactionDetails expected;
  };
  std::vector<Case> cases;
  {
    TransactionDetails d;
    d.counterparty = {"DM PUTZ + STUCK UG HAFTUNGSBESCHRANKT", "DE32334400000003909884", std::nullopt,
                      "MGLSDE33XXX", std::nullopt};
    d.remittance_lines = {"Rechnung-Nr.: INV-00002 v. 13.02.21"};
    cases.push_back(
        {"166?20Rechnung-Nr.: INV-00002 v. 13.02.21?30MGLSDE33XXX?31DE32334400000003909884?32DM "
         "PUTZ + STUCK UG HAFTUNGSBESCHRANKT",
         d});
  }
  {
    // SEPA keys at the start of a purpose line; each runs to the next key.
    TransactionDetails d;
    d.transaction_type = "SEPA-LASTSCHRIFT";
    d.end_to_end_id = "D979899680037";
    d.mandate_id = "7458.6345";
    d.creditor_id = "DE38ZZZ00000123456";
    d.counterparty = {"PETER TESTER", "DE04400694620000233025", std::nullopt, "GENODEM1MSS", std::nullopt};
    d.remittance_lines = {"Beitrag Mai"};
    cases.push_back(
        {"171?00SEPA-LASTSCHRIFT?109310?20EREF+D979899680037?21MREF+7458.6345?22CRED+DE38ZZZ000001"
         "23456?23SVWZ+Beitrag Mai?30GENODEM1MSS?31DE04400694620000233025?32PETER TESTER",
         d});
  }
  {
    // A full sub-field (27 characters) runs on into the next; a shorter one ended a word.
    TransactionDetails d;
    d.transaction_type = "GUTSCHRIFT";
    d.counterparty = {"Richter Renate 70 Zeichen Beginn Fuellzeichen", "DE40250100300325207300", std::nullopt,
                      "PBNKDEFF250", std::nullopt};
    d.ultimate_debtor = "Finanzamt Muenchen Abteilung Erhebung";
    d.remittance_lines = {"TO13 TF20010 MINT 20010 2007-08.30"};
    cases.push_back(
        {"166?00GUTSCHRIFT?100399?20SVWZ+TO13 TF20010 MINT 2001?210 2007-08.30?30PBNKDEFF250?31DE40"
         "250100300325207300?32Richter Renate 70 Zeichen B?33eginn Fuellzeichen?34992?62ABWA+Finan"
         "zamt Muenchen ?63Abteilung Erhebung",
         d});
  }
  {
    // Deutsche Bank runs the keys on in one text; each after a blank starts its own.
    TransactionDetails d;
    d.transaction_type = "SEPA-LASTSCHR. RETOURE CORE";
    d.end_to_end_id = "A1.200080779.400143254.4961336";
    d.mandate_id = "20852HW2723821";
    d.creditor_id = "DE41EON00000129793";
    d.counterparty = {"TESTER", "DE50712345600200691329", std::nullopt, "CSDBDE71XXX", std::nullopt};
    d.remittance_lines = {
        "SONSTIGE GRUENDE ENDABRECHNUNG NR. 500106875 ZU VERTRA400143254, KUNDENNUM MER 2 02227779"};
    cases.push_back(
        {"109?00SEPA-LASTSCHR. RETOURE CORE?109075/629?20EREF+A1.200080779.\n400143254?21.4961336 KREF+"
         "SEPA-DA202006?2201221740-34972000-P1 MR\nEF+2?230852HW2723821 CRED+DE41EON0?240000129793 OAMT+"
         "11,85 SVWZ+?\n25SONSTIGE GRUENDE ENDABRECHN?26UNG NR. 500106875 ZU VERTRA?2740\n0143254, KUNDENNUM "
         "MER 2?2802227779?30CSDBDE71XXX?31DE50712345600\n200691329?32TESTER",
         d});
  }
  {
    // An identifier ends with its sub-field when that was not full: the free text after it is the purpose,
    // as the bank wrote it (Commerzbank's "MTLG:"), whether after a customer or an end-to-end reference.
    TransactionDetails d;
    d.transaction_type = "SEPA-UEBERW";
    d.remittance_lines = {"MTLG:SEPA-Ueberweisungsauftrag Datei mit 0000001 Zahlungen"};
    cases.push_back(
        {"191?00SEPA-UEBERW?100399?20KREF+TFNr 01022 MSGID CTSc-?2101 EBB?22MTLG:SEPA-Ueberwei"
         "sungsauft?23rag Datei mit 0000001 Zahlu?24ngen",
         d});
    const std::pair<std::string, std::string> returns[] = {
        {"159?00RETOURE?100399?20EREF+EndToEndId TFNR 06 004?21 00002?22KREF+EndToEndId TFNR 06 004?23 "
         "00002?24MTLG:Grund nicht spezifizie?25rt Reject aus SEPA-Ueberwei?26sungsauftrag?34914",
         "EndToEndId TFNR 06 004 00002"},
        {"159?00RETOURE?100399?20EREF+TFNR 40001 00005?21MTLG:Grund nicht spezifizie?22rt Reject aus SEPA-"
         "Ueberwei?23sungsauftrag?34914",
         "TFNR 40001 00005"},
    };
    for (const auto& [text, end_to_end] : returns) {
      TransactionDetails r;
      r.transaction_type = "RETOURE";
      r.end_to_end_id = end_to_end;
      r.remittance_lines = {"MTLG:Grund nicht spezifiziert Reject aus SEPA-Ueberweisungsauftrag"};
      cases.push_back({text, r});
    }
  }
  {
    // A bank code and an account number that is no IBAN; no end-to-end reference.
    TransactionDetails d;
    d.transaction_type = "DAUERAUFTRAG";
    d.counterparty.account_other = "234567";
    d.counterparty.name = "MUELLER";
    d.remittance_lines = {"Miete Dezember"};
    cases.push_back(
        {"008?00DAUERAUFTRAG?100599?20EREF+NOTPROVIDED?21SVWZ+Miete Dezember?3010020030?31234567?32MUEL"
         "LER?34339",
         d});
  }
  for (const auto& c : cases) EXPECT_EQ(read(c.text), c.expected) << c.text;
}

// Triodos Bank's ">NN" sub-fields, in the shapes of its two public exports: the other account >10 (zeros for
// bank costs), a text cut into 27-character pieces, the own account >31, and in the SEPA export the other
// party's BIC and IBAN as the first two pieces.
TEST(Field86Reading, TriodosSubFields) {
  struct Case {
    std::string text;
    Counterparty counterparty;
    Lines remittance;
  };
  const std::string sepa_text =
      ">22TENAAMSTELLING TEGENREKENIN>23G EN ADRES TEGENREKENING EN >24 PLAATS TEGENREKENING EN EE>25N LANGE "
      "OMSCHRIJVING VAN DE >26 TRANSACTIE 111122223333444>274\n>310666666666";
  const std::string sepa_description =
      "TENAAMSTELLING TEGENREKENING EN ADRES TEGENREKENING EN PLAATS TEGENREKENING EN EEN LANGE OMSCHRIJVING "
      "VAN "
      "DE TRANSACTIE 1111222233334444";
  const Case cases[] = {
      {"000>100000000000\n>20ALGEMENE TUSSENREKENING KOS>21TEN VAN 01-10-2010 TOT EN M\n>22ET "
       "31-12-2010>310390123456",
       {},
       {"ALGEMENE TUSSENREKENING KOSTEN VAN 01-10-2010 TOT EN MET 31-12-2010"}},
      {"000>100133967858\n>20 HUUR>21 KANTOOR - FEB 2010",
       {std::nullopt, std::nullopt, "0133967858", std::nullopt, std::nullopt},
       {"HUUR KANTOOR - FEB 2010"}},
      {"000>100555555555\n>20TENAAMSTELLING TEGENREKENIN>21G 1111222233334444 >310666666666",
       {std::nullopt, std::nullopt, "0555555555", std::nullopt, std::nullopt},
       {"TENAAMSTELLING TEGENREKENING 1111222233334444"}},
      // A line break that took the blank at the end of a full piece.
      {"000>100555555555\n>23N LANGE OMSCHRIJVING VAN DE\n>24 TRANSACTIE\n>310666666666",
       {std::nullopt, std::nullopt, "0555555555", std::nullopt, std::nullopt},
       {"N LANGE OMSCHRIJVING VAN DE TRANSACTIE"}},
      // Check digits that do not add up: the account as the bank gave it, no IBAN.
      {"000>100000000000\n>20BBBBAA2U\n>21AA99BBBB0555555555\n" + sepa_text,
       {std::nullopt, std::nullopt, "AA99BBBB0555555555", "BBBBAA2U", std::nullopt},
       {sepa_description}},
      // A valid IBAN; a payment reference cut across two full pieces reads whole.
      {"000>100000000000\n>20ABNANL2A\n>21NL91ABNA0417164300\n>22BOL.COM P1234567890 1234567>23890123456 "
       "BOL.COM C0001H18T\n>24D\n>310338505768",
       {std::nullopt, "NL91ABNA0417164300", std::nullopt, "ABNANL2A", std::nullopt},
       {"BOL.COM P1234567890 1234567890123456 BOL.COM C0001H18TD"}},
      // A reference cut where the piece was full reads whole.
      {"000>100133967858>20BETALING VOOR FACTUUR F2024>21-0012 HUUR>310390123456",
       {std::nullopt, std::nullopt, "0133967858", std::nullopt, std::nullopt},
       {"BETALING VOOR FACTUUR F2024-0012 HUUR"}},
      // A word of BIC shape without an account after it is text; a sub-field of another number stays in it.
      {"000>100000000000>20PAYMENTS>21JANUARI>32ZIE BIJLAGE", {}, {"PAYMENTS JANUARI ZIE BIJLAGE"}},
  };
  for (const auto& c : cases) {
    const auto d = read(c.text);
    EXPECT_EQ(d.counterparty, c.counterparty) << c.text;
    EXPECT_EQ(d.remittance_lines, c.remittance) << c.text;
  }
}

// ASN and SNS open field 86 with the account and name that field 61 gives; only where both agree is that the
// counterparty.
TEST(Field86Reading, VolksbankCounterpartyWhereFieldSixtyOneAgrees) {
  struct Case {
    std::string reference;
    std::string second_line;
    std::string text;
    Counterparty counterparty;
    Lines remittance;
  };
  const Case cases[] = {
      {"NL29INGB00064751",
       "21 j blom",
       "NL29INGB0006475121 j blom\nSalaris december 2019",
       {"j blom", "NL29INGB0006475121", std::nullopt, std::nullopt, std::nullopt},
       {"Salaris december 2019"}},
      {"0987654321",
       "marechal s",
       "0987654321 marechal s\ndit is een test",
       {"marechal s", std::nullopt, "0987654321", std::nullopt, std::nullopt},
       {"dit is een test"}},
      {"0002445588",
       "belastingdienst",
       "0002445588 belastingdienst",
       {"belastingdienst", std::nullopt, "0002445588", std::nullopt, std::nullopt},
       {}},
      {"0987654321",
       "iemand anders",
       "0987654321 marechal s dit is een test",
       {},
       {"0987654321 marechal s dit is een test"}},
  };
  for (const auto& c : cases) {
    BankEntry entry;
    entry.customer_reference = c.reference;
    entry.supplementary_details = c.second_line;
    const auto d = read(c.text, entry);
    EXPECT_EQ(d.counterparty, c.counterparty) << c.text;
    EXPECT_EQ(d.remittance_lines, c.remittance) << c.text;
  }
}

TEST(Field86Reading, CompletesFromFieldSixtyOneAndKeepsTheText) {
  BankEntry entry;
  entry.supplementary_details = "NL91ABNA0417164300";
  entry.customer_reference = "1234567890123456";
  parse_mt86_structured(entry, "/REMI/USTD//betaling/\n");
  ASSERT_EQ(entry.details.size(), 1u);
  EXPECT_EQ(entry.details[0].counterparty.iban, "NL91ABNA0417164300");
  EXPECT_EQ(entry.details[0].creditor_reference, (CreditorReference{"1234567890123456", "CUR"}));
  EXPECT_EQ(entry.additional_info, "/REMI/USTD//betaling/");

  BankEntry empty;
  parse_mt86_structured(empty, " \n ");
  EXPECT_TRUE(empty.details.empty());
  EXPECT_FALSE(empty.additional_info);
}

TEST(Field86Reading, LinesJoinAsTheBankWroteThem) {
  const std::string full(65, 'x');
  struct Case {
    std::string text, joined;
  };
  const Case cases[] = {
      // Lines the bank ended itself stay apart (ING).
      {" RC AFREKENING BETALINGSVERKEER\r\nBETREFT REKENING 4715589  \r\nING Bank N.V.",
       "RC AFREKENING BETALINGSVERKEER BETREFT REKENING 4715589 ING Bank N.V."},
      // A full line was cut where the width ran out: the next one runs on.
      {full + "\nyz", full + "yz"},
      {full + "\n yz", full + " yz"},
      {std::string(64, 'x') + "\nyz", std::string(64, 'x') + " yz"},
      // A time cut at its colon.
      {"Betaald om 16\n:26:37 uur", "Betaald om 16:26:37 uur"},
      // The coded forms mark their parts themselves and wrap anywhere.
      {"166?00GUTSCHRIFT?20EREF+Gehalt Oktob\ner?21Firma", "166?00GUTSCHRIFT?20EREF+Gehalt Oktober?21Firma"},
      {"/CNTP/NL91ABNA0417164300/ABNANL2A/J JANSE\nN/AMSTERDAM/",
       "/CNTP/NL91ABNA0417164300/ABNANL2A/J JANSEN/AMSTERDAM/"},
      {"  \n  ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(join_description_lines(c.text), c.joined) << c.text;
}

TEST(Field86Reading, PaymentReferenceGluedIntoTheRemittance) {
  // Knab wraps field 86 at every word and the lines are glued back without blanks.
  const std::string knab =
      "/TRTP/SEPA\nOVERBOEKING/BBAN/90000014/BIC/KNABNL2HXXX/NAME/KNAB\n/REMI/EERSTE\nOVERBOEKING,\n"
      "BETALINGSKENMERK:\n0050002417734462,\nREF\nERENTIENUMMAB0255499590,\n14-09-2016\n12:32";
  const struct {
    std::string text;
    std::optional<std::string> reference;
  } cases[] = {
      {knab, "0050002417734462"},
      {"/REMI/USTD//FACTUUR 12 BETALINGSKENM.: 1234 5678 9012 3456 DANK U", "1234567890123456"},
      {"/REMI/betalingskenmerk0050002417734462", "0050002417734462"},
      // A date glued to the number makes it another number.
      {"/REMI/BETALINGSKENMERK:005000241773446214-09-2016", std::nullopt},
      {"/REMI/BETALINGSKENMERK:005000241773446", std::nullopt},
      {"/REMI/BETALINGSKENMERK: 1234 5678 9012 3456 7890", std::nullopt},
      {"/REMI/BETALINGSKENMERK: 12345 678 9012 3456", std::nullopt},
      // Two different references: not certain which is this payment's.
      {"/REMI/BETALINGSKENMERK:1111222233334444,BETALINGSKENMERK:5555666677778888", std::nullopt},
      {"/REMI/KENMERK:0050002417734462", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto d = read(c.text);
    EXPECT_EQ(d.creditor_reference ? std::optional(d.creditor_reference->reference) : std::nullopt,
              c.reference)
        << c.text;
    EXPECT_FALSE(d.creditor_reference && d.creditor_reference->issuer) << c.text;
  }
  // A structured reference stays the one the bank gave.
  EXPECT_EQ(
      read("/REMI/USTD//BETALINGSKENMERK:0050002417734462/CDTRREF/3123456787031001/").creditor_reference,
      (CreditorReference{"3123456787031001", std::nullopt}));
}

TEST(Field86Labels, ValueRunsToTheNextLabel) {
  EXPECT_EQ(parse_mt86_labels("NAAM: A B KENMERK: K1", "NAAM:"), "A B");
  EXPECT_EQ(parse_mt86_labels("naam: x", "IBAN:"), std::nullopt);
  EXPECT_EQ(parse_mt86_labels("OMSCHRIJVING:   ", "OMSCHRIJVING:"), std::nullopt);
}

TEST(Field86Writing, RoundTripOfOneDetails) {
  // compose -> text -> cut -> read back gives the same fields.
  std::vector<TransactionDetails> samples;
  {
    TransactionDetails d;
    d.transaction_type = "SEPA OVERBOEKING";
    d.counterparty = {"J JANSEN", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", "AMSTERDAM"};
    d.remittance_lines = {"Factuur 12"};
    d.end_to_end_id = "E2E-1";
    d.payment_info_id = "PI-9";
    d.mandate_id = "MNDT-1";
    d.creditor_id = "NL98ZZZ999999990000";
    samples.push_back(d);
  }
  {
    TransactionDetails d;
    d.counterparty.account_other = "ACC-7";
    d.counterparty.name = "J JANSEN";
    d.creditor_reference = CreditorReference{"1234567890123456", "CUR"};
    d.purpose = "SALA";
    d.return_reason = "AC04";
    d.ultimate_creditor = "Ultimate C";
    d.ultimate_debtor = "Ultimate D";
    samples.push_back(d);
  }
  {
    TransactionDetails d;
    d.counterparty.town = "DELFT";
    d.remittance_lines = {std::string(100, 'x') + " : - end"};
    samples.push_back(d);
  }
  for (const auto& d : samples) {
    BankEntry entry;
    entry.details = {d};
    const auto lines = shorten_mt86(compose_mt86(entry, "EUR")).lines;
    std::string value;
    for (const auto& l : lines) value += (value.empty() ? "" : "\n") + l;
    EXPECT_EQ(read(value), d) << value;
  }
}

TEST(Field86Writing, ComposesTheSubFieldsInFixedOrder) {
  BankEntry entry;
  entry.bank_transaction_code = BankTransactionCode{"PMNT", "RCDT", "ESCT"};
  entry.additional_info = "Losse tekst";
  EXPECT_EQ(mt86_text(compose_mt86(entry, "EUR")), "/TRTP/SEPA OVERBOEKING//REMI/USTD//Losse tekst/");

  // A BIC that is not BIC-shaped is left out: a line break in it would start a new MT940 field.
  TransactionDetails d;
  d.counterparty.bic = "ABNANL2A\r\n:61:240101C1,NTRF";
  d.counterparty.name = "N/A & Zn";
  entry.details = {d};
  EXPECT_EQ(mt86_text(compose_mt86(entry, "EUR")),
            "/TRTP/SEPA OVERBOEKING//CNTP///N A + Zn///REMI/USTD//Losse tekst/");
}

TEST(Field86Writing, BatchListsEveryItem) {
  BankEntry entry;
  for (auto [name, amount] : {std::pair{"A", 100000}, {"B", 250000}, {"C", 300000}}) {
    TransactionDetails d;
    d.counterparty.name = name;
    d.amount = amount;
    entry.details.push_back(d);
  }
  entry.details[1].payment_info_id = "PI-2";
  const auto fields = compose_mt86(entry, "EUR");
  EXPECT_EQ(mt86_text(fields), "/PREF/PI-2//REMI/USTD//VERZAMELBOEKING 3 POSTEN: A 1,00, B 2,50, C 3,00/");
  EXPECT_EQ(mt86_text(compose_mt86(entry, "JPY")),
            "/PREF/PI-2//REMI/USTD//VERZAMELBOEKING 3 POSTEN: A 1, B 2,5, C 3/");
  // A part against the batch's direction counts negative; one that says the batch's own direction does not.
  entry.details[0].credit = false;
  entry.details[2].credit = true;
  EXPECT_EQ(mt86_text(compose_mt86(entry, "EUR")),
            "/PREF/PI-2//REMI/USTD//VERZAMELBOEKING 3 POSTEN: A 1,00, B 2,50, C -3,00/");
}

TEST(Field86Writing, CutAvoidsColonAndDashAtLineStart) {
  const std::string text = std::string(65, 'a') + ":" + std::string(10, 'b');
  const auto lines = cut_mt86_lines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 64u);
  EXPECT_EQ(lines[1], "a:" + std::string(10, 'b'));

  // Blanks before ":" or "-" count as well: a trimmed line "-" ends the message.
  EXPECT_EQ(cut_mt86_lines(std::string(65, 'a') + " -b"), (Lines{std::string(64, 'a'), "a -b"}));
  for (const std::string& bad :
       {std::string(300, ':'), std::string(70, '-') + ":20:FORGED", std::string(200, '-'),
        std::string(64, 'x') + " " + std::string(100, '-'), "x" + std::string(200, ' ') + "-"}) {
    const auto cut = cut_mt86_lines(bad);
    ASSERT_FALSE(cut.empty());
    std::size_t total = 0;
    for (std::size_t i = 0; i < cut.size(); ++i) {
      EXPECT_LE(cut[i].size(), 65u);
      EXPECT_FALSE(cut[i].empty());
      if (i > 0) {
        const auto first = cut[i].find_first_not_of(' ');
        EXPECT_TRUE(first == std::string::npos || (cut[i][first] != ':' && cut[i][first] != '-')) << cut[i];
      }
      total += cut[i].size();
    }
    EXPECT_EQ(total, bad.size());  // nothing is lost, at most a character changes
  }
  EXPECT_TRUE(cut_mt86_lines("").empty());
}

TEST(Field86Writing, ShortensRemittanceFirstAndCounts) {
  BankEntry entry;
  TransactionDetails d;
  d.end_to_end_id = "E2E-KEEP";
  d.counterparty = {"NAAM", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", std::nullopt};
  std::string long_text;
  while (long_text.size() < 500) long_text += "woord ";
  d.remittance_lines = {long_text};
  entry.details = {d};
  const auto out = shorten_mt86(compose_mt86(entry, "EUR"));
  EXPECT_TRUE(out.shortened);
  ASSERT_EQ(out.lines.size(), 6u);
  std::string joined;
  for (const auto& l : out.lines) joined += l;
  EXPECT_NE(joined.find("/EREF/E2E-KEEP/"), std::string::npos);
  EXPECT_NE(joined.find("/CNTP/NL91ABNA0417164300/ABNANL2A/NAAM//"), std::string::npos);
  EXPECT_NE(joined.find("/REMI/USTD//woord"), std::string::npos);

  // Without REMI to trim, whole optional codes go; EREF and CNTP stay.
  TransactionDetails many;
  many.end_to_end_id = std::string(60, 'E');
  many.ultimate_debtor = std::string(140, 'u');
  many.ultimate_creditor = std::string(140, 'c');
  many.transaction_type = std::string(100, 't');
  many.counterparty.name = "N";
  entry.details = {many};
  const auto dropped = shorten_mt86(compose_mt86(entry, "EUR"));
  EXPECT_TRUE(dropped.shortened);
  std::string all;
  for (const auto& l : dropped.lines) all += l;
  EXPECT_EQ(all.find("/ULTD/"), std::string::npos);
  EXPECT_NE(all.find("/EREF/"), std::string::npos);
  EXPECT_NE(all.find("/CNTP/"), std::string::npos);

  entry.details = {};
  entry.additional_info = "kort";
  EXPECT_FALSE(shorten_mt86(compose_mt86(entry, "EUR")).shortened);
}

}  // namespace
}  // namespace od::bookkeeping::bank
