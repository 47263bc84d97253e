#include "documents/office/office_renderers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/fd.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "documents/office/child_process.hpp"
#include "platform/app_dirs.hpp"

namespace od::documents {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPasswordText =
    "Dit bestand is beveiligd met een wachtwoord; open het in Office en sla het zonder wachtwoord op";

// Kept for a build where Office exists: opens every job read-only with macros forced off and exports it.
constexpr std::string_view kOfficeScript = R"PS1(
$ErrorActionPreference = 'Stop'
[Console]::OutputEncoding = [System.Text.Encoding]::UTF8
$jobs = @($env:OD_JOBS -split "`n" | Where-Object { $_ -ne '' } | ForEach-Object { ,($_ -split "`t", 2) })
$word = $env:OD_KIND -eq 'word'
try {
  if ($word) { $app = New-Object -ComObject Word.Application } else { $app = New-Object -ComObject Excel.Application }
} catch { exit 10 }
$dummy = '-'
$none = [Type]::Missing
try {
  $app.Visible = $false
  $app.DisplayAlerts = 0
  $app.AutomationSecurity = 3
  if (-not $word) { $app.AskToUpdateLinks = $false }
  for ($i = 0; $i -lt $jobs.Count; $i++) {
    $source = $jobs[$i][0]
    $target = $jobs[$i][1]
    $doc = $null
    try {
      if ($word) {
        $doc = $app.Documents.Open($source, $false, $true, $false, $dummy)
        $doc.ExportAsFixedFormat($target, 17, $false, 0, 0, 1, 1, 0, $true, $true, 1, $true, $true, $false)
      } else {
        $doc = $app.Workbooks.Open($source, 0, $true, $none, $dummy, $none, $true, $none, $none, $false, $false, $none, $false)
        $doc.ExportAsFixedFormat(0, $target, 0, $true, $false, $none, $none, $false)
      }
      Write-Output ("OK`t" + $i)
    } catch {
      Write-Output ("ERR`t" + $i + "`t" + ($_.Exception.Message -replace "[`r`n`t]+", ' '))
    } finally {
      if ($null -ne $doc) {
        try { if ($word) { $doc.Close(0) } else { $doc.Close($false) } } catch {}
      }
    }
  }
} finally {
  try { $app.Quit() } catch {}
  [void][System.Runtime.InteropServices.Marshal]::ReleaseComObject($app)
  [GC]::Collect()
}
)PS1";

// Untrusted documents: no macros at all, and no remote content fetched while rendering.
constexpr std::string_view kProfileSettings = R"XCU(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
</oor:items>
)XCU";

std::string trim(std::string_view s) {
  const char* ws = " \t\r\n\v\f";
  std::size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return out;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::size_t> job_index(std::string_view field, std::size_t count) {
  std::string text = trim(field);
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value >= count) return std::nullopt;
  return std::size_t(value);
}

std::optional<std::string> soffice_program(const OfficeSetup& setup) {
  if (!setup.soffice.empty()) return find_program(setup.soffice);
  if (const char* env = std::getenv("OD_SOFFICE"); env && *env) return find_program(env);
  return find_program("soffice");
}

std::string temp_root(const OfficeSetup& setup) {
  return setup.temp_folder.empty() ? platform::temp_dir() : setup.temp_folder;
}

std::string stem_of(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// LibreOffice exits 0 even when it wrote nothing useful; only a file that starts like a PDF counts.
bool looks_like_pdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[5] = {};
  return in.read(head, 5) && std::string_view(head, 5) == "%PDF-";
}

