// search_files on a generated tree: a fresh scan plus one query (scans/s, entries/s), and a query answered
// from the cache (the cost of a refined search). The tree has 10,000 folders of 10 files by default
// (110,000 entries); OD_SEARCH_BENCH_FOLDERS sets the folder count (50,000 gives about 500,000 entries).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench_fixtures.hpp"
#include "explorer/search/search_files.hpp"

namespace {

int folder_count() {
  const char* v = std::getenv("OD_SEARCH_BENCH_FOLDERS");
  return v ? std::max(1, std::atoi(v)) : 10000;
}

const std::string& fixture_tree() {
  static const std::string kRoot = [] {
    std::string r = od::bench::temp_folder("od-search-bench");
    od::bench::search_tree(r, folder_count());
    return r;
  }();
  return kRoot;
}

od::explorer::SearchQuery factuur_query(bool fresh) {
  od::explorer::SearchQuery q;
  q.root = fixture_tree();
  q.terms = {"factuur*"};
  q.extensions = {"pdf"};
  q.limit = 500;
  q.fresh = fresh;
  return q;
}

void BM_FreshScanAndQuery(benchmark::State& state) {
  od::explorer::SearchCache cache;
  const auto q = factuur_query(true);
  std::uint64_t scanned = 0;
  for (auto _ : state) {
    auto r = od::explorer::search_files(q, nullptr, cache);
    if (!r) state.SkipWithError(r.error().c_str());
    scanned = r->scanned;
    benchmark::DoNotOptimize(r->total);
  }
  state.counters["entries"] = static_cast<double>(scanned);
  state.counters["scans/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(scanned * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreshScanAndQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CachedQuery(benchmark::State& state) {
  od::explorer::SearchCache cache;
  if (!od::explorer::search_files(factuur_query(true), nullptr, cache))
    od::bench::fail("the first scan failed");
  auto q = factuur_query(false);
  q.terms = {"*-7*"};  // a refined search: only the filter runs
  for (auto _ : state) {
    auto r = od::explorer::search_files(q, nullptr, cache);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r->total);
  }
}
BENCHMARK(BM_CachedQuery)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
