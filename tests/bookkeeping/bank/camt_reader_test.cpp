#include "bookkeeping/bank/camt_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace od::bookkeeping::bank {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(OD_SOURCE_DIR) + "/tests/bookkeeping/bank/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

BankStatement read_stmt(const std::string& xml, ConversionTally& tally) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  pugi::xml_node stmt = doc.document_element();
  for (auto name : {"BkToCstmrStmt", "Stmt"}) stmt = child_element(stmt, name);
  EXPECT_TRUE(stmt);
  auto statements = read_camt_statement(stmt, tally);
  EXPECT_EQ(statements.size(), 1u);
  return statements.front();
}

std::string wrap(const std::string& stmt_body) {
  return "<Document><BkToCstmrStmt><Stmt>" + stmt_body + "</Stmt></BkToCstmrStmt></Document>";
}

std::string bal(const std::string& code, const std::string& amount, const std::string& extra = "") {
  return "<Bal><Tp><CdOrPrtry><Cd>" + code + "</Cd></CdOrPrtry></Tp><Amt" + extra + ">" + amount +
         "</Amt><Dt><Dt>2024-01-0" + (code == "OPBD" ? "1" : "2") + "</Dt></Dt></Bal>";
}

std::string page(std::string balance) {
  return balance.replace(balance.find("</Tp>"), 5, "<SubTp><Cd>INTM</Cd></SubTp></Tp>");
}

TEST(CamtReader, VersionsReadAlike) {
  ConversionTally t1, t2;
  const auto v02 = read_stmt(fixture("v02.xml"), t1);
  const auto v08 = read_stmt(fixture("v08.xml"), t2);
  EXPECT_EQ(v02, v08);

  EXPECT_EQ(v02.reference, "STMT-1");
  EXPECT_EQ(v02.statement_number, "12");
  EXPECT_EQ(v02.account, (BankAccount{"NL00BANK0123456789", "BANKNL2A", "EUR", "Bakkerij A & B"}));
  EXPECT_EQ(v02.opening, (StatementBalance{"EUR", 10000000, {2024, 3, 1}, false}));  // OPBD wins over PRCD
  EXPECT_EQ(v02.closing->amount, 8750000);
  ASSERT_EQ(v02.forward_available.size(), 1u);
  EXPECT_EQ(v02.forward_available[0].amount, -500000);
  ASSERT_EQ(v02.entries.size(), 1u);
  const auto& e = v02.entries[0];
  EXPECT_FALSE(e.credit);
  EXPECT_FALSE(e.pending);
  EXPECT_EQ(e.value_date, (BankDate{2024, 3, 1}));  // the time zone does not shift the day
  EXPECT_EQ(e.bank_reference, "BANKREF1");
  EXPECT_EQ(e.bank_transaction_code, (BankTransactionCode{"PMNT", "ICDT", "ESCT"}));
  EXPECT_EQ(e.proprietary_code, (ProprietaryCode{"N123", "BANK"}));
  EXPECT_EQ(e.additional_info, "Betaling");
  ASSERT_EQ(e.details.size(), 1u);
  const auto& d = e.details[0];
  EXPECT_EQ(d.amount, 1250000);
  EXPECT_EQ(d.counterparty,
            (Counterparty{"J Jansen", "NL91ABNA0417164300", std::nullopt, "ABNANL2A", "Delft"}));
  EXPECT_EQ(d.creditor_id, "NL98ZZZ");
  EXPECT_EQ(d.ultimate_debtor, "U D");
  EXPECT_EQ(d.purpose, "SALA");
  EXPECT_EQ(d.remittance_lines, std::vector<std::string>{"Factuur 12"});
  EXPECT_EQ(d.creditor_reference, (CreditorReference{"1234567890123456", "CUR"}));
}

