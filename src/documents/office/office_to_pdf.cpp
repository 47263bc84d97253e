#include "documents/office/office_to_pdf.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <set>

#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/user_file.hpp"

namespace od::documents {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string folder_part(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string stem_part(const std::string& path) {
  std::string name(file_name_of(path));
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string with_extension(const std::string& path, std::string_view extension) {
  std::size_t name_at = path.size() - file_name_of(path).size();
  std::size_t dot = path.rfind('.');
  std::string base = dot == std::string::npos || dot <= name_at ? path : path.substr(0, dot);
  return base + "." + std::string(extension);
}

std::vector<JobOutcome> office_to_pdf(const std::vector<std::string>& paths, const OfficeSetup& setup) {
  std::vector<std::optional<JobOutcome>> outcomes(paths.size());
  std::vector<OfficeKind> kinds;
  std::vector<std::string> targets(paths.size());
  std::set<std::string> reserved;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    kinds.push_back(office_kind(paths[i]));
    if (kinds[i] == OfficeKind::Other) {
      outcomes[i] = fail("Alleen Word- (.doc, .docx) en Excel-bestanden (.xls, .xlsx) kunnen naar PDF");
      continue;
    }
    // Office reads the file by name; a FIFO or device would hold it until the deadline.
    if (auto error = check_user_file(paths[i]); is_not_a_regular_file(error)) {
      outcomes[i] = fail(describe_io_error(display_path(paths[i]), error));
      continue;
    }
    // Every target is chosen before anything renders, so two sources of one stem never meet.
    const std::string first = unique_target_path(with_extension(paths[i], "pdf"));
    auto numbered = [&](int n) {
      return folder_part(first) + stem_part(first) + " (" + std::to_string(n) + ").pdf";
    };
    auto free = [&](const std::string& c) { return reserved.count(c) || exists(c) ? EEXIST : 0; };
    targets[i] = claim_free_name(first, free, numbered).path;
    reserved.insert(targets[i]);
  }

  for (OfficeKind pass : {OfficeKind::Word, OfficeKind::Excel}) {
    std::vector<std::size_t> members;
    std::vector<RenderJob> jobs;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (kinds[i] == pass && !outcomes[i]) {
        members.push_back(i);
        jobs.push_back({paths[i], targets[i]});
      }
    }
    if (jobs.empty()) continue;
    RenderOutcomes rendered = convert_with_office(pass, jobs, setup);
    if (!rendered) rendered = convert_with_libreoffice(jobs, setup);
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (rendered && j < rendered->size()) {
        outcomes[members[j]] = (*rendered)[j];
      } else if (!rendered) {
        outcomes[members[j]] = fail("Hiervoor is Microsoft " + std::string(office_display_name(pass)) +
                                    " of LibreOffice nodig; geen van beide is gevonden");
      }
    }
  }

  std::vector<JobOutcome> result;
  result.reserve(paths.size());
  for (auto& outcome : outcomes)
    result.push_back(outcome ? std::move(*outcome) : JobOutcome(fail("Omzetten mislukt")));
  return result;
}

}  // namespace od::documents
