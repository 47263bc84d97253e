#include "documents/convert/convert_files.hpp"

#include <span>

#include "common/conversion_files.hpp"
#include "common/paths.hpp"
#include "documents/imaging/image_to_jpeg.hpp"
#include "documents/office/office_to_pdf.hpp"

namespace od::documents {
namespace {

Result<ConvertOutcome> to_jpeg(const std::string& path) {
  auto input = open_input_file(path);
  if (!input) return fail(input.error());
  auto jpeg = file_to_jpeg(*input);
  if (!jpeg) return fail(jpeg.error());
  const auto& out = jpeg.value();
  auto created = write_beside_source(path, "jpg",
                                     std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
  if (!created) return fail(created.error());
  return ConvertOutcome{created.value(), {}};
}

}  // namespace

void to_json(Json& json, const ConvertResult& result) {
  json = Json::object();
  json["source"] = result.source;
  json["created"] = result.created ? Json(*result.created) : Json(nullptr);
  json["error"] = result.error ? Json(*result.error) : Json(nullptr);
  json["warnings"] = result.warnings;
}

// The source goes back as the page sent it: the native path in its text form.
ConvertResult convert_result(const std::string& source, const Result<ConvertOutcome>& outcome) {
  if (!outcome) return {display_path(source), std::nullopt, outcome.error(), {}};
  return {display_path(source), display_path(outcome->created), std::nullopt, outcome->warnings};
}

Result<std::vector<ConvertResult>> convert_files(const std::vector<std::string>& paths,
                                                 const std::string& target, const OfficeSetup& setup,
                                                 const BankConversion& bank) {
  std::vector<ConvertResult> results;
  results.reserve(paths.size());
  if (target == "jpg") {
    // One after another: a later file may take a numbered name because an earlier one took the plain name.
    for (const auto& path : paths) results.push_back(convert_result(path, to_jpeg(path)));
  } else if (target == "pdf") {
    auto outcomes = office_to_pdf(paths, setup);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const JobOutcome& o = outcomes[i];
      results.push_back(convert_result(paths[i], o ? Result<ConvertOutcome>(ConvertOutcome{o.value(), {}})
                                                   : Result<ConvertOutcome>(fail(o.error()))));
    }
  } else if (target == "camt053" || target == "mt940") {
    for (const auto& path : paths) results.push_back(convert_result(path, bank(path, target == "camt053")));
  } else {
    return fail("Onbekend doelformaat: " + target);
  }
  return results;
}

}  // namespace od::documents
