#include "bookkeeping/bank/statement_reading.hpp"

#include <cstdio>

#include <pugixml.hpp>

#include "bookkeeping/bank/camt_reader.hpp"
#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "common/io_error.hpp"
#include "common/user_file.hpp"

namespace od::bookkeeping::bank {

namespace {

// Optional values are left out, so a large statement does not travel as a list of nulls.
void put(Json& j, const char* key, const OptionalText& v) {
  if (v) j[key] = *v;
}

void put(Json& j, const char* key, const std::optional<std::string>& v) {
  if (v) j[key] = *v;
}

Json balance_json(const StatementBalance& b) {
  return Json{{"currency", b.currency},
              {"amount", std::to_string(b.amount)},
              {"date", date_text(b.date)},
              {"intermediate", b.intermediate}};
}

void put(Json& j, const char* key, const std::optional<StatementBalance>& b) {
  if (b) j[key] = balance_json(*b);
}

Json details_json(const TransactionDetails& d) {
  Json j = Json::object();
  if (d.amount) j["amount"] = std::to_string(*d.amount);
  if (d.credit) j["credit"] = *d.credit;
  j["remittanceLines"] = d.remittance_lines;
  put(j, "endToEndId", d.end_to_end_id);
  put(j, "instructionId", d.instruction_id);
  put(j, "paymentInfoId", d.payment_info_id);
  put(j, "mandateId", d.mandate_id);
  put(j, "creditorId", d.creditor_id);
  Json cp = Json::object();
  put(cp, "name", d.counterparty.name);
  put(cp, "iban", d.counterparty.iban);
  put(cp, "accountOther", d.counterparty.account_other);
  put(cp, "bic", d.counterparty.bic);
  put(cp, "town", d.counterparty.town);
  j["counterparty"] = std::move(cp);
  put(j, "ultimateDebtor", d.ultimate_debtor);
  put(j, "ultimateCreditor", d.ultimate_creditor);
  if (d.creditor_reference) {
    Json ref{{"reference", d.creditor_reference->reference}};
    put(ref, "issuer", d.creditor_reference->issuer);
    j["creditorReference"] = std::move(ref);
  }
  put(j, "purpose", d.purpose);
  put(j, "returnReason", d.return_reason);
  put(j, "transactionType", d.transaction_type);
  return j;
}

Json entry_json(const BankEntry& e) {
  Json j{{"currency", e.currency}, {"amount", std::to_string(e.amount)},
         {"credit", e.credit},     {"reversal", e.reversal},
         {"pending", e.pending},   {"valueDate", date_text(e.value_date)}};
  if (e.amount_unsure) j["amountUnsure"] = true;
  if (e.booking_date) j["bookingDate"] = date_text(*e.booking_date);
  put(j, "bankReference", e.bank_reference);
  put(j, "customerReference", e.customer_reference);
  put(j, "typeCode", e.type_code);
  if (e.bank_transaction_code) {
    const auto& c = *e.bank_transaction_code;
    j["bankTransactionCode"] = Json{{"domain", c.domain}, {"family", c.family}, {"subfamily", c.subfamily}};
  }
  if (e.proprietary_code) {
    Json code{{"code", e.proprietary_code->code}};
    put(code, "issuer", e.proprietary_code->issuer);
    j["proprietaryCode"] = std::move(code);
  }
  put(j, "supplementaryDetails", e.supplementary_details);
  put(j, "additionalInfo", e.additional_info);
  Json details = Json::array();
  for (const auto& d : e.details) details.push_back(details_json(d));
  j["details"] = std::move(details);
  return j;
}

// Cuts the head of a larger file after its last whole line, so no character is split.
std::string_view whole_lines(std::string_view bytes) {
  const auto lf = bytes.rfind('\n');
  return lf == std::string_view::npos ? bytes : bytes.substr(0, lf + 1);
}

// Of the head of an MT940 file, the statements before the last one begun: that one may be cut.
std::string_view whole_statements(std::string_view text) {
  const auto last = text.rfind("\n:20:");
  return last == std::string_view::npos ? text : text.substr(0, last + 1);
}

}  // namespace

std::string date_text(const BankDate& d) {
  char out[32];
  std::snprintf(out, sizeof out, "%s%04d-%02u-%02u", d.year < 0 ? "-" : "", d.year < 0 ? -d.year : d.year,
                d.month, d.day);
  return out;
}

Json statement_json(const BankStatement& s) {
  Json account{{"id", s.account.id}};
  put(account, "servicerBic", s.account.servicer_bic);
  put(account, "currency", s.account.currency);
  put(account, "owner", s.account.owner);
  Json j{{"reference", s.reference}, {"account", std::move(account)}};
  put(j, "relatedReference", s.related_reference);
  put(j, "statementNumber", s.statement_number);
  put(j, "opening", s.opening);
  put(j, "closing", s.closing);
  put(j, "closingAvailable", s.closing_available);
  Json forward = Json::array();
  for (const auto& b : s.forward_available) forward.push_back(balance_json(b));
  j["forwardAvailable"] = std::move(forward);
  put(j, "additionalInfo", s.additional_info);
  // The reader's own sum of the booked entries, which the balance check compares; null when it does not fit.
  const auto net = booked_net_movement(s);
  j["netMovement"] = net ? Json(std::to_string(*net)) : Json(nullptr);
  Json entries = Json::array();
  for (const auto& e : s.entries) entries.push_back(entry_json(e));
  j["entries"] = std::move(entries);
  return j;
}

Result<Json> read_statement_bytes(std::string_view bytes, std::uint64_t file_size) {
  const bool cut = file_size > bytes.size();
  std::string text = decode_statement_text(cut ? whole_lines(bytes) : bytes);
  const auto format = detect_bank_format(text);
  if (!format) return Json(nullptr);
  if (*format == BankFormat::mt942) return fail("Dit is een MT942-tussentijds rapport, geen dagafschrift");

  ConversionTally tally;
  Json statements = Json::array();
  if (*format == BankFormat::mt940) {
    const auto read = read_mt940_shown(
        cut ? whole_statements(text) : std::string_view(text),
        [&](BankStatement&& s) -> Result<void> {
          statements.push_back(statement_json(s));
          return ok();
        },
        tally);
    if (!read) return fail(read.error());
  } else {
    pugi::xml_document doc;
    auto read = read_camt053_document(text, tally, doc);
    if (!read) return fail(read.error());
    for (const auto& s : *read) statements.push_back(statement_json(s));
  }
  Json out{{"format", *format == BankFormat::mt940 ? "MT940" : "CAMT.053"},
           {"statements", std::move(statements)},
           {"warnings", conversion_warnings(tally)}};
  if (cut) out["truncated"] = Json{{"readBytes", bytes.size()}, {"fileBytes", file_size}};
  return out;
}

Result<Json> read_statement_file(const std::string& path) {
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(path, error));
  std::string bytes;
  if (auto error = file.read_prefix(kStatementReadLimit, bytes)) return fail(describe_io_error(path, error));
  return read_statement_bytes(bytes, file.size());
}

}  // namespace od::bookkeeping::bank
