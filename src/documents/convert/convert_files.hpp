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

// Fails as a whole only for a target outside "jpg", "pdf", "camt053" and "mt940" (compared exactly).
Result<std::vector<ConvertResult>> convert_files_task(const std::vector<std::string>& paths,
                                                      const std::string& target, const OfficeSetup& setup);

// The command's work: the search cache is cleared first, whatever the target.
Result<std::vector<ConvertResult>> convert_files(const std::vector<std::string>& paths,
                                                 const std::string& target, const OfficeSetup& setup,
                                                 const std::function<void()>& clear_cache = {});

}  // namespace od::documents