TEST(CamtReader, Balances) {
  struct Case {
    std::string body;
    std::optional<Amount> opening, closing;
    std::string closing_currency;
    bool intermediate_opening = false, intermediate_closing = false;
  };
  const Case cases[] = {
      // A lone page balance could be either end: it stands for neither.
      {bal("ITBD", "1.00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      // Page balances, as MT940's 60M and 62M are written, stand in for the missing ends only.
      {bal("ITBD", "1.00", " Ccy=\"EUR\"") + bal("ITBD", "2.00", " Ccy=\"EUR\""), 100000, 200000, "EUR", true,
       true},
      {bal("OPBD", "1.00", " Ccy=\"EUR\"") + bal("ITBD", "2.00", " Ccy=\"EUR\""), 100000, 200000, "EUR",
       false, true},
      {bal("ITBD", "1.00", " Ccy=\"EUR\"") + bal("CLBD", "2.00", " Ccy=\"EUR\""), 100000, 200000, "EUR", true,
       false},
      {bal("OPBD", "1.00", " Ccy=\"EUR\"") + bal("ITBD", "5.00", " Ccy=\"EUR\"") +
           bal("CLBD", "2.00", " Ccy=\"EUR\""),
       100000, 200000, "EUR"},
      {bal("PRCD", "1.00", " Ccy=\"EUR\"") + bal("OPBD", "2.00", " Ccy=\"EUR\""), 200000, std::nullopt, ""},
      {bal("OPBD", "2.00", " Ccy=\"EUR\"") + bal("PRCD", "1.00", " Ccy=\"EUR\""), 200000, std::nullopt, ""},
      {bal("CLBD", "3.00", " Ccy=\"EUR\"") + bal("CLBD", "4.00", " Ccy=\"EUR\""), std::nullopt, 400000,
       "EUR"},
      {"<Acct><Ccy>USD</Ccy></Acct>" + bal("CLBD", "3.00"), std::nullopt, 300000, "USD"},
      {bal("OPBD", "1.00") + bal("CLBD", "3.00", " Ccy=\"GBP\""), 100000, 300000, "GBP"},
      // A page's balances coded as OPBD and CLBD with the sub-type INTM are as ITBD.
      {page(bal("OPBD", "1.00", " Ccy=\"EUR\"")) + page(bal("CLBD", "2.00", " Ccy=\"EUR\"")), 100000, 200000,
       "EUR", true, true},
      {bal("OPBD", "1.00", " Ccy=\"EUR\"") + page(bal("CLBD", "2.00", " Ccy=\"EUR\"")), 100000, 200000, "EUR",
       false, true},
      // Every way XML Schema writes a decimal reads as that number; what is no decimal reads as none.
      {bal("CLBD", "+200.50", " Ccy=\"EUR\""), std::nullopt, 20050000, "EUR"},
      {bal("CLBD", "007.10", " Ccy=\"EUR\""), std::nullopt, 710000, "EUR"},
      {bal("CLBD", "200.", " Ccy=\"EUR\""), std::nullopt, 20000000, "EUR"},
      {bal("CLBD", ".5", " Ccy=\"EUR\""), std::nullopt, 50000, "EUR"},
      {bal("CLBD", "+.5", " Ccy=\"EUR\""), std::nullopt, 50000, "EUR"},
      {bal("CLBD", "+", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", ".", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "++1.00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "+-1.00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "+ 1.00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "1.2.3", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "3,00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
      {bal("CLBD", "-3.00", " Ccy=\"EUR\""), std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    ConversionTally t;
    const auto s = read_stmt(wrap(c.body), t);
    EXPECT_EQ(s.opening ? std::optional(s.opening->amount) : std::nullopt, c.opening) << c.body;
    EXPECT_EQ(s.closing ? std::optional(s.closing->amount) : std::nullopt, c.closing) << c.body;
    if (s.closing) {
      EXPECT_EQ(s.closing->currency, c.closing_currency);
      EXPECT_EQ(s.closing->intermediate, c.intermediate_closing) << c.body;
    }
    if (s.opening) {
      EXPECT_EQ(s.opening->intermediate, c.intermediate_opening) << c.body;
    }
  }
  // Without Acct/Ccy: the currency of a booked balance, else of an entry, else of any balance; a balance
  // without one takes it.
  const std::string usd_entry = "<Ntry><Amt Ccy=\"USD\">1.00</Amt><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>";
  const std::pair<std::string, std::string> currencies[] = {
      {bal("OPBD", "1.00") + bal("CLBD", "3.00", " Ccy=\"CHF\""), "CHF"},
      {bal("CLAV", "1.00", " Ccy=\"JPY\"") + usd_entry + bal("CLBD", "3.00", " Ccy=\"CHF\""), "CHF"},
      {bal("CLAV", "1.00", " Ccy=\"JPY\"") + usd_entry + bal("CLBD", "3.00"), "USD"},
      {bal("CLAV", "1.00", " Ccy=\"JPY\""), "JPY"},
      {"", "EUR"},
  };
  for (const auto& [body, currency] : currencies) {
    ConversionTally t;
    const auto s = read_stmt(wrap(body), t);
    EXPECT_EQ(s.account.currency, currency) << body;
    for (const auto& b : {s.opening, s.closing})
      if (b) EXPECT_EQ(b->currency, currency) << body;
  }
}

TEST(CamtReader, Entries) {
  struct Case {
    std::string ntry;
    bool kept;
    bool pending;
    std::optional<BankDate> booking;
    BankDate value;
    bool reversal = false;
  };
  const std::string amt = "<Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd>";
  const Case cases[] = {
      {amt + "<Sts>PDNG</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>", true, true, std::nullopt, {2024, 1, 5}},
      // A proprietary status counts as the code would.
      {amt + "<Sts><Prtry>PDNG</Prtry></Sts><ValDt><Dt>2024-01-05</Dt></ValDt>",
       true,
       true,
       std::nullopt,
       {2024, 1, 5}},
      // The reversal mark is an XML boolean.
      {amt + "<RvslInd>1</RvslInd><Sts>BOOK</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>",
       true,
       false,
       std::nullopt,
       {2024, 1, 5},
       true},
      {amt + "<RvslInd>0</RvslInd><Sts>BOOK</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>",
       true,
       false,
       std::nullopt,
       {2024, 1, 5}},
      // Without a status (some banks leave it out) the statement's entry is booked.
      {amt + "<ValDt><Dt>2024-01-05</Dt></ValDt>", true, false, std::nullopt, {2024, 1, 5}},
      {amt + "<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2024-01-04</Dt></BookgDt>",
       true,
       false,
       BankDate{2024, 1, 4},
       {2024, 1, 4}},
      {amt + "<Sts>book</Sts><ValDt><Dt>2024-+1-05</Dt></ValDt>", true, true, std::nullopt, {2024, 1, 5}},
      {"<Amt>1.00</Amt><Sts>BOOK</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>", false, false, std::nullopt, {}},
      {"<Amt Ccy=\"EUR\">+1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><ValDt><Dt>2024-01-05</Dt></ValDt>",
       true,
       false,
       std::nullopt,
       {2024, 1, 5}},
      {"<Amt Ccy=\"EUR\">12,50</Amt><Sts>BOOK</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>",
       false,
       false,
       std::nullopt,
       {}},
      {amt + "<Sts>BOOK</Sts><ValDt><Dt>2024/01/05</Dt></ValDt>", false, false, std::nullopt, {}},
      // Without its direction, or with another word for it, the amount could be either way.
      {"<Amt Ccy=\"EUR\">1.00</Amt><Sts>BOOK</Sts><ValDt><Dt>2024-01-05</Dt></ValDt>",
       false,
       false,
       std::nullopt,
       {}},
      {"<Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CREDIT</CdtDbtInd><ValDt><Dt>2024-01-05</Dt></ValDt>",
       false,
       false,
       std::nullopt,
       {}},
  };
  for (const auto& c : cases) {
    ConversionTally t;
    const auto s = read_stmt(wrap("<Ntry>" + c.ntry + "</Ntry>"), t);
    ASSERT_EQ(s.entries.size(), c.kept ? 1u : 0u) << c.ntry;
    if (!c.kept) continue;
    EXPECT_EQ(s.entries[0].pending, c.pending) << c.ntry;
    EXPECT_EQ(s.entries[0].booking_date, c.booking) << c.ntry;
    EXPECT_EQ(s.entries[0].value_date, c.value) << c.ntry;
    EXPECT_EQ(s.entries[0].reversal, c.reversal) << c.ntry;
  }
  // An entry without any date is counted, and one without an amount or a direction it can read apart.
  ConversionTally t;
  read_stmt(wrap("<Ntry>" + amt + "</Ntry><Ntry><Amt>1</Amt></Ntry><Ntry>" + amt +
                 "<ValDt><Dt>x</Dt></ValDt></Ntry><Ntry><Amt Ccy=\"EUR\">1.00</Amt></Ntry>"),
            t);
  EXPECT_EQ(t.entries_without_date, 2u);
  EXPECT_EQ(t.entries_without_amount, 1u);
  EXPECT_EQ(t.entries_without_direction, 1u);
}

TEST(CamtReader, ABalanceWithoutItsSignIsReadAsCreditAndCounted) {
  // As a Lithuanian bank's day statements write them: no CdtDbtInd. A zero balance has no sign to miss.
  const auto balance = [](const std::string& amount, const std::string& indicator) {
    return "<Bal><Tp><CdOrPrtry><Cd>CLBD</Cd></CdOrPrtry></Tp><Amt Ccy=\"EUR\">" + amount + "</Amt>" +
           indicator + "<Dt><Dt>2024-01-02</Dt></Dt></Bal>";
  };
  struct Case {
    std::string body;
    Amount closing;
    std::uint64_t without_sign;
  };
  const Case cases[] = {
      {balance("801.55", ""), 80155000, 1},
      {balance("801.55", "<CdtDbtInd>CR</CdtDbtInd>"), 80155000, 1},
      {balance("801.55", "<CdtDbtInd>CRDT</CdtDbtInd>"), 80155000, 0},
      {balance("801.55", "<CdtDbtInd>DBIT</CdtDbtInd>"), -80155000, 0},
      {balance("0", ""), 0, 0},
  };
  for (const auto& c : cases) {
    ConversionTally t;
    const auto s = read_stmt(wrap(c.body), t);
    ASSERT_TRUE(s.closing) << c.body;
    EXPECT_EQ(s.closing->amount, c.closing) << c.body;
    EXPECT_EQ(t.balances_without_sign, c.without_sign) << c.body;
  }
}

TEST(CamtReader, EntriesWithoutADateTakeTheDayTheStatementCovers) {
  const std::string undated = "<Ntry><Amt Ccy=\"EUR\">1.00</Amt><CdtDbtInd>CRDT</CdtDbtInd></Ntry>";
  const auto period = [](const std::string& from, const std::string& to) {
    return "<FrToDt><FrDtTm>" + from + "T00:00:00</FrDtTm><ToDtTm>" + to + "T23:59:59</ToDtTm></FrToDt>";
  };
  struct Case {
    std::string body;
    std::optional<BankDate> day;
  };
  const Case cases[] = {
      // Opening and closing balance of one day; they may follow the entries.
      {undated + bal("CLBD", "2.00") + bal("ITBD", "1.00") + bal("ITBD", "1.50"), BankDate{2024, 1, 2}},
      {period("2024-03-08", "2024-03-08") + bal("OPBD", "1.00") + undated, BankDate{2024, 3, 8}},
      // A period of days, given or by the balances, leaves the day unknown.
      {period("2024-03-07", "2024-03-08") + undated, std::nullopt},
      {bal("OPBD", "1.00") + bal("CLBD", "2.00") + undated, std::nullopt},
      {undated, std::nullopt},
  };
  for (const auto& c : cases) {
    ConversionTally t;
    const auto s = read_stmt(wrap(c.body), t);
    if (!c.day) {
      EXPECT_TRUE(s.entries.empty()) << c.body;
      EXPECT_EQ(t.entries_without_date, 1u) << c.body;
      continue;
    }
    ASSERT_EQ(s.entries.size(), 1u) << c.body;
    EXPECT_EQ(s.entries[0].value_date, *c.day) << c.body;
    EXPECT_EQ(s.entries[0].booking_date, c.day) << c.body;
    EXPECT_EQ(t.entries_dated_by_statement, 1u) << c.body;
    EXPECT_EQ(t.entries_without_date, 0u) << c.body;
  }
}

TEST(CamtReader, DetailAmountOnlyInTheEntrysCurrency) {
  struct Case {
    std::string amounts;
    std::optional<Amount> amount;
  };
  const Case cases[] = {
      {"<AmtDtls><TxAmt><Amt Ccy=\"EUR\">4.00</Amt></TxAmt></AmtDtls><Amt Ccy=\"EUR\">5.00</Amt>", 400000},
      // What the payer instructed in another currency is passed over for the amount in the entry's.
      {"<AmtDtls><TxAmt><Amt Ccy=\"USD\">4.00</Amt></TxAmt></AmtDtls><Amt Ccy=\"EUR\">5.00</Amt>", 500000},
      {"<Amt Ccy=\"SEK\">0</Amt>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<TxDtls>" + c.amounts + "</TxDtls>").c_str()));
    EXPECT_EQ(read_camt_tx_details(doc.first_child(), true, false, "EUR").amount, c.amount) << c.amounts;
  }
}

TEST(CamtReader, AccountInSeveralCurrencies) {
  const auto entry = [](const std::string& ccy, const std::string& ind) {
    return "<Ntry><Amt Ccy=\"" + ccy + "\">1.00</Amt><CdtDbtInd>" + ind +
           "</CdtDbtInd><ValDt><Dt>2024-01-02</Dt></ValDt></Ntry>";
  };
  const auto in = [](const std::string& ccy) { return " Ccy=\"" + ccy + "\""; };
  struct Part {
    std::string currency;
    std::optional<Amount> opening, closing;
    std::size_t entries;
  };
  struct Case {
    std::string body;
    std::vector<Part> parts;
  };
  const Case cases[] = {
      // Each currency's balances with its own entries, in the order their balances come.
      {bal("OPBD", "1.00", in("USD")) + bal("OPBD", "2.00", in("EUR")) + entry("EUR", "CRDT") +
           entry("USD", "DBIT") + entry("EUR", "DBIT") + bal("CLBD", "0.00", in("USD")) +
           bal("CLBD", "2.00", in("EUR")),
       {{"USD", 100000, 0, 1}, {"EUR", 200000, 200000, 2}}},
      // An entry in a currency without balances, and an available balance in one, stay with the account's.
      {"<Acct><Ccy>EUR</Ccy></Acct>" + bal("CLBD", "1.00", in("USD")) + bal("CLBD", "2.00", in("EUR")) +
           bal("CLAV", "9.00", in("GBP")) + entry("GBP", "CRDT"),
       {{"USD", std::nullopt, 100000, 0}, {"EUR", std::nullopt, 200000, 1}}},
      // Available balances alone make no currency of their own.
      {bal("CLBD", "2.00", in("EUR")) + bal("CLAV", "1.00", in("USD")) + entry("USD", "CRDT"),
       {{"EUR", std::nullopt, 200000, 1}}},
  };
  for (const auto& c : cases) {
    std::string xml = wrap(c.body);
    ConversionTally tally;
    pugi::xml_document doc;
    const auto statements = read_camt053_document(xml, tally, doc);
    ASSERT_TRUE(statements) << c.body;
    ASSERT_EQ(statements->size(), c.parts.size()) << c.body;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const auto& s = (*statements)[i];
      const auto& p = c.parts[i];
      EXPECT_EQ(s.account.currency, p.currency) << c.body;
      EXPECT_EQ(s.opening ? std::optional(s.opening->amount) : std::nullopt, p.opening) << c.body;
      EXPECT_EQ(s.closing ? std::optional(s.closing->amount) : std::nullopt, p.closing) << c.body;
      ASSERT_EQ(s.entries.size(), p.entries) << c.body;
      for (const auto& b : {s.opening, s.closing})
        if (b && c.parts.size() > 1) EXPECT_EQ(b->currency, p.currency) << c.body;
    }
  }
}

TEST(CamtReader, DetailReadsItsOwnDirection) {
  struct Case {
    std::string indicator;
    std::optional<bool> credit;
    std::string counterparty;
  };
  // In a debit batch: a part of its own direction names the creditor, a refund among them the debtor.
  const Case cases[] = {{"", std::nullopt, "Crediteur"},
                        {"<CdtDbtInd>DBIT</CdtDbtInd>", false, "Crediteur"},
                        {"<CdtDbtInd>CRDT</CdtDbtInd>", true, "Debiteur"},
                        {"<CdtDbtInd>crdt</CdtDbtInd>", std::nullopt, "Crediteur"}};
  for (const auto& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<TxDtls>" + c.indicator +
                                 "<RltdPties><Dbtr><Nm>Debiteur</Nm></Dbtr><Cdtr><Nm>Crediteur</Nm></Cdtr>"
                                 "</RltdPties></TxDtls>")
                                    .c_str()));
    const auto d = read_camt_tx_details(doc.first_child(), false, false, "EUR");
    EXPECT_EQ(d.credit, c.credit) << c.indicator;
    EXPECT_EQ(d.counterparty.name, c.counterparty) << c.indicator;
  }
}

