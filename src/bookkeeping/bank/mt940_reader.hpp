// MT940 reader: tolerant of what banks put around the message, strict about balances and entry lines.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

Result<std::vector<BankStatement>> parse_mt940(std::string_view text);
std::optional<StatementBalance> parse_mt940_balance(std::string_view text, bool intermediate);
std::optional<BankDate> parse_yymmdd(std::string_view text);

}  // namespace od::bookkeeping::bank
