#include "bookkeeping/bank/camt_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "bookkeeping/bank/text_rules.hpp"
#include "bookkeeping/bank/xml_memory.hpp"

namespace od::bookkeeping::bank {

std::string_view local_name(const pugi::xml_node& node) {
  std::string_view name = node.name();
  if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name;
}

pugi::xml_node child_element(const pugi::xml_node& element, std::string_view name) {
  for (auto child = element.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && local_name(child) == name) return child;
  return {};
}

namespace {

// No field of an MT940 statement holds more than a few hundred characters (a description six lines of 65),
// so a longer text is cut here: a name of a hundred megabytes then costs nothing beyond the file itself.
constexpr std::size_t kMaxFieldBytes = 4096;

std::optional<std::string> element_text(const pugi::xml_node& element) {
  const auto first = element.first_child();
  if (!first || (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)) return std::nullopt;
  auto text = trim_space(first.value());
  if (text.size() > kMaxFieldBytes) {
    std::size_t cut = kMaxFieldBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = trim_space(text.substr(0, cut));
  }
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

pugi::xml_node follow(pugi::xml_node element, std::initializer_list<std::string_view> path) {
  for (auto name : path) {
    if (!element) return {};
    element = child_element(element, name);
  }
  return element;
}

std::optional<std::uint32_t> unsigned_two(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::uint32_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc{} || p != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> child_text(pugi::xml_node element, std::initializer_list<std::string_view> path) {
  element = follow(element, path);
  if (!element) return std::nullopt;
  return element_text(element);
}

namespace {

using Path = std::initializer_list<std::string_view>;

std::optional<std::string> child_text_or(const pugi::xml_node& element, Path first, Path second) {
  auto v = child_text(element, first);
  return v ? v : child_text(element, second);
}

}  // namespace

std::optional<std::string> amount_currency(const pugi::xml_node& element) {
  const auto attr = element.attribute("Ccy");
  if (!attr) return std::nullopt;
  return std::string(attr.value());
}

namespace {

// An amount as XML Schema writes a decimal: with a plus sign, without digits before the point (".5") or
// after it ("5."). No minus: a CAMT amount carries its direction apart.
std::optional<Amount> parse_camt_amount(std::string_view text) {
  text = trim_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == '.') {
    if (text.size() < 2 || !is_ascii_digits(text.substr(1, 1))) return std::nullopt;
    return parse_decimal_amount("0" + std::string(text), '.');
  }
  if (!is_ascii_digits(text.substr(0, 1))) return std::nullopt;
  return parse_decimal_amount(text, '.');
}

}  // namespace

std::optional<std::pair<Amount, std::string>> read_camt_amount(const pugi::xml_node& element) {
  const auto amt = child_element(element, "Amt");
  if (!amt) return std::nullopt;
  const auto text = element_text(amt);
  if (!text) return std::nullopt;
  const auto amount = parse_camt_amount(*text);
  const auto currency = amount_currency(amt);
  if (!amount || !currency) return std::nullopt;
  return std::pair{*amount, *currency};
}

namespace {

// The date of an ISO date or date-time text.
std::optional<BankDate> camt_date_text(const std::optional<std::string>& text) {
  if (!text || text->size() < 10 || (*text)[4] != '-' || (*text)[7] != '-') return std::nullopt;
  const std::string_view t = *text;
  std::string_view year_text = t.substr(0, 4);
  bool negative = false;
  if (year_text.front() == '+' || year_text.front() == '-') {
    negative = year_text.front() == '-';
    year_text.remove_prefix(1);
  }
  std::int32_t year = 0;
  auto [p, ec] = std::from_chars(year_text.data(), year_text.data() + year_text.size(), year);
  if (ec != std::errc{} || p != year_text.data() + year_text.size() || year_text.empty() ||
      !is_ascii_digits(year_text))
    return std::nullopt;
  const auto month = unsigned_two(t.substr(5, 2));
  const auto day = unsigned_two(t.substr(8, 2));
  if (!month || !day) return std::nullopt;
  return valid_date(negative ? -year : year, *month, *day);
}

// The day a statement covers, when it covers one day: its period's, else that of its opening and closing
// balances. An entry without a date of its own was booked on that day.
std::optional<BankDate> statement_day(const pugi::xml_node& stmt, const BankStatement& s) {
  if (const auto period = child_element(stmt, "FrToDt")) {
    const auto from = camt_date_text(child_text(period, {"FrDtTm"}));
    const auto to = camt_date_text(child_text(period, {"ToDtTm"}));
    return from && from == to ? from : std::nullopt;
  }
  if (s.opening && s.closing && s.opening->date == s.closing->date) return s.opening->date;
  return std::nullopt;
}

}  // namespace

std::optional<BankDate> read_camt_date(const pugi::xml_node& element, std::string_view name) {
  const auto holder = child_element(element, name);
  if (!holder) return std::nullopt;
  auto text = child_text(holder, {"Dt"});
  if (!text) text = child_text(holder, {"DtTm"});
  return camt_date_text(text);
}

TransactionDetails read_camt_tx_details(const pugi::xml_node& tx, bool credit, bool reversal,
                                        std::string_view currency) {
  TransactionDetails d;
  // A part of a batch may go the other way than the batch (a refund among payments) and says so itself.
  if (const auto ind = child_text(tx, {"CdtDbtInd"}); ind == "CRDT" || ind == "DBIT") {
    d.credit = ind == "CRDT";
    credit = *d.credit;
  }
  const bool creditor_side = credit == reversal;
  const std::string_view side = creditor_side ? "Cdtr" : "Dbtr";
  const std::string_view side_account = creditor_side ? "CdtrAcct" : "DbtrAcct";
  const std::string_view side_agent = creditor_side ? "CdtrAgt" : "DbtrAgt";

  for (auto rmt = child_element(tx, "RmtInf"); rmt && !d.creditor_reference; rmt = {}) {
    for (auto strd = rmt.first_child(); strd; strd = strd.next_sibling()) {
      if (strd.type() != pugi::node_element || local_name(strd) != "Strd") continue;
      if (auto ref = child_text(strd, {"CdtrRefInf", "Ref"})) {
        d.creditor_reference = CreditorReference{*ref, child_text(strd, {"CdtrRefInf", "Tp", "Issr"})};
        break;
      }
    }
  }
  d.end_to_end_id = child_text(tx, {"Refs", "EndToEndId"});
  if (d.end_to_end_id == "NOTPROVIDED") d.end_to_end_id.reset();
  d.instruction_id = child_text(tx, {"Refs", "InstrId"});
  d.payment_info_id = child_text(tx, {"Refs", "PmtInfId"});
  d.mandate_id = child_text(tx, {"Refs", "MndtId"});

  auto creditor = follow(tx, {"RltdPties", "Cdtr"});
  if (creditor) {
    if (auto pty = child_element(creditor, "Pty")) creditor = pty;
    d.creditor_id =
        child_text_or(creditor, Path{"Id", "PrvtId", "Othr", "Id"}, Path{"Id", "OrgId", "Othr", "Id"});
  }

  // Only an amount in the entry's currency is a part of the entry's amount; one in another currency (what
  // the payer instructed, a counter value) is not.
  for (const auto& holder : {follow(tx, {"AmtDtls", "TxAmt"}), tx}) {
    if (const auto a = read_camt_amount(holder); a && a->second == currency) {
      d.amount = a->first;
      break;
    }
  }

  const auto parties = child_element(tx, "RltdPties");
  auto& cp = d.counterparty;
  cp.iban = child_text(parties, {side_account, "Id", "IBAN"});
  cp.account_other = child_text(parties, {side_account, "Id", "Othr", "Id"});
  const auto agents = child_element(tx, "RltdAgts");
  cp.bic =
      child_text_or(agents, Path{side_agent, "FinInstnId", "BIC"}, Path{side_agent, "FinInstnId", "BICFI"});
  cp.name = child_text_or(parties, Path{side, "Nm"}, Path{side, "Pty", "Nm"});
  cp.town = child_text_or(parties, Path{side, "PstlAdr", "TwnNm"}, Path{side, "Pty", "PstlAdr", "TwnNm"});
  d.ultimate_debtor = child_text_or(parties, Path{"UltmtDbtr", "Nm"}, Path{"UltmtDbtr", "Pty", "Nm"});
  d.ultimate_creditor = child_text_or(parties, Path{"UltmtCdtr", "Nm"}, Path{"UltmtCdtr", "Pty", "Nm"});

  for (auto rmt = tx.first_child(); rmt; rmt = rmt.next_sibling()) {
    if (rmt.type() != pugi::node_element || local_name(rmt) != "RmtInf") continue;
    for (auto u = rmt.first_child(); u; u = u.next_sibling())
      if (u.type() == pugi::node_element && local_name(u) == "Ustrd")
        if (auto line = element_text(u)) d.remittance_lines.push_back(*line);
  }
  d.purpose = child_text(tx, {"Purp", "Cd"});
  d.return_reason = child_text(tx, {"RtrInf", "Rsn", "Cd"});
  return d;
}

std::optional<BankEntry> read_camt_entry(const pugi::xml_node& ntry, ConversionTally& tally,
                                         std::optional<BankDate> statement_day) {
  const auto amount = read_camt_amount(ntry);
  if (!amount) {
    ++tally.entries_without_amount;
    return std::nullopt;
  }
  // The direction is mandatory; without it (or with another word) the amount could be either way, and a
  // guess would read as certain in the sums.
  const auto direction = child_text(ntry, {"CdtDbtInd"});
  if (direction != "CRDT" && direction != "DBIT") {
    ++tally.entries_without_direction;
    return std::nullopt;
  }
  BankEntry e;
  e.amount = amount->first;
  e.currency = amount->second;
  e.credit = direction == "CRDT";
  // An XML boolean: "1" says the same as "true".
  const auto reversal = child_text(ntry, {"RvslInd"});
  e.reversal = reversal == "true" || reversal == "1";
  // Newer versions give the status as a code or, by some banks, as a proprietary code.
  auto status = child_text(ntry, {"Sts", "Cd"});
  if (!status) status = child_text(ntry, {"Sts", "Prtry"});
  if (!status) status = child_text(ntry, {"Sts"});
  // The status is mandatory, but some banks leave it out; a statement reports booked entries, so only an
  // entry marked otherwise is pending.
  e.pending = status && *status != "BOOK";
  e.booking_date = read_camt_date(ntry, "BookgDt");
  auto value_date = read_camt_date(ntry, "ValDt");
  if (!value_date) value_date = e.booking_date;
  if (!value_date && statement_day) {
    e.booking_date = value_date = statement_day;
    ++tally.entries_dated_by_statement;
  }
  if (!value_date) {
    ++tally.entries_without_date;
    return std::nullopt;
  }
  e.value_date = *value_date;

  const auto domain = follow(ntry, {"BkTxCd", "Domn"});
  auto dom = child_text(domain, {"Cd"});
  auto fam = child_text(domain, {"Fmly", "Cd"});
  auto sub = child_text(domain, {"Fmly", "SubFmlyCd"});
  if (domain && dom && fam && sub) e.bank_transaction_code = BankTransactionCode{*dom, *fam, *sub};
  const auto prtry = follow(ntry, {"BkTxCd", "Prtry"});
  if (auto code = child_text(prtry, {"Cd"}))
    e.proprietary_code = ProprietaryCode{*code, child_text(prtry, {"Issr"})};

  std::optional<std::string> first_bank_ref;
  std::optional<std::string> first_info;
  for (auto dtls = ntry.first_child(); dtls; dtls = dtls.next_sibling()) {
    if (dtls.type() != pugi::node_element || local_name(dtls) != "NtryDtls") continue;
    for (auto tx = dtls.first_child(); tx; tx = tx.next_sibling()) {
      if (tx.type() != pugi::node_element || local_name(tx) != "TxDtls") continue;
      e.details.push_back(read_camt_tx_details(tx, e.credit, e.reversal, e.currency));
      if (!first_bank_ref) first_bank_ref = child_text(tx, {"Refs", "AcctSvcrRef"});
      if (!first_info) first_info = child_text(tx, {"AddtlTxInf"});
    }
  }
  e.bank_reference = child_text(ntry, {"AcctSvcrRef"});
  if (!e.bank_reference) e.bank_reference = first_bank_ref;
  e.additional_info = child_text(ntry, {"AddtlNtryInf"});
  if (!e.additional_info) e.additional_info = first_info;
  return e;
}

namespace {

struct CodedBalance {
  std::string code;
  StatementBalance balance;
};

std::optional<std::string> balance_code(const pugi::xml_node& bal) {
  auto code = child_text(bal, {"Tp", "CdOrPrtry", "Cd"});
  return code ? code : child_text(bal, {"Tp", "CdOrPrtry", "Prtry"});
}

bool is_booked_balance(std::string_view code) {
  return code == "OPBD" || code == "PRCD" || code == "CLBD" || code == "ITBD";
}

// The statement's balances of the given kinds; of each kind the last one counts.
void assign_balances(BankStatement& s, const std::vector<CodedBalance>& balances) {
  std::optional<StatementBalance> opbd;
  std::optional<StatementBalance> prcd;
  // Intermediate balances of a statement page (ITBD), as MT940's 60M and 62M are written: the first stands in
  // for a missing opening balance, the last for a missing closing balance.
  std::vector<StatementBalance> intermediate;
  for (const auto& [code, b] : balances) {
    if (code == "OPBD") opbd = b;
    else if (code == "PRCD") prcd = b;
    else if (code == "CLBD") s.closing = b;
    else if (code == "CLAV") s.closing_available = b;
    else if (code == "FWAV") s.forward_available.push_back(b);
    else if (code == "ITBD") intermediate.push_back(b);
  }
  s.opening = opbd ? opbd : prcd;
  for (auto& b : intermediate) b.intermediate = true;
  if (!intermediate.empty()) {
    const bool two = intermediate.size() >= 2;
    if (!s.opening && (two || s.closing)) s.opening = intermediate.front();
    if (!s.closing && (two || s.opening)) s.closing = intermediate.back();
  }
}

}  // namespace

std::vector<BankStatement> read_camt_statement(const pugi::xml_node& stmt, ConversionTally& tally) {
  BankStatement s;
  const auto acct = child_element(stmt, "Acct");
  // Without the account's currency: that of a booked balance, else of an entry, else of any balance. An
  // available balance alone may be given in another currency than the money that moved.
  const auto first_currency = [&](std::string_view name, bool booked_only) -> std::optional<std::string> {
    for (auto el = stmt.first_child(); el; el = el.next_sibling()) {
      if (el.type() != pugi::node_element || local_name(el) != name) continue;
      if (const auto code = balance_code(el); booked_only && !(code && is_booked_balance(*code))) continue;
      if (auto c = amount_currency(child_element(el, "Amt"))) return c;
    }
    return std::nullopt;
  };
  auto currency = child_text(acct, {"Ccy"});
  if (!currency) currency = first_currency("Bal", true);
  if (!currency) currency = first_currency("Ntry", false);
  if (!currency) currency = first_currency("Bal", false);
  const std::string statement_currency = currency.value_or("EUR");
  s.account.currency = statement_currency;
  s.reference = child_text(stmt, {"Id"}).value_or("");
  if (acct) {
    auto id = child_text(acct, {"Id", "IBAN"});
    if (!id) id = child_text(acct, {"Id", "Othr", "Id"});
    s.account.id = id.value_or("");
    s.account.servicer_bic = child_text(acct, {"Svcr", "FinInstnId", "BIC"});
    if (!s.account.servicer_bic) s.account.servicer_bic = child_text(acct, {"Svcr", "FinInstnId", "BICFI"});
    s.account.owner = child_text(acct, {"Ownr", "Nm"});
    if (!s.account.owner) s.account.owner = child_text(acct, {"Ownr", "Pty", "Nm"});
  }
  s.statement_number = child_text(stmt, {"ElctrncSeqNb"});
  if (!s.statement_number) s.statement_number = child_text(stmt, {"LglSeqNb"});
  s.additional_info = child_text(stmt, {"AddtlStmtInf"});

  std::vector<CodedBalance> balances;
  // Entries are read after the balances, which may date them.
  std::vector<pugi::xml_node> entries;
  for (auto bal = stmt.first_child(); bal; bal = bal.next_sibling()) {
    if (bal.type() != pugi::node_element) continue;
    const auto name = local_name(bal);
    if (name == "Ntry") {
      entries.push_back(bal);
      continue;
    }
    if (name != "Bal") continue;
    auto code = balance_code(bal);
    if (!code) continue;
    const auto amt = child_element(bal, "Amt");
    const auto text = amt ? element_text(amt) : std::nullopt;
    const auto amount = text ? parse_camt_amount(*text) : std::nullopt;
    if (!amount) continue;
    StatementBalance b;
    b.currency = amount_currency(amt).value_or(statement_currency);
    b.amount = *amount;
    const auto date = read_camt_date(bal, "Dt");
    if (!date) continue;
    // The sign is mandatory; some banks leave it out. Such a balance is read as credit, as it almost always
    // is, but that is said: without entries to check it against it could as well be debit.
    if (const auto ind = child_text(bal, {"CdtDbtInd"}); ind == "DBIT") b.amount = -b.amount;
    else if (ind != "CRDT" && b.amount != 0) ++tally.balances_without_sign;
    b.date = *date;
    // A page's balance (sub-type INTM) is an intermediate one, as ITBD is, however it is coded.
    b.intermediate = child_text(bal, {"Tp", "SubTp", "Cd"}) == "INTM";
    balances.push_back({std::move(*code), std::move(b)});
  }

  // An account held in several currencies reports each currency's balances in one statement: each currency
  // becomes a statement of its own, with its own balances and the entries in that currency, so no balance
  // is checked against entries or balances in another currency.
  std::vector<std::string> currencies;
  for (const auto& b : balances)
    if (is_booked_balance(b.code) &&
        std::find(currencies.begin(), currencies.end(), b.balance.currency) == currencies.end())
      currencies.push_back(b.balance.currency);
  if (currencies.size() <= 1) {
    assign_balances(s, balances);
    const auto day = statement_day(stmt, s);
    for (const auto& ntry : entries)
      if (auto e = read_camt_entry(ntry, tally, day)) s.entries.push_back(std::move(*e));
    return {std::move(s)};
  }
  // What belongs to no currency of a booked balance stays with the account's currency, else the first.
  std::size_t home = 0;
  if (const auto it = std::find(currencies.begin(), currencies.end(), statement_currency);
      it != currencies.end())
    home = static_cast<std::size_t>(it - currencies.begin());
  const auto part_of = [&](std::string_view c) {
    const auto it = std::find(currencies.begin(), currencies.end(), c);
    return it == currencies.end() ? home : static_cast<std::size_t>(it - currencies.begin());
  };
  std::vector<std::vector<CodedBalance>> split(currencies.size());
  for (auto& b : balances) split[part_of(b.balance.currency)].push_back(std::move(b));
  std::vector<BankStatement> out(currencies.size(), s);
  std::vector<std::optional<BankDate>> days;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].account.currency = currencies[i];
    assign_balances(out[i], split[i]);
    days.push_back(statement_day(stmt, out[i]));
  }
  for (const auto& ntry : entries) {
    const auto c = amount_currency(child_element(ntry, "Amt"));
    const auto i = c ? part_of(*c) : home;
    if (auto e = read_camt_entry(ntry, tally, days[i])) out[i].entries.push_back(std::move(*e));
  }
  return out;
}

namespace {

// Iterative walk: a deeply nested document must not exhaust the stack.
bool has_descendant(const pugi::xml_node& root, std::string_view a, std::string_view b) {
  pugi::xml_node node = root.first_child();
  while (node && node != root) {
    if (node.type() == pugi::node_element) {
      const auto name = local_name(node);
      if (name == a || name == b) return true;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    if (node == root) break;
    node = node.next_sibling();
  }
  return false;
}

}  // namespace

Result<std::vector<BankStatement>> read_camt053_document(std::string& text, ConversionTally& tally,
                                                         pugi::xml_document& doc) {
  install_xml_memory();
  const auto parsed = doc.load_buffer_inplace(text.data(), text.size(),
                                              pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
  if (!parsed)
    return fail(std::string("Ongeldige XML: ") + parsed.description() + " (positie " +
                std::to_string(parsed.offset) + ")");
  for (auto node = doc.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_doctype)
      return fail("Ongeldige XML: een documenttypedeclaratie (DOCTYPE) is niet toegestaan");
  const auto root = doc.document_element();
  const auto statement = child_element(root, "BkToCstmrStmt");
  if (!statement) {
    const auto name = local_name(root);
    if (name == "BkToCstmrDbtCdtNtfctn" || name == "BkToCstmrAcctRpt" ||
        has_descendant(root, "BkToCstmrDbtCdtNtfctn", "BkToCstmrAcctRpt"))
      return fail("Dit is een CAMT.052- of CAMT.054-bestand, geen CAMT.053-afschrift");
    return fail("Geen CAMT.053-afschrift gevonden (BkToCstmrStmt ontbreekt)");
  }
  std::vector<BankStatement> statements;
  for (auto child = statement.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && local_name(child) == "Stmt")
      for (auto& s : read_camt_statement(child, tally)) statements.push_back(std::move(s));
  if (statements.empty()) return fail("Het CAMT.053-bestand bevat geen afschriften");
  return statements;
}

}  // namespace od::bookkeeping::bank
