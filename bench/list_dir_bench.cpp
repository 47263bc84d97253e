// list_dir on a folder of 100,000 files, through the dispatcher in-process (with the program's allocator
// settings) and serialised as the transport sends it, against `find DIR -maxdepth 1 -printf '%f %s %T@ %y\n'`
// on the same folder, turn by turn. The counter "ratio" is the median of the turns' list_dir time / find
// time (goal: at most 1.2); "cpu_ratio" the same for the processor time both spent, which a machine busy
// with other work disturbs less.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench_fixtures.hpp"
#include "explorer/dir_listing.hpp"
#include "explorer/status_store.hpp"
#include "explorer/xml_kind.hpp"
#include "shell/allocator_limits.hpp"
#include "shell/command_table.hpp"

namespace {

constexpr int kFiles = 100000;

const std::string& fixture_folder() {
  static const std::string kFolder = [] {
    std::string f = od::bench::temp_folder("od-list-bench");
    od::bench::flat_folder(f, kFiles);
    return f;
  }();
  return kFolder;
}

od::Answer call(od::shell::Dispatcher& d, od::RequestBody body) {
  std::mutex m;
  std::condition_variable cv;
  std::optional<od::Answer> answer;
  d.invoke_handler({"list_dir", "main", std::move(body)}, [&](od::Answer a) {
    std::lock_guard lock(m);
    answer = std::move(a);
    cv.notify_one();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

size_t run_find(const std::string& folder) {
  std::string cmd = "find '" + folder + "' -maxdepth 1 -printf '%f %s %T@ %y\\n'";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) od::bench::fail("cannot run find");
  char buf[1 << 16];
  size_t total = 0;
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) total += n;
  ::pclose(p);
  return total;
}

double cpu_seconds(int who) {
  rusage u{};
  ::getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_ListDirAgainstFind(benchmark::State& state) {
  const std::string& folder = fixture_folder();
  od::StateRegistry registry;
  std::string tmp_state = od::bench::temp_folder("od-list-bench-state") + "/statuses.json";
  registry.manage(od::explorer::StatusStore::load(tmp_state));
  od::NullEvents events;
  od::CommandContext base;
  base.state = &registry;
  base.events = &events;
  od::shell::Dispatcher dispatcher(od::shell::explorer_commands(), base);
  od::RequestBody body;
  body.json = od::Json{{"path", folder}};
  run_find(folder);  // both start from a warm cache

  using clock = std::chrono::steady_clock;
  clock::duration ours{}, theirs{};
  std::vector<double> ratios, cpu_ratios;
  for (auto _ : state) {
    const double c0 = cpu_seconds(RUSAGE_SELF);
    auto t0 = clock::now();
    od::Answer answer = call(dispatcher, body);
    std::string text = answer.text();
    benchmark::DoNotOptimize(text.data());
    auto t1 = clock::now();
    const double c1 = cpu_seconds(RUSAGE_SELF), f0 = cpu_seconds(RUSAGE_CHILDREN);
    benchmark::DoNotOptimize(run_find(folder));
    auto t2 = clock::now();
    const double f1 = cpu_seconds(RUSAGE_CHILDREN);
    if (f1 > f0) cpu_ratios.push_back((c1 - c0) / (f1 - f0));
    if (answer.is_error() || answer.json_value()["entries"].size() != kFiles)
      state.SkipWithError("wrong listing");
    ours += t1 - t0;
    theirs += t2 - t1;
    ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(cpu_ratios.begin(), cpu_ratios.end());
  const double n = static_cast<double>(state.iterations());
  const double ours_ms = std::chrono::duration<double, std::milli>(ours).count() / n;
  const double theirs_ms = std::chrono::duration<double, std::milli>(theirs).count() / n;
  state.counters["list_dir_ms"] = ours_ms;
  state.counters["find_ms"] = theirs_ms;
  state.counters["ratio"] = ratios[ratios.size() / 2];
  if (!cpu_ratios.empty()) state.counters["cpu_ratio"] = cpu_ratios[cpu_ratios.size() / 2];
}
BENCHMARK(BM_ListDirAgainstFind)->Unit(benchmark::kMillisecond)->Iterations(15);

// A folder of Serbian SEF downloads (a 200 KB PDF in the envelope before the invoice), whose body is looked
// for from the end, against the same files in an envelope of another namespace, read for their head only,
// turn by turn. "ratio" is the median of the turns' SEF time / other time.
constexpr int kSefFiles = 500;

std::string sef_folder(bool sef) {
  std::string f = od::bench::temp_folder(sef ? "od-list-bench-sef" : "od-list-bench-envelope");
  const std::string pdf(200'000, 'J');
  std::string invoice = "<Invoice xmlns=\"" + std::string(od::explorer::kUblInvoiceNs) + "\">";
  for (int line = 0; line < 20; ++line)
    invoice += "<cac:InvoiceLine><cbc:ID>" + std::to_string(line) + "</cbc:ID>" + std::string(150, 'x') +
               "</cac:InvoiceLine>";
  invoice += "</Invoice>";
  const std::string text = std::string("<?xml version=\"1.0\"?><env:DocumentEnvelope xmlns:env=\"") +
                           (sef ? "urn:eFaktura:MinFinrs:envelop:schema" : "urn:other") +
                           "\"><env:DocumentHeader><env:DocumentPdf>" + pdf +
                           "</env:DocumentPdf></env:DocumentHeader><env:DocumentBody>" + invoice +
                           "</env:DocumentBody></env:DocumentEnvelope>";
  for (int i = 0; i < kSefFiles; ++i) od::bench::empty_file(f + "/sef-" + std::to_string(i) + ".xml", text);
  return f;
}

void BM_ListDirSefEnvelopes(benchmark::State& state) {
  const std::string sef = sef_folder(true), other = sef_folder(false);
  using clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  double sef_ms = 0, other_ms = 0;
  for (auto _ : state) {
    auto t0 = clock::now();
    auto a = od::explorer::list_dir(sef, nullptr);
    auto t1 = clock::now();
    auto b = od::explorer::list_dir(other, nullptr);
    auto t2 = clock::now();
    if (!a || !b || a->entries.size() != kSefFiles || a->entries[0].kind != "ubl-invoice" ||
        b->entries[0].kind)
      state.SkipWithError("wrong listing");
    sef_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    other_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ratios.push_back(std::chrono::duration<double>(t1 - t0) / std::chrono::duration<double>(t2 - t1));
  }
  std::sort(ratios.begin(), ratios.end());
  const double n = static_cast<double>(state.iterations());
  state.counters["sef_ms"] = sef_ms / n;
  state.counters["other_ms"] = other_ms / n;
  state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_ListDirSefEnvelopes)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv) {
  od::shell::limit_allocator();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
