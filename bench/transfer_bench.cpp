// Copying a tree of mixed file sizes (1 GiB by default; OD_TRANSFER_BENCH_MIB sets it) with the transfer
// engine against `cp -r` on the same tree, turn by turn in one run. Counters: "ratio" = the median of the
// turns' ratios ours / cp's (one slow turn of either cannot decide it), "best_ratio" = the fastest run of
// each compared. The disk is synced between runs, untimed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_temp.hpp"
#include "explorer/transfer/transfer_engine.hpp"

namespace {

namespace fs = std::filesystem;

std::string work_dir() {
  static const std::string kDir = od::bench::temp_folder("od-transfer-bench");
  return kDir;
}

void write_file(const fs::path& path, std::size_t size) {
  static const std::string kBlock = [] {
    std::string b(1 << 20, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 2654435761u) >> 13);
    return b;
  }();
  std::ofstream out(path, std::ios::binary);
  for (std::size_t left = size; left > 0;) {
    std::size_t n = std::min(left, kBlock.size());
    out.write(kBlock.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

// Half the bytes in a few large files, a quarter in medium ones, the rest in many small documents, in a
// tree of folders like an administration's.
std::string source_tree() {
  static std::string root = [] {
    const char* env = std::getenv("OD_TRANSFER_BENCH_MIB");
    const std::size_t mib = env ? std::strtoul(env, nullptr, 10) : 1024;
    const std::size_t total = mib << 20;
    std::string r = work_dir() + "/Administratie";
    struct Kind {
      const char* folder;
      std::size_t size;
      std::size_t share;  // of the total, in eighths
    };
    const Kind kinds[] = {{"Archief", 128u << 20, 4},
                          {"Scans", 4u << 20, 2},
                          {"Facturen", 192u << 10, 1},
                          {"Bonnen", 16u << 10, 1}};
    for (const auto& k : kinds) {
      const std::size_t count = std::max<std::size_t>(1, total * k.share / 8 / k.size);
      for (std::size_t i = 0; i < count; ++i) {
        fs::path folder = fs::path(r) / k.folder / ("Map " + std::to_string(i / 100));
        fs::create_directories(folder);
        write_file(folder / ("bestand-" + std::to_string(i) + ".pdf"), k.size);
      }
    }
    ::sync();
    return r;
  }();
  return root;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopyTreeAgainstCp(benchmark::State& state) {
  const std::string source = source_tree();
  const std::string ours_dir = work_dir() + "/ours";
  const std::string cp_dir = work_dir() + "/cp";
  double ours = 0, tool = 0, best_ours = 1e9, best_tool = 1e9;
  std::vector<double> ratios;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(ours_dir);
    fs::remove_all(cp_dir);
    fs::create_directory(ours_dir);
    fs::create_directory(cp_dir);
    ::sync();
    state.ResumeTiming();

    auto start = std::chrono::steady_clock::now();
    auto out = od::explorer::perform_file_operation({source}, ours_dir, {}, false);
    const double mine = seconds_since(start);
    if (out.error) state.SkipWithError(out.error->c_str());

    state.PauseTiming();
    ::sync();
    start = std::chrono::steady_clock::now();
    if (std::system(("cp -r '" + source + "' '" + cp_dir + "/'").c_str()) != 0)
      state.SkipWithError("cp -r failed");
    const double theirs = seconds_since(start);
    state.ResumeTiming();

    ours += mine;
    tool += theirs;
    best_ours = std::min(best_ours, mine);
    best_tool = std::min(best_tool, theirs);
    if (theirs > 0) ratios.push_back(mine / theirs);
  }
  fs::remove_all(ours_dir);
  fs::remove_all(cp_dir);
  const double runs = static_cast<double>(state.iterations());
  std::sort(ratios.begin(), ratios.end());
  state.counters["ours_s"] = ours / runs;
  state.counters["cp_s"] = tool / runs;
  state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["best_ratio"] = best_tool > 0 ? best_ours / best_tool : 0;
  state.SetLabel("vs cp -r");
}
BENCHMARK(BM_CopyTreeAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
