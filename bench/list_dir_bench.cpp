// list_dir on a folder of 100,000 files, through the dispatcher in-process and serialised as the transport
// sends it, against `find DIR -maxdepth 1 -printf '%f %s %T@ %y\n'` on the same folder. The counter
// "ratio" is list_dir time / find time from the same run (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "explorer/status_store.hpp"
#include "shell/command_table.hpp"

namespace {

constexpr int kFiles = 100000;

const std::string& fixture_folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "od-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    for (int i = 0; i < kFiles; ++i) {
      std::string name = tmpl + "/factuur-" + std::to_string(i) + ".pdf";
      int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) std::abort();
      if (i % 7 == 0) (void)!::write(fd, "inhoud", 6);
      ::close(fd);
    }
    std::atexit([] { std::filesystem::remove_all(folder); });
    return tmpl;
  }();
  return folder;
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
  if (!p) std::abort();
  char buf[1 << 16];
  size_t total = 0;
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) total += n;
  ::pclose(p);
  return total;
}

void BM_ListDirAgainstFind(benchmark::State& state) {
  const std::string& folder = fixture_folder();
  od::StateRegistry registry;
  std::string tmp_state = folder + "-state/statuses.json";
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
  for (auto _ : state) {
    auto t0 = clock::now();
    od::Answer answer = call(dispatcher, body);
    std::string text = answer.text();
    benchmark::DoNotOptimize(text.data());
    auto t1 = clock::now();
    benchmark::DoNotOptimize(run_find(folder));
    auto t2 = clock::now();
    if (answer.is_error() || answer.json_value()["entries"].size() != kFiles)
      state.SkipWithError("wrong listing");
    ours += t1 - t0;
    theirs += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  const double ours_ms = std::chrono::duration<double, std::milli>(ours).count() / n;
  const double theirs_ms = std::chrono::duration<double, std::milli>(theirs).count() / n;
  state.counters["list_dir_ms"] = ours_ms;
  state.counters["find_ms"] = theirs_ms;
  state.counters["ratio"] = ours_ms / theirs_ms;
}
BENCHMARK(BM_ListDirAgainstFind)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
