// Bank statements: reading and converting a generated 50 MB MT940 file and a 50 MB CAMT.053 file.
// Throughput is reported as bytes_per_second of the input. The MT940 file conversion is also set beside
// `aqbanking-cli import` of the same file: "speedup" is AqBanking's time over ours, measured in one run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "bench_temp.hpp"
#include "bookkeeping/bank/camt_reader.hpp"
#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/xml_memory.hpp"

// Builds two large statement texts once per process, the MT940 one in a loop and the CAMT.053 one
// by converting that, and times the bank readers and converters on them. The in-process benchmarks
// fetch their text first, then take a page-fault count, then enter the timing loop, so making the
// input weighs on neither figure. The comparison with AqBanking works differently: each side runs
// in a child process, and its time and peak memory come back in a Run. A failed step ends in
// SkipWithError instead of a figure.
extern char** environ;

namespace {

using namespace od::bookkeeping::bank;

constexpr std::size_t kTargetSize = 50u * 1000u * 1000u;

// Pads to two digits, as the date and cents fields need: 7 gives "07". The modulo keeps the result
// at two digits, so 123 would give "23".
std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// Dutch-bank style statements of 100 entries, with slash-coded field 86 descriptions.
const std::string& mt940_file() {
  // Built on the first call and kept until exit, so the reference handed out stays valid and later
  // benchmarks reuse the same text.
  static const std::string kText = [] {
    std::string out;
    out.reserve(kTargetSize + 4096);
    long long balance = 100000;
    // The size is tested only between statements, so the text ends on a complete statement,
    // somewhat past the target.
    for (int n = 0; out.size() < kTargetSize; ++n) {
      // Days stop at 28, so every date exists in February too. n = 27 gives 28 January, n = 28
      // gives 1 February, and n = 336 is back at 1 January.
      const int day = 1 + n % 28, month = 1 + n / 28 % 12;
      const std::string date = "24" + two(month) + two(day);
      // The modulo keeps the statement number in :28C: between 1 and 99999, the five digits the
      // field allows.
      out += ":20:STMT" + std::to_string(n) +
             "\r\n:25:NL91ABNA0417164300EUR\r\n:28C:" + std::to_string(n % 99999 + 1) + "/1\r\n:60F:C" +
             date + "EUR" + std::to_string(balance) + ",00\r\n";
      for (int i = 0; i < 100; ++i) {
        // Every third entry, starting with the first, is a debit. Credits outnumber debits about
        // two to one, so the balance grows from statement to statement and the fixed C (credit)
        // mark in :60F: and :62F: holds.
        const bool credit = i % 3 != 0;
        const int cents = 1234 + i * 17;
        balance += credit ? cents / 100 : -(cents / 100);
        // The amount has a decimal comma and no thousands separator: i = 1 gives 1251 cents, a
        // credit written as C12,51. The number after // is n * 100 + i, so no two entries in the
        // file share it.
        out += ":61:" + date + two(month) + two(day) + (credit ? "C" : "D") + std::to_string(cents / 100) +
               "," + two(cents % 100) + "NTRFE2E" + std::to_string(i) + "//B" + std::to_string(n * 100 + i) +
               "\r\n";
        out += ":86:/TRTP/SEPA OVERBOEKING/IBAN/NL91ABNA0417164300/BIC/ABNANL2A/NAME/Leverancier " +
               std::to_string(i) + " BV/REMI/Factuur 2024-" + std::to_string(n * 100 + i) +
               " betaling/EREF/E2E" + std::to_string(i) + "\r\n";
      }
      // The closing balance is the next statement's opening balance, because the variable carries
      // over. The line with a single dash ends the statement.
      out += ":62F:C" + date + "EUR" + std::to_string(balance) + ",00\r\n-\r\n";
    }
    return out;
  }();
  return kText;
}

const std::string& camt_file() {
  static const std::string kText = [] {
    ConversionTally tally;
    // The CAMT.053 input is the conversion of an MT940 file of the same size class.
    std::string mt940 = mt940_file();
    auto converted = convert_bank_statement(mt940, true, "2024-01-01T00:00:00Z", "20240101000000");
    // A conversion that fails leaves an empty text here, and the benchmarks that use it then run
    // on that.
    std::string xml = converted.ok() ? converted->text : std::string();
    if (xml.size() > kTargetSize) {
      // Cut after a whole statement and close the document.
      const auto cut = xml.rfind("    </Stmt>\n", kTargetSize);
      xml.resize(cut + 12);
      xml += "  </BkToCstmrStmt>\n</Document>\n";
    }
    return xml;
  }();
  return kText;
}

// Fresh memory is most of the cost of reading a large file, so the figures come with the page faults taken.
long minor_faults() {
  // The count runs from the start of the process, so it means something only as a difference
  // between two readings.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void count_faults(benchmark::State& state, long before) {
  // kAvgIterations divides the difference by the number of iterations, which makes the counter
  // faults per pass over the input.
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(minor_faults() - before), benchmark::Counter::kAvgIterations);
}

