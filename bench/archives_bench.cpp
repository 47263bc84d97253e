// Listing a ZIP of 100,000 entries (archive_entries in-process) against `unzip -Z1` (or `bsdtar -tf` when it
// is installed) on the same file, and extracting a large ZIP against `unzip -q`. Size of the large ZIP in
// MiB: OD_ARCHIVE_BENCH_MIB (default 1024). Counters "ratio" = ours / the tool's, from the same run.
// Extraction runs in interleaved pairs and reports the median ratio.
// Also: the memory archive_entries takes for a ZIP of 2,000,000 entries (in a child process, so nothing
// else counts), and extracting 200,000 entries that all lie at the top level, against `unzip -q`.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archives/archive_commands.hpp"
#include "archives/extract.hpp"
#include "bench_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

std::string work_dir() {
  static const std::string kDir = od::bench::temp_folder("od-archives-bench");
  return kDir;
}

std::string many_entries_zip() {
  static std::string path = [] {
    std::string p = work_dir() + "/many.zip";
    od::bench::many_entries_zip(p, 100'000);
    return p;
  }();
  return path;
}

std::string large_zip() {
  static std::string path = [] {
    const char* env = ::getenv("OD_ARCHIVE_BENCH_MIB");
    long mib = env ? std::atol(env) : 1024;
    std::string p = work_dir() + "/large.zip";
    // Compressible but not trivial data, in 64 MiB files.
    static std::vector<char> chunk(64u << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i)
      chunk[i] = static_cast<char>("0123456789abcdef"[(i * 2654435761u >> 7) & 15]);
    int err = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (long done = 0, i = 0; done < mib; done += 64, ++i) {
      std::string name = "deel-" + std::to_string(i) + ".bin";
      zip_file_add(z, name.c_str(), zip_source_buffer(z, chunk.data(), chunk.size(), 0), 0);
      zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
    }
    zip_close(z);
    return p;
  }();
  return path;
}

double seconds_of(const std::string& command) {
  auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void put(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A stored ZIP of `count` one-byte files named by `name`, written as it goes (the library would hold every
// entry in memory), with ZIP64 end records.
std::string flat_zip(const std::string& file, std::size_t count, std::string (*name)(std::size_t)) {
  std::string p = work_dir() + "/" + file;
  if (fs::exists(p)) return p;
  std::ofstream out(p, std::ios::binary);
  std::ofstream cd_out(p + ".cd", std::ios::binary);
  const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>("x"), 1));
  std::uint64_t offset = 0, cd_size = 0;
  std::string rec;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string n = name(i);
    rec = "PK\x03\x04";
    put(rec, 20, 2), put(rec, 0, 2), put(rec, 0, 2), put(rec, 0, 2), put(rec, 0x5870, 2), put(rec, crc, 4);
    put(rec, 1, 4), put(rec, 1, 4), put(rec, n.size(), 2), put(rec, 0, 2);
    rec += n + "x";
    out << rec;
    rec = "PK\x01\x02";
    put(rec, 0x031E, 2), put(rec, 20, 2), put(rec, 0, 2), put(rec, 0, 2), put(rec, 0, 2), put(rec, 0x5870, 2);
    put(rec, crc, 4), put(rec, 1, 4), put(rec, 1, 4), put(rec, n.size(), 2), put(rec, 0, 2), put(rec, 0, 2);
    put(rec, 0, 2), put(rec, 0, 2), put(rec, 0100644u << 16, 4), put(rec, offset, 4);
    rec += n;
    cd_out << rec;
    cd_size += rec.size();
    offset += 30 + n.size() + 1;
  }
  cd_out.close();
  out << std::ifstream(p + ".cd", std::ios::binary).rdbuf();
  fs::remove(p + ".cd");
  rec = "PK\x06\x06";
  put(rec, 44, 8), put(rec, 45, 2), put(rec, 45, 2), put(rec, 0, 4), put(rec, 0, 4), put(rec, count, 8);
  put(rec, count, 8), put(rec, cd_size, 8), put(rec, offset, 8);
  rec += "PK\x06\x07";
  put(rec, 0, 4), put(rec, offset + cd_size, 8), put(rec, 1, 4);
  rec += "PK\x05\x06";
  put(rec, 0, 4), put(rec, 0xFFFF, 2), put(rec, 0xFFFF, 2), put(rec, 0xFFFFFFFF, 4), put(rec, 0xFFFFFFFF, 4);
  put(rec, 0, 2);
  out << rec;
  return p;
}

std::string nested_name(std::size_t i) {
  return "map" + std::to_string(i % 1000) + "/stuk-" + std::to_string(i) + ".txt";
}
std::string top_name(std::size_t i) { return "bestand-" + std::to_string(i) + ".txt"; }

long rss_kib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Extracts zip into an empty folder with extract_archive_to and with `unzip -q`, in the same run, one pair
// per iteration, the order turning each time (so the disk's write-back of one run weighs on both alike);
// with want_items, the answer must name that many top-level items. "ratio" is the median of the pairs'
// ratios.
void extract_against_unzip(benchmark::State& state, const std::string& zip, std::size_t want_items) {
  std::vector<double> ours, tool, ratios;
  const std::string out = work_dir() + "/out";
  auto fresh = [&] {
    fs::remove_all(out);
    fs::create_directory(out);
  };
  auto run_ours = [&] {
    fresh();
    od::archives::ExtractOptions o;
    o.target = out;
    auto start = std::chrono::steady_clock::now();
    auto r = od::archives::extract_archive_to(zip, o, nullptr);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r) state.SkipWithError(r.error().c_str());
    else if (want_items && r->items.size() != want_items) state.SkipWithError("items");
    return took;
  };
  auto run_tool = [&] {
    fresh();
    return seconds_of("unzip -q -o '" + zip + "' -d '" + out + "'");
  };
  for (auto _ : state) {
    double a = 0, b = 0;
    if (ours.size() % 2 == 0) {
      a = run_ours();
      b = run_tool();
    } else {
      b = run_tool();
      a = run_ours();
    }
    ours.push_back(a);
    tool.push_back(b);
    ratios.push_back(b > 0 ? a / b : 0);
  }
  fs::remove_all(out);
  state.counters["ours_s"] = median(ours);
  state.counters["tool_s"] = median(tool);
  state.counters["ratio"] = median(ratios);
  state.SetLabel("vs unzip -q, median of " + std::to_string(ratios.size()) + " interleaved pairs");
}

