// A statement file read for the interface's views by the same readers as the conversion: the statements as
// records, what the reading noted (the conversion's warnings), and each statement's booked movement, so the
// view shows and checks exactly what a conversion would write.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bookkeeping/bank/model.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

// Only the head of a larger file is read: a view of tens of thousands of lines is already a long list.
inline constexpr std::uint64_t kStatementReadLimit = 20u << 20;

// {format: "MT940" | "CAMT.053", statements: [...], warnings: [...], truncated?: {readBytes, fileBytes}}, or
// null when the file is no MT940 or CAMT.053 statement. Amounts travel as texts of integers in 1/100,000 of
// the currency unit, dates as YYYY-MM-DD. Of a file above the limit the statements read whole before the cut
// are given. Errors: the file-error text, and the readers' texts (parse_mt940, read_camt053_document),
// "Dit is een MT942-tussentijds rapport, geen dagafschrift".
Result<Json> read_statement_file(const std::string& path);

// The same for bytes in hand; `file_size` above their count says they are the head of a larger file.
Result<Json> read_statement_bytes(std::string_view bytes, std::uint64_t file_size);

Json statement_json(const BankStatement& statement);
std::string date_text(const BankDate& date);

}  // namespace od::bookkeeping::bank
