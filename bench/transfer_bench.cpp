// Copying a tree of mixed file sizes (1 GiB in about 12,000 files by default; OD_TRANSFER_BENCH_MIB sets
// it) with the transfer engine, progress reported as the command does, against `cp -r` on the same tree,
// turn by turn in one run. Ours is staged: its time includes syncing every byte to the disk before the copy
// gets its name; cp's does not (its file system is synced after it, untimed, and "cp_sync_s" is that sync).
// Counters: "ratio" = the median of the turns' ratios ours / cp's (one slow turn of either cannot decide
// it), "sync_ratio" the same against cp followed by its sync (what ours promises when it ends), "best_ratio"
// = the fastest run of each compared, "cpu_ratio" the median ratio of the processor time both spent (the
// kernel's writeback threads count for neither, but ours starts the write-back of its files in its own),
// which a machine busy with other work disturbs less. The two take turns at going first.
//
// The same runs twice: on the disk (the temporary folder, or OD_TRANSFER_BENCH_DIR) and on a tmpfs
// (/dev/shm, or OD_TRANSFER_BENCH_TMPFS), where a sync costs nothing, so the engine's own cost and the
// disk's are seen apart. Each label names the file system the tree and both copies were on.
// OD_TRANSFER_BENCH_WORKERS sets the copy threads.
//
// For a profiler: `transfer_bench --tree FOLDER [MIB]` makes the tree in FOLDER/Administratie, and
// `transfer_bench --copy SOURCE DESTINATION` copies once with the engine (bench/transfer_syscalls.sh counts
// the system calls of both this and `cp -r`).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_temp.hpp"
#include "explorer/transfer/transfer_engine.hpp"

namespace {

namespace fs = std::filesystem;

constexpr unsigned long kTmpfs = 0x01021994;

unsigned long file_system_of(const std::string& path) {
  struct statfs fs {};
  return ::statfs(path.c_str(), &fs) == 0 ? static_cast<unsigned long>(fs.f_type) : 0;
}

std::string file_system_name(const std::string& path) {
  switch (file_system_of(path)) {
    case 0xEF53:
      return "ext4";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case kTmpfs:
      return "tmpfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "fs 0x%lx", file_system_of(path));
      return hex;
    }
  }
}

