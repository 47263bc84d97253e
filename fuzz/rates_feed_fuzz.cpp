// The readers of what the ECB service and the cache file hand us: the 90-day feed, the history ZIP and
// CSV, and the cache JSON. Whatever they accept must hold the table's shape and survive a write and read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "rates/ecb_feed.hpp"
#include "rates/rate_table.hpp"

using namespace od::rates;

namespace {

void check_history(const RateHistory& history) {
  for (const auto& [date, day] : history) {
    if (!is_iso_date(date) || day.empty()) std::abort();
    for (const auto& [code, rate] : day)
      if (code.empty() || !(rate > 0)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_history(parse_rates_xml(bytes));
  check_history(parse_history_csv(bytes));
  if (auto text = read_first_zip_entry(std::vector<std::uint8_t>(data, data + size)))
    check_history(parse_history_csv(*text));

  od::Json value = od::Json::parse(bytes, nullptr, false);
  if (value.is_discarded()) return 0;
  if (auto table = rate_table_from_json(value)) {
    auto again = rate_table_from_json(od::Json::parse(write_rates_json(*table)));
    if (!again || write_rates_json(*again) != write_rates_json(*table)) std::abort();
  }
  return 0;
}