// As the conversion reads: statement by statement, each dropped once handed over.
void BM_ReadMt940(benchmark::State& state) {
  const auto& text = mt940_file();
  // Read after the text exists; the other way round, the first benchmark to run would also be
  // charged for the pages of the generated input.
  const long faults = minor_faults();
  for (auto _ : state) {
    std::size_t entries = 0;
    // Returning ok lets the reader go on to the next statement. The entry total gives the loop a
    // result that depends on every statement read.
    auto read = read_mt940_statements(text, [&](BankStatement&& s) {
      entries += s.entries.size();
      return od::ok();
    });
    if (!read) state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(entries);
  }
  count_faults(state, faults);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The whole file's statements in memory at once.
void BM_ReadMt940Whole(benchmark::State& state) {
  const auto& text = mt940_file();
  const long faults = minor_faults();
  for (auto _ : state) {
    auto statements = parse_mt940(text);
    if (!statements) state.SkipWithError(statements.error().c_str());
    // The statements are destroyed at the end of the loop body, so releasing them is part of the
    // measured time.
    benchmark::DoNotOptimize(statements);
  }
  count_faults(state, faults);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ConvertMt940ToCamt(benchmark::State& state) {
  const auto& text = mt940_file();
  const long faults = minor_faults();
  for (auto _ : state) {
    // The two time strings are fixed, so each iteration converts with identical arguments. The
    // flag true selects MT940 to CAMT.053, false the way back.
    auto out = convert_bank_statement(text, true, "2024-01-01T00:00:00Z", "20240101000000");
    if (!out) state.SkipWithError(out.error().c_str());
    else state.counters["output_mb"] = static_cast<double>(out->text.size()) / 1e6;
    benchmark::DoNotOptimize(out);
  }
  count_faults(state, faults);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// File to file, as the program converts: the source read from disk, the result written beside it.
void convert_file(benchmark::State& state, const std::string& content, const char* name, bool to_camt) {
  // The source is written before the fault count and the loop, so only the conversion's own file
  // traffic is measured. Each result is unlinked inside the loop, which keeps a next iteration
  // from meeting an earlier output and leaves the folder empty for the final rmdir.
  const std::string dir = od::bench::temp_folder("od-bank-bench");
  const std::string source = dir + "/" + name;
  {
    std::FILE* f = std::fopen(source.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  const long faults = minor_faults();
  for (auto _ : state) {
    auto out = convert_bank_file(source, to_camt);
    if (!out) state.SkipWithError(out.error().c_str());
    else ::unlink(out->created.c_str());
  }
  count_faults(state, faults);
  // Throughput counts the bytes of the source, not of the result, so both directions are expressed
  // in input read.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
  ::unlink(source.c_str());
  ::rmdir(dir.c_str());
}

void BM_ConvertMt940FileToCamt(benchmark::State& state) {
  convert_file(state, mt940_file(), "afschrift.sta", true);
}
void BM_ConvertCamtFileToMt940(benchmark::State& state) {
  convert_file(state, camt_file(), "afschrift.xml", false);
}

// The same file converted by us and imported by AqBanking, a general bank-statement library, in one run. Ours
// runs in a child process too, so both peaks of memory are measured alike: as what the process added to the
// memory it started with.
struct Run {
  // Stays -1 when a run could not start or failed; the caller treats zero or less as failure.
  double seconds = -1;
  double peak_mb = 0;
};

long resident_kb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  long pages = 0, resident = 0;
  if (f) {
    // The first two fields are total and resident size in pages; the first is read only to reach
    // the second. With pages of 4096 bytes, 500 resident pages give 2000 KiB. An unreadable file
    // gives 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Forks a child that converts the file and sends its Run as raw bytes through a pipe, which works
// because both ends are the same program. The parent closes its write end before reading, so a
// child that dies early gives end of file instead of a wait without end, and the short read
// becomes -1.
Run our_conversion(const std::string& source) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    // The child inherits the parent's memory, generated text included, so the starting size is
    // taken before the conversion and subtracted from the peak afterwards.
    const long start_kb = resident_kb();
    // The clock starts inside the child, which keeps the fork itself out of the time.
    const auto start = std::chrono::steady_clock::now();
    auto converted = convert_bank_file(source, true);
    Run run{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    run.peak_mb = static_cast<double>(usage.ru_maxrss - start_kb) / 1024;
    if (!converted) run.seconds = -1;
    else ::unlink(converted->created.c_str());
    (void)!::write(out[1], &run, sizeof run);
    // _exit skips the handlers registered with atexit. A normal exit would run the removal of
    // temporary folders in the child and delete the source the parent still needs for the import.
    _exit(0);
  }
  ::close(out[1]);
  Run run;
  if (::read(out[0], &run, sizeof run) != sizeof run) run.seconds = -1;
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return run;
}

Run aqbanking_import(const std::string& source, const std::string& folder) {
  // Configuration and import context both go into the benchmark's own folder.
  const std::string cfg = "--cfgdir=" + folder + "/aqbanking";
  const std::string context = folder + "/afschrift.ctx";
  const char* argv[] = {"aqbanking-cli",         cfg.c_str(), "import",       "--importer=swift",
                        "--profile=SWIFT-MT940", "-f",        source.c_str(), "-c",
                        context.c_str(),         nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both output streams go to /dev/null, so the tool's messages do not mix with the benchmark's
  // report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // Looks the program up in PATH and returns an error number directly, not through errno. The cast
  // is needed because the parameter type lacks const on the characters.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  // wait4 fills usage for this one child, so the peak is not mixed with that of the conversion
  // child that ran before it. The time spans from before the spawn to the end of the process.
  Run run{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024};
  // An end by signal and a nonzero exit code both count as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.seconds = -1;
  ::unlink(context.c_str());
  return run;
}

void BM_ConvertMt940FileVsAqBanking(benchmark::State& state) {
  if (std::system("command -v aqbanking-cli >/dev/null 2>&1") != 0)
    return state.SkipWithError("aqbanking-cli ontbreekt (Debian-pakket aqbanking-tools)");
  // AqBanking makes a folder in the home folder whatever folder it is given; one it made here is removed.
  const char* home = std::getenv("HOME");
  const std::string own = home ? std::string(home) + "/.aqbanking" : std::string();
  struct stat st {};
  // Without HOME this counts as already present, which skips the cleanup below; with an empty
  // prefix those paths would point at the root of the file system.
  const bool had_own = own.empty() || ::stat(own.c_str(), &st) == 0;
  const std::string dir = od::bench::temp_folder("od-bank-bench");
  const std::string source = dir + "/afschrift.sta";
  {
    const auto& content = mt940_file();
    std::FILE* f = std::fopen(source.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  // Only the last pair is kept, which suits the single iteration this benchmark is registered
  // with.
  Run ours, peer;
  for (auto _ : state) {
    ours = our_conversion(source);
    peer = aqbanking_import(source, dir);
  }
  if (ours.seconds <= 0) state.SkipWithError("conversie mislukt");
  else if (peer.seconds <= 0) state.SkipWithError("aqbanking-cli import mislukt");
  state.counters["ours_s"] = ours.seconds;
  state.counters["aqbanking_s"] = peer.seconds;
  // Above 1 means ours was faster: 6 s against 0.5 s gives 12.
  state.counters["speedup"] = ours.seconds > 0 ? peer.seconds / ours.seconds : 0;
  state.counters["ours_peak_mb"] = ours.peak_mb;
  state.counters["aqbanking_peak_mb"] = peer.peak_mb;
  state.SetLabel("vs aqbanking-cli import --importer=swift --profile=SWIFT-MT940");
  std::filesystem::remove_all(dir);
  if (!had_own) {
    // rmdir removes only empty folders, so anything that holds files stays. The subfolders go
    // first, since the parent has to be empty as well.
    for (const char* sub : {"/settings6", "/settings"}) ::rmdir((own + sub).c_str());
    ::rmdir(own.c_str());
  }
}

void BM_ReadCamt053(benchmark::State& state) {
  install_xml_memory();
  const auto& xml = camt_file();
  const long faults = minor_faults();
  for (auto _ : state) {
    // Parsing in place rewrites the buffer and leaves the document pointing into it, so each
    // iteration needs a new copy. It is declared before the document so that it is destroyed after
    // it. Making the copy is part of the measured time.
    std::string copy = xml;
    pugi::xml_document doc;
    // parse_default leaves the document type declaration out of the tree; the extra flag keeps it
    // in.
    if (!doc.load_buffer_inplace(copy.data(), copy.size(), pugi::parse_default | pugi::parse_doctype,
                                 pugi::encoding_utf8))
      state.SkipWithError("XML");
    ConversionTally tally;
    std::size_t entries = 0;
    // Other children of the message, such as its header, are passed over. One Stmt element can
    // yield several statements, hence the inner loop.
    for (auto stmt : child_element(doc.document_element(), "BkToCstmrStmt").children())
      if (local_name(stmt) == "Stmt")
        for (const auto& s : read_camt_statement(stmt, tally)) entries += s.entries.size();
    benchmark::DoNotOptimize(entries);
  }
  count_faults(state, faults);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

void BM_ConvertCamtToMt940(benchmark::State& state) {
  const auto& xml = camt_file();
  const long faults = minor_faults();
  for (auto _ : state) {
    auto out = convert_bank_statement(xml, false, "2024-01-01T00:00:00Z", "20240101000000");
    if (!out) state.SkipWithError(out.error().c_str());
    benchmark::DoNotOptimize(out);
  }
  count_faults(state, faults);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}

// MinTime repeats each benchmark until it has run for at least two seconds, so the number of
// iterations depends on the machine.
BENCHMARK(BM_ReadMt940)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReadMt940Whole)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertMt940ToCamt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertMt940FileToCamt)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertMt940FileVsAqBanking)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadCamt053)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertCamtToMt940)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ConvertCamtFileToMt940)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