void BM_ArchiveEntriesOf2MillionMemory(benchmark::State& state) {
  std::string p = flat_zip("two-million.zip", 2'000'000, nested_name);
  double growth_mib = 0, seconds = 0;
  for (auto _ : state) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) std::abort();
    pid_t child = ::fork();
    if (child == 0) {
      long before = rss_kib();
      auto start = std::chrono::steady_clock::now();
      auto r = od::archives::archive_entries(p, std::nullopt);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      rusage usage{};
      ::getrusage(RUSAGE_SELF, &usage);
      double result[2] = {r && (*r)["truncated"] == true ? (usage.ru_maxrss - before) / 1024.0 : -1, took};
      (void)!::write(pipe_fds[1], result, sizeof result);
      _exit(0);
    }
    double result[2] = {-1, 0};
    (void)!::read(pipe_fds[0], result, sizeof result);
    ::waitpid(child, nullptr, 0);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    if (result[0] < 0) state.SkipWithError("archive_entries failed");
    growth_mib = result[0];
    seconds = result[1];
  }
  state.counters["peak_growth_MiB"] = growth_mib;
  state.counters["seconds"] = seconds;
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(p)) / (1 << 20);
}
BENCHMARK(BM_ArchiveEntriesOf2MillionMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExtractFlat200k(benchmark::State& state) {
  extract_against_unzip(state, flat_zip("flat.zip", 200'000, top_name), 200'000);
}
BENCHMARK(BM_ExtractFlat200k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListZip100k(benchmark::State& state) {
  std::string p = many_entries_zip();
  double ours = 0;
  int runs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto r = od::archives::archive_entries(p, std::nullopt);
    benchmark::DoNotOptimize(r);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  bool bsdtar = std::system("command -v bsdtar >/dev/null") == 0;
  double tool = seconds_of((bsdtar ? "bsdtar -tf '" : "unzip -Z1 '") + p + "' >/dev/null");
  state.counters["tool_s"] = tool;
  state.counters["ratio"] = tool > 0 ? (ours / runs) / tool : 0;
  state.SetLabel(bsdtar ? "vs bsdtar -tf" : "vs unzip -Z1 (bsdtar not installed)");
}
BENCHMARK(BM_ListZip100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractLargeZip(benchmark::State& state) { extract_against_unzip(state, large_zip(), 0); }
BENCHMARK(BM_ExtractLargeZip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
