#include "bookkeeping/bank/camt_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "bookkeeping/bank/text_rules.hpp"
#include "common/xml_escape.hpp"

namespace od::bookkeeping::bank {

namespace {

constexpr std::array<std::string_view, 57> kSwiftCodes = {
    "BNK", "BOE", "BRF", "CAR", "CAS", "CHG", "CHK", "CLR", "CMI", "CMN", "CMP", "CMS", "CMT", "CMZ", "COL",
    "COM", "CPN", "DCR", "DDT", "DIS", "DIV", "EQA", "EXT", "FEX", "INT", "LBX", "LDP", "MAR", "MAT", "MGT",
    "MSC", "NWI", "ODC", "OPT", "PCH", "POP", "PRN", "REC", "RED", "RIG", "RTI", "SAL", "SEC", "SLE", "STO",
    "STP", "SUB", "SWP", "TAX", "TCK", "TCM", "TRA", "TRF", "TRN", "UWC", "VDA", "WAR"};

// One bit per three-letter code: the lookup runs for every entry of a large file.
constexpr std::size_t code_index(std::string_view code) {
  return static_cast<std::size_t>(((code[0] - 'A') * 26 + (code[1] - 'A')) * 26 + (code[2] - 'A'));
}

constexpr auto kSwiftCodeBits = [] {
  std::array<std::uint64_t, (26 * 26 * 26 + 63) / 64> bits{};
  for (auto code : kSwiftCodes) bits[code_index(code) / 64] |= std::uint64_t{1} << (code_index(code) % 64);
  return bits;
}();

bool is_swift_code(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code)
    if (c < 'A' || c > 'Z') return false;
  const auto i = code_index(code);
  return (kSwiftCodeBits[i / 64] >> (i % 64)) & 1;
}

std::string iso_date(const BankDate& d) {
  if (d.year < 0 || d.year > 9999) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", d.year, d.month, d.day);
    return buf;
  }
  // Written for every entry and balance, so without the cost of a format string.
  std::string text = "0000-00-00";
  auto put = [&](std::size_t at, unsigned value, std::size_t digits) {
    for (std::size_t i = digits; i-- > 0; value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
  };
  put(0, static_cast<unsigned>(d.year), 4);
  put(5, d.month, 2);
  put(8, d.day, 2);
  return text;
}

bool is_control(char32_t cp) { return cp < 32 || (cp >= 127 && cp <= 159); }

std::string controls_to_space(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = next_code_point(text, pos);
    append_utf8(out, is_control(cp) ? U' ' : cp);
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::optional<BankTransactionCode> derived_code(const BankEntry& e, bool money_in) {
  std::optional<std::string_view> swift;
  if (e.type_code && !e.type_code->empty()) {
    const std::string_view rest = std::string_view(*e.type_code).substr(1);
    if (is_swift_code(rest)) swift = rest;
  }
  const std::string words =
      e.details.size() == 1 ? ascii_upper(e.details.front().transaction_type.value_or("")) : "";
  auto has = [&](std::string_view w) { return words.find(w) != std::string::npos; };
  const bool sepa = has("SEPA") || has("IDEAL");
  const BankTransactionCode transfer{"PMNT", money_in ? "RCDT" : "ICDT", sepa ? "ESCT" : "OTHR"};
  const BankTransactionCode debit{"PMNT", money_in ? "IDDT" : "RDDT",
                                  has("BEDRIJVEN") || has("B2B") ? "BBDD" : (sepa ? "ESDD" : "OTHR")};
  const std::string account_family = money_in ? "MCOP" : "MDOP";
  if (swift) {
    if (*swift == "TRF") return transfer;
    if (*swift == "DDT") return debit;
    if (*swift == "CHG") return BankTransactionCode{"ACMT", account_family, "CHRG"};
    if (*swift == "INT") return BankTransactionCode{"ACMT", account_family, "INTR"};
    return std::nullopt;
  }
  if (has("OVERBOEKING") || has("IDEAL")) return transfer;
  if (has("INCASSO")) return debit;
  return std::nullopt;
}

// Visible ASCII from end to end, short enough: what truncate_chars would give back unchanged.
bool is_plain_within(std::string_view text, std::size_t limit) {
  if (text.empty() || text.size() > limit || text.front() == ' ' || text.back() == ' ') return false;
  for (char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

void text_if(XmlWriter& w, std::string_view name, const OptionalText& value, std::size_t limit) {
  if (!value) return;
  if (is_plain_within(*value, limit)) w.text(name, *value);
  else if (auto v = w.fit(*value, limit)) w.text(name, *v);
}

void write_ultimate(XmlWriter& w, std::string_view element, const OptionalText& name) {
  if (!name) return;
  w.open(element);
  text_if(w, "Nm", name, 140);
  w.close(element);
}

void write_balance(XmlWriter& w, std::string_view code, const StatementBalance& b) {
  w.open("Bal");
  w.open("Tp");
  w.open("CdOrPrtry");
  w.text("Cd", code);
  w.close("CdOrPrtry");
  w.close("Tp");
  w.amount("Amt", b.amount, b.currency);
  w.text("CdtDbtInd", b.amount >= 0 ? "CRDT" : "DBIT");
  w.open("Dt");
  w.text("Dt", iso_date(b.date));
  w.close("Dt");
  w.close("Bal");
}

void write_details(XmlWriter& w, const BankEntry& e, const TransactionDetails& d, bool single, bool money_in,
                   std::string_view currency) {
  w.open("TxDtls");
  if (d.payment_info_id || d.instruction_id || d.end_to_end_id || d.mandate_id) {
    w.open("Refs");
    text_if(w, "PmtInfId", d.payment_info_id, 35);
    text_if(w, "InstrId", d.instruction_id, 35);
    text_if(w, "EndToEndId", d.end_to_end_id, 35);
    text_if(w, "MndtId", d.mandate_id, 35);
    w.close("Refs");
  }
  if (single || d.amount) {
    w.open("AmtDtls");
    w.open("TxAmt");
    w.amount("Amt", d.amount.value_or(e.amount), currency);
    w.close("TxAmt");
    w.close("AmtDtls");
  }
  const auto& cp = d.counterparty;
  if (cp.any() || d.creditor_id || d.ultimate_debtor || d.ultimate_creditor) {
    const auto& account = cp.iban ? cp.iban : cp.account_other;
    auto write_account = [&](std::string_view element) {
      if (!account) return;
      w.open(element);
      write_account_id(w, *account);
      w.close(element);
    };
    w.open("RltdPties");
    if (!money_in) {
      write_ultimate(w, "UltmtDbtr", d.ultimate_debtor);
      write_party(w, "Cdtr", cp.name, cp.town, d.creditor_id);
      write_account("CdtrAcct");
      write_ultimate(w, "UltmtCdtr", d.ultimate_creditor);
    } else {
      write_party(w, "Dbtr", cp.name, cp.town, std::nullopt);
      write_account("DbtrAcct");
      write_ultimate(w, "UltmtDbtr", d.ultimate_debtor);
      write_party(w, "Cdtr", std::nullopt, std::nullopt, d.creditor_id);
      write_ultimate(w, "UltmtCdtr", d.ultimate_creditor);
    }
    w.close("RltdPties");
  }
  if (cp.bic && is_bic_shaped(*cp.bic)) {
    const std::string_view agent = money_in ? "DbtrAgt" : "CdtrAgt";
    w.open("RltdAgts");
    w.open(agent);
    w.open("FinInstnId");
    w.text("BIC", *cp.bic);
    w.close("FinInstnId");
    w.close(agent);
    w.close("RltdAgts");
  }
  if (d.purpose)
    if (auto p = w.fit(*d.purpose, 4)) {
      w.open("Purp");
      w.text("Cd", *p);
      w.close("Purp");
    }
  const auto chunks = remittance_chunks(d.remittance_lines);
  if (!chunks.empty() || d.creditor_reference) {
    w.open("RmtInf");
    for (const auto& c : chunks) w.text("Ustrd", c);
    if (d.creditor_reference) {
      const auto& ref = *d.creditor_reference;
      w.open("Strd");
      w.open("CdtrRefInf");
      w.open("Tp");
      w.open("CdOrPrtry");
      w.text("Cd", "SCOR");
      w.close("CdOrPrtry");
      auto issuer = ref.issuer ? w.fit(*ref.issuer, 35) : std::nullopt;
      if (!issuer && ref.reference.starts_with("RF")) issuer = "ISO";
      if (issuer) w.text("Issr", *issuer);
      w.close("Tp");
      text_if(w, "Ref", ref.reference, 35);
      w.close("CdtrRefInf");
      w.close("Strd");
    }
    w.close("RmtInf");
  }
  if (d.return_reason)
    if (auto r = w.fit(*d.return_reason, 4)) {
      w.open("RtrInf");
      w.open("Rsn");
      w.text("Cd", *r);
      w.close("Rsn");
      w.close("RtrInf");
    }
  if (single) text_if(w, "AddtlTxInf", e.supplementary_details, 500);
  w.close("TxDtls");
}

}  // namespace

std::string_view XmlWriter::indent() const {
  static constexpr std::string_view kSpaces =
      "                                                                ";
  return kSpaces.substr(0, std::min(kSpaces.size(), static_cast<std::size_t>(depth_) * 2));
}

void XmlWriter::open(std::string_view name) {
  out_ += indent();
  out_ += '<';
  out_ += name;
  out_ += ">\n";
  ++depth_;
}

void XmlWriter::text(std::string_view name, std::string_view value) {
  out_ += indent();
  out_ += '<';
  out_ += name;
  out_ += '>';
  append_xml_escaped(out_, value);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlWriter::close(std::string_view name) {
  --depth_;
  out_ += indent();
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

void XmlWriter::amount(std::string_view name, Amount value, std::string_view currency) {
  out_ += indent();
  out_ += '<';
  out_ += name;
  out_ += " Ccy=\"";
  append_xml_escaped(out_, currency);
  out_ += "\">";
  out_ += format_amount(magnitude(value), currency_decimals(currency), '.');
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::optional<std::string> XmlWriter::fit(std::string_view text, std::size_t n) {
  if (is_plain_within(text, n)) return std::string(text);
  auto fitted = truncate_chars(text, n);
  // Blanks and control characters at the ends are no loss; anything past the limit is.
  if (fitted && count_code_points(trim_space(controls_to_space(text))) > n) ++shortened_;
  return fitted;
}

std::optional<std::string> truncate_chars(std::string_view text, std::size_t n) {
  if (is_plain_within(text, n)) return std::string(text);
  const std::string clean = controls_to_space(text);
  const std::string_view trimmed = trim_space(clean);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trim_space(trimmed.substr(0, code_point_offset(trimmed, n))));
}

std::vector<std::string> remittance_chunks(const std::vector<std::string>& lines) {
  std::vector<std::string> chunks;
  for (const auto& raw : lines) {
    const std::string_view line = trim_space(raw);
    if (line.empty()) continue;
    const std::string clean = controls_to_space(line);
    std::string_view rest = clean;
    while (!rest.empty()) {
      auto len = code_point_offset(rest, 140);
      // A line is cut at its last blank rather than inside a word ("1234567890098876" into "12345678900" and
      // "98876"): read back and joined by a blank, the words are as they were. One word longer than a line
      // is cut where the line ends.
      std::size_t skip = 0;
      if (len < rest.size() && rest[len] != ' ' && rest[len - 1] != ' ')
        if (const auto blank = rest.substr(0, len).rfind(' '); blank != std::string_view::npos && blank > 0)
          len = blank, skip = 1;
      const std::string_view piece = rest.substr(0, len);
      if (!trim_space(piece).empty()) chunks.emplace_back(piece);
      rest.remove_prefix(len + skip);
    }
  }
  return chunks;
}

void write_party(XmlWriter& w, std::string_view element, const OptionalText& name, const OptionalText& town,
                 const OptionalText& id) {
  const auto nm = name ? w.fit(*name, 140) : std::nullopt;
  const auto twn = town ? w.fit(*town, 35) : std::nullopt;
  const auto ident = id ? w.fit(*id, 35) : std::nullopt;
  if (!nm && !twn && !ident) return;
  w.open(element);
  if (nm) w.text("Nm", *nm);
  if (twn) {
    w.open("PstlAdr");
    w.text("TwnNm", *twn);
    w.close("PstlAdr");
  }
  if (ident) {
    w.open("Id");
    w.open("PrvtId");
    w.open("Othr");
    w.text("Id", *ident);
    w.open("SchmeNm");
    w.text("Prtry", "SEPA");
    w.close("SchmeNm");
    w.close("Othr");
    w.close("PrvtId");
    w.close("Id");
  }
  w.close(element);
}

void write_account_id(XmlWriter& w, std::string_view id) {
  w.open("Id");
  if (is_iban_shaped(id)) {
    w.text("IBAN", id);
  } else {
    w.open("Othr");
    w.text("Id", w.fit(id, 34).value_or(""));
    w.close("Othr");
  }
  w.close("Id");
}

void write_camt_entry(XmlWriter& w, const BankEntry& e, std::string_view currency) {
  const bool money_in = e.credit != e.reversal;
  w.open("Ntry");
  w.amount("Amt", e.amount, currency);
  w.text("CdtDbtInd", e.credit ? "CRDT" : "DBIT");
  if (e.reversal) w.text("RvslInd", "true");
  w.text("Sts", e.pending ? "PDNG" : "BOOK");
  w.open("BookgDt");
  w.text("Dt", iso_date(e.booking_date ? *e.booking_date : e.value_date));
  w.close("BookgDt");
  w.open("ValDt");
  w.text("Dt", iso_date(e.value_date));
  w.close("ValDt");
  text_if(w, "AcctSvcrRef", e.bank_reference, 35);

  w.open("BkTxCd");
  const auto domain =
      e.bank_transaction_code ? e.bank_transaction_code.to_optional() : derived_code(e, money_in);
  if (domain) {
    w.open("Domn");
    w.text("Cd", domain->domain);
    w.open("Fmly");
    w.text("Cd", domain->family);
    w.text("SubFmlyCd", domain->subfamily);
    w.close("Fmly");
    w.close("Domn");
  }
  if (e.type_code) {
    w.open("Prtry");
    text_if(w, "Cd", e.type_code, 35);
    const std::string_view code = *e.type_code;
    if (!code.empty() && (code[0] == 'F' || code[0] == 'N') && is_swift_code(code.substr(1)))
      w.text("Issr", "SWIFT");
    w.close("Prtry");
  } else if (e.proprietary_code) {
    w.open("Prtry");
    text_if(w, "Cd", e.proprietary_code->code, 35);
    text_if(w, "Issr", e.proprietary_code->issuer, 35);
    w.close("Prtry");
  }
  w.close("BkTxCd");

  // The working copy is made only when the customer reference changes it.
  std::vector<TransactionDetails> changed;
  const std::vector<TransactionDetails>* working = &e.details;
  if (e.details.size() == 1 && e.customer_reference) {
    const auto& d = e.details.front();
    if (!d.end_to_end_id || *d.end_to_end_id != *e.customer_reference) {
      changed = e.details;
      auto& c = changed.front();
      if (!c.end_to_end_id) c.end_to_end_id = e.customer_reference;
      else c.instruction_id = e.customer_reference;
      working = &changed;
    }
  } else if (e.details.empty() && (e.customer_reference || e.supplementary_details)) {
    changed.emplace_back().end_to_end_id = e.customer_reference;
    working = &changed;
  }
  const auto& details = *working;
  if (!details.empty()) {
    const bool single = details.size() == 1;
    w.open("NtryDtls");
    if (!single) {
      w.open("Btch");
      for (const auto& d : details)
        if (d.payment_info_id) {
          text_if(w, "PmtInfId", d.payment_info_id, 35);
          break;
        }
      w.text("NbOfTxs", std::to_string(details.size()));
      w.close("Btch");
    }
    for (const auto& d : details) write_details(w, e, d, single, money_in, currency);
    w.close("NtryDtls");
  }
  text_if(w, "AddtlNtryInf", e.additional_info, 500);
  w.close("Ntry");
}

Camt053Writer::Camt053Writer(std::string_view creation_time, std::string_view message_stamp,
                             std::unordered_map<std::string, std::size_t> reference_counts)
    : creation_time_(creation_time), reference_counts_(std::move(reference_counts)) {
  auto& out = w_.out();
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.053.001.02\">\n";
  w_.open("BkToCstmrStmt");
  w_.open("GrpHdr");
  text_if(w_, "MsgId", "OD" + std::string(message_stamp), 35);
  w_.text("CreDtTm", creation_time);
  w_.close("GrpHdr");
}

Result<void> Camt053Writer::statement(const BankStatement& s, ConversionTally& tally) {
  EntryTotals totals;
  for (const auto& e : s.entries) totals.add(e);
  auto head = statement_head(s, totals, tally);
  if (!head) return fail(head.error());
  for (const auto& e : s.entries) entry(e, *head);
  statement_end(s);
  return ok();
}

Result<std::string> Camt053Writer::statement_head(const BankStatement& s, const EntryTotals& totals,
                                                  ConversionTally& tally) {
  auto& w = w_;
  const auto too_large = [](const BankStatement& s) {
    return fail("De bedragen in afschrift " + s.reference + " zijn samen te groot om te verwerken");
  };
  if (s.account.id.empty()) return fail("Afschrift " + s.reference + " heeft geen rekeningnummer");
  if (!s.opening || !s.closing) return fail("Afschrift " + s.reference + " mist een begin- of eindsaldo");
  std::string currency = statement_currency(s);
  // Checked before anything of the statement is written, so a refused statement leaves no half element.
  if (totals.too_large) return too_large(s);
  const auto total = checked_add(totals.credit_sum, totals.debit_sum);
  const auto net_sum = checked_sub(totals.credit_sum, totals.debit_sum);
  if (!total || !net_sum) return too_large(s);
  const auto expected = checked_add(s.opening->amount, totals.net);
  if (!expected || *expected != s.closing->amount) tally.mismatching_statements.push_back(s.reference);
  w.open("Stmt");
  const auto found = reference_counts_.find(s.reference);
  const std::size_t same = found == reference_counts_.end() ? 1 : found->second;
  std::string id = s.reference;
  if (same >= 2 && s.statement_number && !s.statement_number->empty()) id += "-" + *s.statement_number;
  w.text("Id", w.fit(id, 35).value_or(iso_date(s.closing->date)));
  if (s.statement_number) {
    std::string digits;
    for (char c : std::string_view(*s.statement_number).substr(0, s.statement_number->find('/')))
      if (c >= '0' && c <= '9') digits.push_back(c);
    std::uint64_t number = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (!digits.empty() && ec == std::errc{}) w.text("ElctrncSeqNb", std::to_string(number));
  }
  w.text("CreDtTm", creation_time_);

  w.open("Acct");
  write_account_id(w, s.account.id);
  w.text("Ccy", currency);
  if (s.account.owner)
    if (auto owner = w.fit(*s.account.owner, 140)) {
      w.open("Ownr");
      w.text("Nm", *owner);
      w.close("Ownr");
    }
  if (s.account.servicer_bic && is_bic_shaped(*s.account.servicer_bic)) {
    w.open("Svcr");
    w.open("FinInstnId");
    w.text("BIC", *s.account.servicer_bic);
    w.close("FinInstnId");
    w.close("Svcr");
  }
  w.close("Acct");

  write_balance(w, s.opening->intermediate ? "ITBD" : "OPBD", *s.opening);
  write_balance(w, s.closing->intermediate ? "ITBD" : "CLBD", *s.closing);
  if (s.closing_available) write_balance(w, "CLAV", *s.closing_available);
  for (const auto& b : s.forward_available) write_balance(w, "FWAV", b);

  const unsigned decimals = currency_decimals(currency);
  w.open("TxsSummry");
  w.open("TtlNtries");
  w.text("NbOfNtries", std::to_string(totals.credit_count + totals.debit_count));
  w.text("Sum", format_amount(magnitude(*total), decimals, '.'));
  w.text("TtlNetNtryAmt", format_amount(magnitude(*net_sum), decimals, '.'));
  w.text("CdtDbtInd", *net_sum >= 0 ? "CRDT" : "DBIT");
  w.close("TtlNtries");
  w.open("TtlCdtNtries");
  w.text("NbOfNtries", std::to_string(totals.credit_count));
  w.text("Sum", format_amount(magnitude(totals.credit_sum), decimals, '.'));
  w.close("TtlCdtNtries");
  w.open("TtlDbtNtries");
  w.text("NbOfNtries", std::to_string(totals.debit_count));
  w.text("Sum", format_amount(magnitude(totals.debit_sum), decimals, '.'));
  w.close("TtlDbtNtries");
  w.close("TxsSummry");

  return currency;
}

void Camt053Writer::entry(const BankEntry& e, std::string_view currency) {
  if (!e.pending) write_camt_entry(w_, e, currency);
}

void Camt053Writer::statement_end(const BankStatement& s) {
  text_if(w_, "AddtlStmtInf", s.additional_info, 500);
  w_.close("Stmt");
}

std::string Camt053Writer::finish() {
  w_.close("BkToCstmrStmt");
  w_.out() += "</Document>\n";
  return std::move(w_.out());
}

Result<std::string> write_camt053(const std::vector<BankStatement>& statements,
                                  std::string_view creation_time, std::string_view message_stamp,
                                  ConversionTally& tally) {
  std::unordered_map<std::string, std::size_t> reference_count;
  std::size_t entries = 0;
  for (const auto& s : statements) {
    ++reference_count[s.reference];
    entries += s.entries.size();
  }
  Camt053Writer writer(creation_time, message_stamp, std::move(reference_count));
  writer.out().reserve(4096 + statements.size() * 2048 + entries * 2048);
  for (const auto& s : statements)
    if (auto written = writer.statement(s, tally); !written) return fail(written.error());
  tally.shortened_camt_texts += writer.shortened();
  return writer.finish();
}

}  // namespace od::bookkeeping::bank
