// The status store with 100,000 statuses: one set_status (the whole store serialised, written, flushed and
// renamed into place, as every change does) and the load at start-up. Goal: a save under 0.3 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "explorer/status_store.hpp"

namespace {

constexpr int kStatuses = 100'000;

const std::string& state_file() {
  static const std::string kFile = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "od-status-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    static std::string folder = tmpl;
    std::atexit([] { std::filesystem::remove_all(folder); });
    return tmpl + "/statuses.json";
  }();
  return kFile;
}

od::explorer::StatusStore::Map many_statuses() {
  static const char* const kStatusNames[] = {"te-verwerken", "vraag", "gecontroleerd", "geboekt"};
  od::explorer::StatusStore::Map entries;
  for (int i = 0; i < kStatuses; ++i)
    entries["/home/boekhouder/administratie/2024/klant " + std::to_string(i % 250) + "/factuur-" +
            std::to_string(i) + ".pdf"] = kStatusNames[i % 4];
  return entries;
}

void BM_SetStatusWith100kStatuses(benchmark::State& state) {
  od::explorer::StatusStore store(state_file(), many_statuses(), od::PathStyle::Posix);
  int i = 0;
  for (auto _ : state) {
    auto r = store.set_status({"/home/boekhouder/nieuw-" + std::to_string(i++ % 2) + ".pdf"}, "geboekt");
    if (!r) state.SkipWithError(r.error().c_str());
  }
  state.counters["statuses"] = static_cast<double>(store.snapshot().size());
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(state_file())) / (1 << 20);
}
BENCHMARK(BM_SetStatusWith100kStatuses)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadWith100kStatuses(benchmark::State& state) {
  {
    od::explorer::StatusStore store(state_file(), many_statuses(), od::PathStyle::Posix);
    (void)store.set_status({}, std::nullopt);
  }
  for (auto _ : state) {
    auto store = od::explorer::StatusStore::load(state_file(), od::PathStyle::Posix);
    if (!store->status_for_path("/home/boekhouder/administratie/2024/klant 7/factuur-99757.pdf"))
      state.SkipWithError("niet alles gelezen");
  }
}
BENCHMARK(BM_LoadWith100kStatuses)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
