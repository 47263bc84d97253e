// The conversion command: a list of files into one target format, each result written beside its source,
// one record per input in input order.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "documents/office/office_renderers.hpp"

namespace od::documents {

struct ConvertResult {
  std::string source;                  // as received
  std::optional<std::string> created;  // display form
  std::optional<std::string> error;
  std::vector<std::string> warnings;
};

void to_json(Json& json, const ConvertResult& result);

struct ConvertOutcome {
  std::string created;
  std::vector<std::string> warnings;
};

ConvertResult convert_result(const std::string& source, const Result<ConvertOutcome>& outcome);

// Bank statements belong to the bookkeeping formats; the shell's wiring hands their conversion in.
// `to_camt` chooses CAMT.053 (else MT940); the error is the user's text.
using BankConversion = std::function<Result<ConvertOutcome>(const std::string& path, bool to_camt)>;

// Fails as a whole only for a target outside "jpg", "pdf", "camt053" and "mt940" (compared exactly).
Result<std::vector<ConvertResult>> convert_files(const std::vector<std::string>& paths,
                                                 const std::string& target, const OfficeSetup& setup,
                                                 const BankConversion& bank);

}  // namespace od::documents
