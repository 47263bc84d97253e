// Bank statement conversion: MT940 to CAMT.053 and back, with Dutch warnings for what changed.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

// An MT942 interim report is recognised only to say what it is: it holds no statement to convert.
enum class BankFormat { mt940, camt053, mt942 };

// Bytes to text: UTF-8 with BOM, UTF-16LE with BOM, plain UTF-8, else windows-1252; "@@" written for each
// line break becomes one.
std::string decode_statement_text(std::string_view bytes);
std::optional<BankFormat> detect_bank_format(std::string_view text);

struct ConversionStamps {
  std::string creation_time;  // YYYY-MM-DDTHH:MM:SSZ
  std::string message_stamp;  // YYYYMMDDHHMMSS
};
ConversionStamps conversion_stamps(std::chrono::system_clock::time_point now);

std::vector<std::string> conversion_warnings(const ConversionTally& tally);

struct ConvertedStatement {
  std::string text;
  std::vector<std::string> warnings;
};
Result<ConvertedStatement> convert_bank_statement(std::string_view bytes, bool to_camt,
                                                  std::string_view creation_time,
                                                  std::string_view message_stamp);

struct ConvertedFile {
  std::string created;
  std::vector<std::string> warnings;
};
Result<ConvertedFile> convert_bank_file(const std::string& path, bool to_camt);

}  // namespace od::bookkeeping::bank
