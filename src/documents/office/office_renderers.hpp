// The two renderers of Word and Excel documents to PDF: Office through its automation script, and
// LibreOffice headless. Each answers "unavailable" or exactly one outcome per job, in job order.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "documents/office/office_kind.hpp"

namespace od::documents {

struct RenderJob {
  std::string source;
  std::string target;
};

// The target path on success, or the message.
using JobOutcome = Result<std::string>;
// nullopt: the renderer is not installed or cannot be started.
using RenderOutcomes = std::optional<std::vector<JobOutcome>>;

struct OfficeSetup {
  // The program that runs the Office automation script. There is no Office on this platform, so none
  // is configured and the Office renderer answers unavailable.
  std::string office_runner;
  // LibreOffice: this program when set, else $OD_SOFFICE, else soffice from PATH.
  std::string soffice;
  std::chrono::milliseconds office_base{std::chrono::seconds(60)};
  std::chrono::milliseconds office_per_job{std::chrono::seconds(60)};
  std::chrono::milliseconds libreoffice_per_job{std::chrono::seconds(120)};
  // Where the private work folders go; empty: the temporary folder.
  std::string temp_folder;
};

RenderOutcomes convert_with_office(OfficeKind kind, const std::vector<RenderJob>& jobs,
                                   const OfficeSetup& setup);
RenderOutcomes convert_with_libreoffice(const std::vector<RenderJob>& jobs, const OfficeSetup& setup);

// Reads the script's "OK\t{i}" / "ERR\t{i}\t{message}" lines into one outcome per job.
std::vector<JobOutcome> parse_office_output(std::string_view output, OfficeKind kind,
                                            const std::vector<RenderJob>& jobs);

// The script as PowerShell's -EncodedCommand wants it: Base64 of its UTF-16LE bytes.
std::string encoded_office_script();
std::string base64_utf16le(std::string_view ascii);

// The LibreOffice profile location for -env:UserInstallation: "file://" and the percent-encoded path.
std::string file_url(std::string_view absolute_path);

}  // namespace od::documents
