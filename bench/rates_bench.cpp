// The rate table at full size (sixteen years of working days, 40 currencies): reading the history CSV,
// writing the cache and reading it back at start-up.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

#include "rates/ecb_feed.hpp"
#include "rates/rate_table.hpp"

namespace {

std::string full_history_csv() {
  std::string csv = "Date,";
  for (int c = 0; c < 40; ++c) csv += std::string{char('A' + c / 26), char('A' + c % 26), 'X'} + ",";
  csv += "\r\n";
  for (int d = 0; d < 16 * 260; ++d) {
    int y = 2010 + d / 260, m = 1 + (d / 21) % 12, day = 1 + d % 21;
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, m, day);
    csv += date;
    for (int c = 0; c < 40; ++c) {
      csv += ',';
      if ((d + c) % 17 == 0) {
        csv += "N/A";
        continue;
      }
      char buf[32];
      auto [end, ec] =
          std::to_chars(buf, buf + sizeof buf, 0.5 + c * 1.37 + d * 0.0001, std::chars_format::fixed, 4);
      csv.append(buf, end);
    }
    csv += ",\r\n";
  }
  return csv;
}

od::rates::RateTable full_table() {
  od::rates::RateTable t;
  auto history = od::rates::parse_history_csv(full_history_csv());
  for (const auto& [code, rate] : history.begin()->second) t.currencies.push_back(code);
  for (const auto& [date, day] : history) {
    t.dates.push_back(date);
    auto& row = t.rates.emplace_back();
    for (const auto& code : t.currencies) {
      auto it = day.find(code);
      row.push_back(it == day.end() ? std::nullopt : std::optional<double>(it->second));
    }
  }
  return t;
}

void BM_ParseHistoryCsv(benchmark::State& state) {
  std::string csv = full_history_csv();
  for (auto _ : state) benchmark::DoNotOptimize(od::rates::parse_history_csv(csv));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ParseHistoryCsv)->Unit(benchmark::kMillisecond);

void BM_WriteRatesJson(benchmark::State& state) {
  auto table = full_table();
  for (auto _ : state) benchmark::DoNotOptimize(od::rates::write_rates_json(table));
}
BENCHMARK(BM_WriteRatesJson)->Unit(benchmark::kMillisecond);

void BM_ReadRatesCache(benchmark::State& state) {
  std::string text = od::rates::write_rates_json(full_table());
  for (auto _ : state) benchmark::DoNotOptimize(od::rates::rate_table_from_json(od::Json::parse(text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRatesCache)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