// Copies into a staged file that takes its name only when whole: something that appeared at the target
// meanwhile is never overwritten; the copy then takes the next free name.
JobOutcome copy_to_target(const std::string& produced, const std::string& target) {
  auto save_error = [](const std::string& path, int err) {
    const std::string shown = display_path(path);
    return "Kan " + shown + " niet opslaan: " + describe_io_error(shown, err);
  };
  auto created = create_unique_file(target, 0666, save_error);
  if (!created) return fail(created.error());
  Fd in(::open(produced.c_str(), O_RDONLY | O_CLOEXEC));
  int error = in.valid() ? 0 : errno;
  char buffer[1 << 16];
  while (error == 0) {
    ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    error = created->write(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (error == 0) error = created->keep();
  // Never leave a half-written PDF behind: the file goes unless it was kept.
  if (error != 0) {
    created->discard();
    return fail(save_error(created->path(), error));
  }
  return created->path();
}

JobOutcome render_one(const std::string& program, const std::string& profile_arg, const std::string& work,
                      std::size_t position, const RenderJob& job, const OfficeSetup& setup) {
  std::string outdir = work + "/" + std::to_string(position);
  std::error_code ec;
  fs::create_directories(outdir, ec);
  if (ec) return fail(ec.message());
  auto child = spawn_child(
      {program,
       {profile_arg, "--headless", "--norestore", "--convert-to", "pdf", "--outdir", outdir, job.source},
       {}});
  if (!child) return fail("LibreOffice starten mislukt: " + child.error());
  RunOutcome run = run_with_timeout(*child, setup.libreoffice_per_job);
  if (run.timed_out) return fail("LibreOffice reageerde niet en is gestopt");
  std::string produced = outdir + "/" + stem_of(file_name_of(job.source)) + ".pdf";
  if (!exists(produced) || !looks_like_pdf(produced))
    return fail("LibreOffice kon dit bestand niet omzetten");
  return copy_to_target(produced, job.target);
}

}  // namespace

std::string base64_utf16le(std::string_view ascii) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  bytes.reserve(ascii.size() * 2);
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    std::uint32_t v =
        (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    std::uint32_t v = std::uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= std::uint8_t(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string encoded_office_script() { return base64_utf16le(kOfficeScript); }

std::string file_url(std::string_view absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolute_path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<JobOutcome> parse_office_output(std::string_view output, OfficeKind kind,
                                            const std::vector<RenderJob>& jobs) {
  std::string failed = std::string(office_display_name(kind)) + " kon dit bestand niet omzetten";
  std::vector<JobOutcome> outcomes(jobs.size(), JobOutcome(fail(failed)));
  while (!output.empty()) {
    std::size_t lf = output.find('\n');
    std::string_view line = output.substr(0, lf);
    output = lf == std::string_view::npos ? std::string_view() : output.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::size_t tab1 = line.find('\t');
    if (tab1 == std::string_view::npos) continue;
    std::string_view tag = line.substr(0, tab1);
    std::string_view rest = line.substr(tab1 + 1);
    std::size_t tab2 = rest.find('\t');
    std::string_view index_field = rest.substr(0, tab2);
    std::optional<std::string_view> message;
    if (tab2 != std::string_view::npos) message = rest.substr(tab2 + 1);

    auto index = job_index(index_field, jobs.size());
    if (!index) continue;
    if (tag == "OK") {
      if (exists(jobs[*index].target)) outcomes[*index] = jobs[*index].target;
    } else if (tag == "ERR") {
      std::string text = message ? trim(*message) : std::string();
      std::string lower = ascii_lower(text);
      if (lower.find("password") != std::string::npos || lower.find("wachtwoord") != std::string::npos) {
        outcomes[*index] = fail(std::string(kPasswordText));
      } else {
        outcomes[*index] = fail("Omzetten mislukt: " + text);
      }
    }
  }
  return outcomes;
}

RenderOutcomes convert_with_office(OfficeKind kind, const std::vector<RenderJob>& jobs,
                                   const OfficeSetup& setup) {
  if (setup.office_runner.empty() || jobs.empty()) return std::nullopt;
  auto program = find_program(setup.office_runner);
  if (!program) return std::nullopt;
  std::string list;
  for (const auto& job : jobs) {
    // A path with a TAB or line feed would split into other jobs; such a batch goes to LibreOffice,
    // which takes its paths as separate arguments.
    if (job.source.find_first_of("\t\n") != std::string::npos ||
        job.target.find_first_of("\t\n") != std::string::npos) {
      return std::nullopt;
    }
    list += job.source + "\t" + job.target + "\n";
  }
  auto child = spawn_child({*program,
                            {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-EncodedCommand",
                             encoded_office_script()},
                            {{"OD_KIND", std::string(office_script_name(kind))}, {"OD_JOBS", list}}});
  if (!child) return std::nullopt;
  RunOutcome run = run_with_timeout(*child, setup.office_base + setup.office_per_job * jobs.size());
  std::string name(office_display_name(kind));
  if (run.timed_out) {
    return std::vector<JobOutcome>(
        jobs.size(), JobOutcome(fail(name + " reageerde niet en is gestopt; probeer het bestand in " + name +
                                     " te openen")));
  }
  if (run.exit_code == 10) return std::nullopt;
  return parse_office_output(run.output, kind, jobs);
}

RenderOutcomes convert_with_libreoffice(const std::vector<RenderJob>& jobs, const OfficeSetup& setup) {
  auto program = soffice_program(setup);
  if (!program || jobs.empty()) return std::nullopt;

  // A private folder per call (mode 0700): no other user can read or swap the PDFs, and two calls at
  // the same time never share a profile or delete each other's output.
  std::string pattern = temp_root(setup) + "/orvalde-pdf-" + std::to_string(::getpid()) + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::string text = std::strerror(errno);
    return std::vector<JobOutcome>(jobs.size(), JobOutcome(fail(text)));
  }
  const std::string work = pattern;
  const std::string profile = work + "/profiel";
  std::error_code ec;
  fs::create_directories(profile + "/user", ec);
  if (!ec) {
    std::ofstream settings(profile + "/user/registrymodifications.xcu", std::ios::binary);
    settings << kProfileSettings;
  }
  const std::string profile_arg = "-env:UserInstallation=" + file_url(profile);

  std::vector<JobOutcome> outcomes;
  outcomes.reserve(jobs.size());
  for (std::size_t p = 0; p < jobs.size(); ++p) {
    outcomes.push_back(render_one(*program, profile_arg, work, p, jobs[p], setup));
  }
  fs::remove_all(work, ec);
  return outcomes;
}

}  // namespace od::documents
