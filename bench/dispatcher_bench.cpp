// The cost of one JSON command: through the dispatcher in-process, and through the loopback transport of
// the real program (keep-alive HTTP on 127.0.0.1). Median and p99 over 10,000 calls each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_client.hpp"
#include "shell/dispatcher.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Sorts the caller's samples in place and needs at least one. With 10,000 samples the median is
// index 5000 and p99 is index 9900, which leaves 99 samples behind it. Multiplying before dividing
// keeps the index right for small counts too: 50 samples give 49.
void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_DispatcherJsonCommand(benchmark::State& state) {
  using namespace od;
  using namespace od::shell;
  // The handler only echoes the path with an empty list and touches no disk, so the time is that
  // of the dispatch, not of listing a folder.
  std::vector<CommandRow> rows = {
      {"list_dir", Kind::Task, {{"path", ArgType::String}}, [](const CommandContext&, const Args& a) {
         Json out;
         out["path"] = a.str("path");
         out["entries"] = Json::array();
         return Answer::json(std::move(out));
       }}};
  Dispatcher d(rows, {});
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < 10000; ++i) {
      RequestBody body;
      // Built before the clock starts, and anew for each call because the body is moved into the
      // request.
      body.json = Json{{"path", "/home/boekhouder/Klanten"}};
      std::mutex m;
      std::condition_variable cv;
      std::string text;
      bool done = false;
      auto t0 = Clock::now();
      // The callback notifies while it holds the lock, so the waiting side cannot return and
      // destroy the condition variable during the notification.
      d.invoke_handler({"list_dir", "main", std::move(body)}, [&](Answer a) {
        std::lock_guard lock(m);
        text = a.text();
        done = true;
        cv.notify_one();
      });
      std::unique_lock lock(m);
      // The predicate covers an answer that arrives before the wait begins.
      cv.wait(lock, [&] { return done; });
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      benchmark::DoNotOptimize(text);
    }
  }
  report(state, us);
}
BENCHMARK(BM_DispatcherJsonCommand)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoopbackJsonCommand(benchmark::State& state) {
  auto program = od::bench::start_program();
  if (!program) {
    state.SkipWithError("build/orvalde did not start (run from the project folder after make build)");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < 10000; ++i) {
      auto t0 = Clock::now();
      od::bench::Reply r = od::bench::post(*program, "plugin:app|version", "{}");
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      // The break leaves only the inner loop, so the program is still stopped below.
      if (r.status != 200) {
        state.SkipWithError("unexpected answer");
        break;
      }
    }
  }
  od::bench::stop_program(*program);
  if (!us.empty()) report(state, us);
}
BENCHMARK(BM_LoopbackJsonCommand)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
