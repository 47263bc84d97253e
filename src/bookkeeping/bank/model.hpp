// The neutral bank statement model that both MT940 and CAMT.053 are read into and written from. The records
// of an entry keep their optional texts as OptionalText and their rare optional records as OptionalBox: there
// are many entries and most of their optional parts are absent.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/optional_box.hpp"
#include "bookkeeping/bank/optional_text.hpp"

namespace od::bookkeeping::bank {

// Money in units of 1/100,000 of the currency unit: no cent is ever lost to floating point.
using Amount = std::int64_t;
inline constexpr Amount kAmountScale = 100000;

struct BankDate {
  std::int32_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  auto operator<=>(const BankDate&) const = default;
};

struct StatementBalance {
  std::string currency;
  Amount amount = 0;  // negative for a debit balance
  BankDate date;
  bool intermediate = false;
  bool operator==(const StatementBalance&) const = default;
};

struct BankAccount {
  std::string id;
  std::optional<std::string> servicer_bic;
  std::optional<std::string> currency;
  std::optional<std::string> owner;
  bool operator==(const BankAccount&) const = default;
};

struct BankTransactionCode {
  std::string domain;
  std::string family;
  std::string subfamily;
  bool operator==(const BankTransactionCode&) const = default;
};

struct ProprietaryCode {
  std::string code;
  OptionalText issuer;
  bool operator==(const ProprietaryCode&) const = default;
};

struct Counterparty {
  OptionalText name;
  OptionalText iban;
  OptionalText account_other;
  OptionalText bic;
  OptionalText town;
  bool any() const { return name || iban || account_other || bic || town; }
  bool operator==(const Counterparty&) const = default;
};

struct CreditorReference {
  std::string reference;
  OptionalText issuer;
  bool operator==(const CreditorReference&) const = default;
};

struct TransactionDetails {
  std::optional<Amount> amount;  // magnitude
  // The part's own direction, where the format gives one (CAMT.053's TxDtls/CdtDbtInd); else the entry's.
  std::optional<bool> credit;
  std::vector<std::string> remittance_lines;
  OptionalText end_to_end_id;
  OptionalText instruction_id;
  OptionalText payment_info_id;
  OptionalText mandate_id;
  OptionalText creditor_id;
  Counterparty counterparty;
  OptionalText ultimate_debtor;
  OptionalText ultimate_creditor;
  OptionalBox<CreditorReference> creditor_reference;
  OptionalText purpose;
  OptionalText return_reason;
  OptionalText transaction_type;
  bool operator==(const TransactionDetails&) const = default;
};

struct BankEntry {
  std::string currency;
  std::vector<TransactionDetails> details;
  OptionalText bank_reference;
  OptionalText customer_reference;
  OptionalText type_code;
  OptionalBox<BankTransactionCode> bank_transaction_code;
  OptionalBox<ProprietaryCode> proprietary_code;
  OptionalText supplementary_details;
  OptionalText additional_info;
  std::optional<BankDate> booking_date;
  Amount amount = 0;  // magnitude; the direction is `credit`
  BankDate value_date;
  bool credit = false;
  bool reversal = false;
  bool pending = false;
  // MT940 writes every amount with its decimal comma; one without it may be meant otherwise (500 for 5,00),
  // and stays unsure unless the statement's balances confirm it.
  bool amount_unsure = false;
  bool operator==(const BankEntry&) const = default;
};

struct BankStatement {
  std::string reference;
  BankAccount account;
  std::vector<StatementBalance> forward_available;
  std::vector<BankEntry> entries;
  std::optional<std::string> related_reference;
  std::optional<std::string> statement_number;
  std::optional<StatementBalance> opening;
  std::optional<StatementBalance> closing;
  std::optional<StatementBalance> closing_available;
  std::optional<std::string> additional_info;
  bool operator==(const BankStatement&) const = default;
};

// What a conversion left out or changed; the driver turns it into warnings.
struct ConversionTally {
  std::vector<std::string> mismatching_statements;
  std::uint64_t pending_left_out = 0;
  std::uint64_t batch_entries = 0;
  std::uint64_t shortened_descriptions = 0;
  std::uint64_t dropped_bank_references = 0;
  std::uint64_t replaced_statement_references = 0;  // too long for MT940's field 20
  std::uint64_t left_out_account_details = 0;       // statements whose owner or bank BIC MT940 cannot hold
  std::uint64_t left_out_instruction_ids = 0;       // entries whose InstrId MT940 cannot hold
  std::uint64_t shortened_camt_texts = 0;           // references, names and accounts cut to CAMT.053's limits
  std::uint64_t entries_without_amount = 0;
  std::uint64_t entries_without_direction = 0;
  std::uint64_t entries_without_date = 0;
  std::uint64_t entries_dated_by_statement = 0;
  std::uint64_t balances_without_sign = 0;
  std::uint64_t unsure_amounts = 0;  // MT940 amounts without a decimal comma, not confirmed by the balances
  // MT940 input read tolerantly: value dates past the month's end, fields outside the standard, interim
  // reports between the statements.
  std::uint64_t value_dates_past_month_end = 0;
  std::uint64_t non_standard_fields = 0;
  std::vector<std::string> non_standard_tags;  // each tag once, as first met
  std::uint64_t interim_reports = 0;
  bool balance_computed = false;
  // MT940 statements without a begin or closing balance, left out while the others were read: each named and
  // why, in file order.
  std::vector<std::string> left_out_statements;
};

// Decimal text (no sign, no grouping, at most 5 decimals and 13 significant integer digits) to an amount.
std::optional<Amount> parse_decimal_amount(std::string_view text, char separator);

std::optional<BankDate> valid_date(std::int32_t year, std::uint32_t month, std::uint32_t day);

// Net movement of the booked entries (+credit, -debit); none when the sum does not fit in 64 bits.
std::optional<Amount> booked_net_movement(const BankStatement& statement);

// The sums of a statement's booked entries, which CAMT.053 writes before the entries.
struct EntryTotals {
  std::uint64_t credit_count = 0;
  std::uint64_t debit_count = 0;
  Amount credit_sum = 0;
  Amount debit_sum = 0;
  Amount net = 0;
  bool too_large = false;  // a sum does not fit in 64 bits
  std::uint64_t unsure_amounts = 0;
  void add(const BankEntry& entry);
  void add(const EntryTotals& more);
};

// Checked arithmetic for sums of amounts: a crafted file must not wrap a total.
std::optional<Amount> checked_add(Amount a, Amount b);
std::optional<Amount> checked_sub(Amount a, Amount b);

}  // namespace od::bookkeeping::bank
