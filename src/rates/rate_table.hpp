// The table of euro reference rates: units of each currency per euro, per publication date, and its JSON
// form (the cache file "ecb-rates.json" and the answer of the rate commands).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace od::rates {

struct RateTable {
  std::vector<std::string> currencies;                    // ascending, distinct
  std::vector<std::string> dates;                         // YYYY-MM-DD, ascending, distinct
  std::vector<std::vector<std::optional<double>>> rates;  // one row per date, one cell per currency
  std::optional<std::uint64_t> fetched_at;                // ms since 1970 UTC, last successful refresh
  std::optional<std::uint64_t> attempted_at;              // ms since 1970 UTC, last attempt
  std::optional<std::string> last_error;

  bool operator==(const RateTable&) const = default;
};

// Compact JSON with the keys in declaration order; a cell that is absent or not finite is null. Numbers are
// the shortest text that reads back to the same double.
std::string write_rates_json(const RateTable& table);

// The same record as a JSON value, for command answers.
Json rates_json(const RateTable& table);

// The object form (keys in any order; a missing fetchedAt, attemptedAt or lastError is absent) or the
// array form (the six values in declaration order). None when the value breaks the table's shape: wrong
// types, rows that do not match the dates or currencies, codes or dates out of order or repeated.
std::optional<RateTable> rate_table_from_json(const Json& value);

// Whether text is a date of the form YYYY-MM-DD (digits only; the calendar is not checked).
bool is_iso_date(std::string_view text);

}  // namespace od::rates
