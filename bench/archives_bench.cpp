// Listing a ZIP of 100,000 entries (archive_entries in-process) against `unzip -Z1` (or `bsdtar -tf` when it
// is installed) on the same file, and extracting a large ZIP against `unzip -q`. Size of the large ZIP in
// MiB: OD_ARCHIVE_BENCH_MIB (default 1024). Counters "ratio" = ours / the tool's, from the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/archive_commands.hpp"
#include "archives/extract.hpp"
#include "bench_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

std::string work_dir() {
  static const std::string dir = od::bench::temp_folder("od-archives-bench");
  return dir;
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

void BM_ExtractLargeZip(benchmark::State& state) {
  std::string p = large_zip();
  double ours = 0, tool = 0;
  int runs = 0;
  for (auto _ : state) {
    std::string out = work_dir() + "/out";
    fs::remove_all(out);
    fs::create_directory(out);
    od::archives::ExtractOptions o;
    o.target = out;
    auto start = std::chrono::steady_clock::now();
    auto r = od::archives::extract_archive_to(p, o, nullptr);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!r) state.SkipWithError(r.error().c_str());
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directory(out);
    tool += seconds_of("unzip -q -o '" + p + "' -d '" + out + "'");
    fs::remove_all(out);
    state.ResumeTiming();
    ++runs;
  }
  state.counters["tool_s"] = tool / runs;
  state.counters["ratio"] = tool > 0 ? ours / tool : 0;
  state.SetLabel("vs unzip -q");
}
BENCHMARK(BM_ExtractLargeZip)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
