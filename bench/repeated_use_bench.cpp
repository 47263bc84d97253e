// Repeated use: each heavy command called 50 times in a row through the real program in loopback mode, as
// the page calls it, so the work runs on the program's own task and blocking pools; one fresh program
// per command. Counters: the time of the first, the median and the last call, and the program's resident
// memory at start and after 1, 10 and 50 calls (read once the answer is in and the program had 6 seconds to
// settle). Goals: the last call within 1.2x the first; resident memory after 50 calls at most 2x that
// after 1. A last run calls all five commands 10 times each in one program.
// Run from the project folder after `make build`. OD_REPEAT_CALLS sets the count (default 50);
// OD_SEARCH_BENCH_FOLDERS the search tree's folders (default 50,000: 550,500 entries).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_fixtures.hpp"
#include "common/json.hpp"
#include "loopback_client.hpp"

namespace {

using namespace od::bench;
using Clock = std::chrono::steady_clock;

int env_int(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double load_average() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

struct Command {
  const char* label;
  const char* name;
  std::function<std::string()> body;  // the JSON arguments; makes the data on first use
  std::function<bool(const Reply&)> valid;
};

const std::string& work() {
  static const std::string kDir = temp_folder("od-repeat-bench");
  return kDir;
}

std::string quoted(const std::string& s) { return od::Json(s).dump(); }

const std::vector<Command>& commands() {
  static const std::vector<Command> kList = {
      {"ocr_file A4 300 dpi", "ocr_file",
       [] {
         static const std::string kPage = a4_invoice_page(work());
         return "{\"path\":" + quoted(kPage) + ",\"language\":\"nl\",\"autoRotate\":false}";
       },
       [](const Reply& r) { return r.status == 200 && r.body.find("Totaal") != std::string::npos; }},
      {"list_dir 100,000 files", "list_dir",
       [] {
         static const std::string kFolder = [] {
           std::string f = work() + "/map";
           ::mkdir(f.c_str(), 0755);
           flat_folder(f, 100'000);
           return f;
         }();
         return "{\"path\":" + quoted(kFolder) + "}";
       },
       [](const Reply& r) { return r.status == 200 && r.body.size() > 100'000 * 40; }},
      {"search_files fresh scan", "search_files",
       [] {
         static const std::string kRoot = [] {
           std::string f = work() + "/boom";
           ::mkdir(f.c_str(), 0755);
           search_tree(f, env_int("OD_SEARCH_BENCH_FOLDERS", 50'000));
           return f;
         }();
         return "{\"query\":{\"root\":" + quoted(kRoot) +
                ",\"terms\":[\"factuur*\"],\"extensions\":[\"pdf\"],\"limit\":500,\"fresh\":true}}";
       },
       [](const Reply& r) { return r.status == 200 && r.body.find("Factuur-") != std::string::npos; }},
      {"archive_entries 100,000 entries", "archive_entries",
       [] {
         static const std::string kZip = [] {
           std::string p = work() + "/veel.zip";
           many_entries_zip(p, 100'000);
           return p;
         }();
         return "{\"path\":" + quoted(kZip) + ",\"password\":null}";
       },
       [](const Reply& r) { return r.status == 200 && r.body.find("bestand-") != std::string::npos; }},
      {"image_as_jpg HEIC 12 MP", "image_as_jpg",
       [] {
         static const std::string kHeic = heic_photo(work());
         if (kHeic.empty()) fail("heif-enc is not installed");
         return "{\"path\":" + quoted(kHeic) + "}";
       },
       [](const Reply& r) { return r.status == 200 && r.body.size() > 100'000; }},
  };
  return kList;
}

void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(6000)); }

void BM_RepeatedUse(benchmark::State& state, const Command& c) {
  const int calls = env_int("OD_REPEAT_CALLS", 50);
  const std::string body = c.body();
  auto program = start_program();
  if (!program) {
    state.SkipWithError("build/orvalde did not start (run from the project folder after make build)");
    return;
  }
  std::vector<double> ms;
  double rss_start = 0, rss1 = 0, rss10 = 0, rss_last = 0;
  int failed = 0;
  std::string first_error;
  const double load = load_average();
  for (auto _ : state) {
    settle();
    rss_start = resident_mib(program->pid);
    for (int i = 1; i <= calls; ++i) {
      auto t0 = Clock::now();
      Reply r = post(*program, c.name, body);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      // A failed call is counted, not fatal: a reading that runs into its time limit is the figure.
      if (!c.valid(r) && failed++ == 0)
        first_error =
            "call " + std::to_string(i) + ": " + std::to_string(r.status) + " " + r.body.substr(0, 120);
      if (i == 1 || i == 10 || i == calls) {
        settle();
        const double rss = resident_mib(program->pid);
        if (i == 1) rss1 = rss;
        if (i == 10) rss10 = rss;
        if (i == calls) rss_last = rss;
      }
    }
  }
  stop_program(*program);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  state.counters["first_ms"] = ms.front();
  state.counters["median_ms"] = sorted[sorted.size() / 2];
  state.counters["last_ms"] = ms.back();
  state.counters["last/first"] = ms.back() / ms.front();
  state.counters["rss_start_MiB"] = rss_start;
  state.counters["rss_1_MiB"] = rss1;
  state.counters["rss_10_MiB"] = rss10;
  state.counters["rss_last_MiB"] = rss_last;
  state.counters["rss_last/rss_1"] = rss_last / rss1;
  state.counters["load"] = load;
  state.counters["failed"] = failed;
  state.SetLabel(failed ? std::string(c.label) + "; " + first_error : std::string(c.label));
}

// The five commands, 10 calls each, in one program: what a day of mixed use holds.
void BM_AllInOneProgram(benchmark::State& state) {
  std::vector<std::string> bodies;
  for (const auto& c : commands()) bodies.push_back(c.body());
  auto program = start_program();
  if (!program) {
    state.SkipWithError("build/orvalde did not start");
    return;
  }
  const double load = load_average();
  int failed = 0;
  for (auto _ : state) {
    settle();
    state.counters["rss_start_MiB"] = resident_mib(program->pid);
    for (std::size_t k = 0; k < commands().size(); ++k) {
      for (int i = 0; i < 10; ++i)
        failed += !commands()[k].valid(post(*program, commands()[k].name, bodies[k]));
      settle();
      state.counters[std::string("rss_after_") + commands()[k].name + "_MiB"] = resident_mib(program->pid);
    }
  }
  stop_program(*program);
  state.counters["load"] = load;
  state.counters["failed"] = failed;
}

}  // namespace

int main(int argc, char** argv) {
  for (const auto& c : commands())
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { BM_RepeatedUse(s, c); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("all_five_in_one_program", BM_AllInOneProgram)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
