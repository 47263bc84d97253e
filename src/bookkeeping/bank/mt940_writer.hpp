// MT940 writer: statements to the tagged lines Dutch banks deliver (CRLF, no header blocks).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

Result<std::string> write_mt940(const std::vector<BankStatement>& statements, ConversionTally& tally);
std::string mt940_balance_line(std::string_view tag, const StatementBalance& balance);

}  // namespace od::bookkeeping::bank