TEST(CamtReader, CounterpartySideAndReferences) {
  const std::string parties =
      "<RltdPties><Dbtr><Nm>Debiteur</Nm></Dbtr><DbtrAcct><Id><Othr><Id>ACC-1</Id></Othr></Id></DbtrAcct>"
      "<Cdtr><Nm>Crediteur</Nm><Id><PrvtId><Othr><Id>CID</Id></Othr></PrvtId></Id></Cdtr>"
      "<CdtrAcct><Id><IBAN>NL91ABNA0417164300</IBAN></Id></CdtrAcct></RltdPties>";
  struct Case {
    bool credit, reversal;
    std::string name;
  };
  const Case cases[] = {{true, false, "Debiteur"},
                        {false, false, "Crediteur"},
                        {true, true, "Crediteur"},
                        {false, true, "Debiteur"}};
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
      ("<TxDtls><Refs><EndToEndId>NOTPROVIDED</EndToEndId></Refs>" + parties + "</TxDtls>").c_str()));
  for (const auto& c : cases) {
    const auto d = read_camt_tx_details(doc.first_child(), c.credit, c.reversal, "EUR");
    EXPECT_EQ(d.counterparty.name, c.name);
    EXPECT_EQ(d.creditor_id, "CID");
    EXPECT_FALSE(d.end_to_end_id);
  }
  EXPECT_EQ(read_camt_tx_details(doc.first_child(), true, false, "EUR").counterparty.account_other, "ACC-1");

  pugi::xml_document lower;
  ASSERT_TRUE(lower.load_string("<TxDtls><Refs><EndToEndId>notprovided</EndToEndId></Refs></TxDtls>"));
  EXPECT_EQ(read_camt_tx_details(lower.first_child(), true, false, "EUR").end_to_end_id, "notprovided");
}

}  // namespace
}  // namespace od::bookkeeping::bank