std::size_t tree_mib() {
  const char* env = std::getenv("OD_TRANSFER_BENCH_MIB");
  return env ? std::strtoul(env, nullptr, 10) : 1024;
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
// tree of folders like an administration's: folder/Administratie.
std::string make_tree(const std::string& folder, std::size_t mib) {
  const std::size_t total = mib << 20;
  std::string r = folder + "/Administratie";
  struct Kind {
    const char* folder;
    std::size_t size;
    std::size_t share;  // of the total, in eighths
  };
  const Kind kinds[] = {{"Archief", 128u << 20, 4},
                        {"Scans", 4u << 20, 2},
                        {"Facturen", 128u << 10, 1},
                        {"Bonnen", 12u << 10, 1}};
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
}

double cpu_seconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folder the runs of one file system use: `env` or else `fallback`.
std::string place(const char* env, const std::string& fallback) {
  const char* set = std::getenv(env);
  return set && *set ? set : fallback;
}

// Syncs the file system that holds path.
void sync_file_system(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

void copy_tree_against_cp(benchmark::State& state, const std::string& parent) {
  const std::string work = od::bench::temp_folder("od-transfer-bench", parent);
  const std::string source = make_tree(work, tree_mib());
  const std::string ours_dir = work + "/ours";
  const std::string cp_dir = work + "/cp";
  const std::string file_system = file_system_name(work);
  double ours = 0, tool = 0, tool_sync = 0, best_ours = 1e9, best_tool = 1e9;
  od::explorer::EngineFaults settings;
  if (const char* w = std::getenv("OD_TRANSFER_BENCH_WORKERS"))
    settings.workers = std::strtoul(w, nullptr, 10);
  std::uint64_t reports = 0, last_done = 0, last_total = 1;
  // As the command's reporter: every call looks at the clock and sends at most one event per 100 ms.
  auto last_sent = std::chrono::steady_clock::now();
  od::explorer::ProgressFn progress = [&](std::uint64_t done, std::uint64_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (done < total && now - last_sent < std::chrono::milliseconds(100)) return;
    last_sent = now;
    ++reports;
    last_done = done;
    last_total = total;
  };
  std::vector<double> ratios, sync_ratios, cpu_ratios;
  double ours_cpu = 0, tool_cpu = 0;
  // Ours, timed with the processor time of all its threads.
  auto run_ours = [&](double& cpu) {
    const double c0 = cpu_seconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    auto out = od::explorer::perform_file_operation({source}, ours_dir, progress, false, settings);
    const double took = seconds_since(start);
    cpu = cpu_seconds(RUSAGE_SELF) - c0;
    if (out.error) state.SkipWithError(out.error->c_str());
    if (last_done != last_total) state.SkipWithError("progress did not reach the end");
    return took;
  };
  // cp, and then the sync that ours did inside its time, apart.
  auto run_cp = [&](double& cpu, double& synced) {
    const double c0 = cpu_seconds(RUSAGE_CHILDREN);
    auto start = std::chrono::steady_clock::now();
    if (std::system(("cp -r '" + source + "' '" + cp_dir + "/'").c_str()) != 0)
      state.SkipWithError("cp -r failed");
    const double took = seconds_since(start);
    cpu = cpu_seconds(RUSAGE_CHILDREN) - c0;
    start = std::chrono::steady_clock::now();
    sync_file_system(cp_dir);
    synced = seconds_since(start);
    tool_sync += synced;
    return took;
  };
  bool cp_first = false;
  for (auto _ : state) {
    fs::remove_all(ours_dir);
    fs::remove_all(cp_dir);
    fs::create_directory(ours_dir);
    fs::create_directory(cp_dir);
    ::sync();
    // Turn by turn the other goes first, so neither always meets the disk the other left behind.
    double mine_cpu = 0, theirs_cpu = 0, mine = 0, theirs = 0, theirs_sync = 0;
    if (cp_first) {
      theirs = run_cp(theirs_cpu, theirs_sync);
      mine = run_ours(mine_cpu);
    } else {
      mine = run_ours(mine_cpu);
      ::sync();
      theirs = run_cp(theirs_cpu, theirs_sync);
    }
    cp_first = !cp_first;
    state.SetIterationTime(mine);
    ours += mine;
    tool += theirs;
    ours_cpu += mine_cpu;
    tool_cpu += theirs_cpu;
    best_ours = std::min(best_ours, mine);
    best_tool = std::min(best_tool, theirs);
    if (theirs > 0) ratios.push_back(mine / theirs);
    if (theirs + theirs_sync > 0) sync_ratios.push_back(mine / (theirs + theirs_sync));
    if (theirs_cpu > 0) cpu_ratios.push_back(mine_cpu / theirs_cpu);
  }
  fs::remove_all(work);
  const double runs = static_cast<double>(state.iterations());
  std::sort(ratios.begin(), ratios.end());
  state.counters["ours_s"] = ours / runs;
  state.counters["cp_s"] = tool / runs;
  state.counters["cp_sync_s"] = tool_sync / runs;
  state.counters["reports"] = static_cast<double>(reports) / runs;
  state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  std::sort(sync_ratios.begin(), sync_ratios.end());
  state.counters["sync_ratio"] = sync_ratios.empty() ? 0 : sync_ratios[sync_ratios.size() / 2];
  std::sort(cpu_ratios.begin(), cpu_ratios.end());
  state.counters["cpu_ratio"] = cpu_ratios.empty() ? 0 : cpu_ratios[cpu_ratios.size() / 2];
  state.counters["ours_cpu_s"] = ours_cpu / runs;
  state.counters["cp_cpu_s"] = tool_cpu / runs;
  state.counters["best_ratio"] = best_tool > 0 ? best_ours / best_tool : 0;
  state.SetLabel("vs cp -r, " + file_system);
}

void BM_CopyTreeAgainstCp_Disk(benchmark::State& state) {
  copy_tree_against_cp(state, place("OD_TRANSFER_BENCH_DIR", fs::temp_directory_path().string()));
}
BENCHMARK(BM_CopyTreeAgainstCp_Disk)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

// Syncing costs nothing here: what remains is the engine's own work against cp's.
void BM_CopyTreeAgainstCp_Tmpfs(benchmark::State& state) {
  const std::string parent = place("OD_TRANSFER_BENCH_TMPFS", "/dev/shm");
  if (file_system_of(parent) != kTmpfs) {
    state.SkipWithError(("no tmpfs at " + parent).c_str());
    for (auto _ : state) {}
    return;
  }
  copy_tree_against_cp(state, parent);
}
BENCHMARK(BM_CopyTreeAgainstCp_Tmpfs)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

// One copy of SOURCE into the existing folder DESTINATION, for a profiler; answers 1 on failure.
int copy_once(const std::string& source, const std::string& destination) {
  const auto start = std::chrono::steady_clock::now();
  auto out = od::explorer::perform_file_operation({source}, destination, {}, false);
  if (out.error) {
    std::fprintf(stderr, "%s\n", out.error->c_str());
    return 1;
  }
  std::printf("copied in %.3f s\n", seconds_since(start));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--tree") == 0) {
    make_tree(argv[2], argc >= 4 ? std::strtoul(argv[3], nullptr, 10) : tree_mib());
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--copy") == 0) return copy_once(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
