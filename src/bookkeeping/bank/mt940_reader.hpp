// MT940 reader: tolerant of what banks put around the message, strict about balances and entry lines.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

// A statement without its begin or closing balance (:60F:, :62F:) refuses the file, or is left out and named
// in tally.left_out_statements while the others are read. Even then the file is refused where the statement
// before it runs on into it (an intermediate closing balance), or where no other statement is left.
enum class Unbalanced { refuse, leave_out };

// Receives each complete statement in file order; an error stops the handing over.
using StatementReceiver = std::function<Result<void>(BankStatement&&)>;

// Reads statement by statement, so a large file never needs all its statements in memory at once. An error of
// the receiver is returned only when the rest of the file is sound: a fault in the file is reported first, as
// parse_mt940 reports it. What was read tolerantly (value dates past the month's end, fields outside the
// standard, MT942 interim reports left out) is counted in `tally` when one is given.
//
// Errors: "Ongeldig beginsaldo: :60F:…", "Ongeldig eindsaldo: :62F:…", "Ongeldige boekingsregel: :61:…",
// "Het saldo … in afschrift … noemt geen valuta, en het afschrift noemt er ook elders geen",
// "Dit is een MT942-tussentijds rapport, geen dagafschrift", "Geen MT940-afschrift gevonden (…)",
// "Afschrift … (nummer …) mist een beginsaldo (:60F:)", "… mist een eindsaldo (:62F:)", "… mist een begin- en
// eindsaldo (:60F: en :62F:)" (the number where the statement has one).
Result<void> read_mt940_statements(std::string_view text, const StatementReceiver& receive,
                                   ConversionTally* tally = nullptr);
// As read_mt940_statements, for showing the file: statements without a balance are left out.
Result<void> read_mt940_shown(std::string_view text, const StatementReceiver& receive,
                              ConversionTally& tally);

// A statement without its entries: their totals, and the parts of the text that hold them (one, or more for a
// statement continued under intermediate balances), which read_mt940_entries reads again.
struct StatementHead {
  BankStatement statement;
  EntryTotals totals;
  std::vector<std::string_view> parts;
};
using HeadReceiver = std::function<Result<void>(StatementHead&&)>;
using EntryReceiver = std::function<Result<void>(BankEntry&&)>;

// As read_mt940_statements, for a statement too large to hold: every entry is read, counted and left, so
// memory does not grow with the entries.
Result<void> read_mt940_heads(std::string_view text, const HeadReceiver& receive,
                              ConversionTally* tally = nullptr, Unbalanced unbalanced = Unbalanced::refuse);
// The entries of one part of a StatementHead, in order, one at a time.
Result<void> read_mt940_entries(std::string_view part, const EntryReceiver& receive);

// The references of the statements read_mt940_statements (read_mt940_shown with leave_out) hands over, in
// order, without reading their entries. When it fails, that reader fails as well (possibly with an earlier
// fault it does not look for).
Result<std::vector<std::string>> mt940_statement_references(std::string_view text,
                                                            Unbalanced unbalanced = Unbalanced::refuse);

// The whole file at once.
Result<std::vector<BankStatement>> parse_mt940(std::string_view text, ConversionTally* tally = nullptr);
// The currency is empty when the field names none.
std::optional<StatementBalance> parse_mt940_balance(std::string_view text, bool intermediate);
std::optional<BankDate> parse_yymmdd(std::string_view text);

}  // namespace od::bookkeeping::bank
