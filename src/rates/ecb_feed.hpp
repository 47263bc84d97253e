// Readers for the two ECB documents: the 90-day XML feed (a tolerant scan of its Cube elements) and the
// full-history ZIP, whose first entry is a CSV file with one line per date and one column per currency.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace od::rates {

using DayRates = std::map<std::string, double>;       // currency -> units per euro
using RateHistory = std::map<std::string, DayRates>;  // date -> rates of that day

// The earliest date taken from the history.
inline constexpr std::string_view kHistoryStart = "2010-01-01";
// The history CSV inflates to a few MiB; more than this is refused.
inline constexpr std::uint64_t kMaxHistoryEntryBytes = 64ull << 20;

// The value of attribute `name` in a tag's text: the first blank followed by name and "=", then the
// quote character, up to the next one of the same. None when absent or unterminated.
std::optional<std::string_view> xml_attr(std::string_view tag, std::string_view name);

// A rate as the feeds write it ("1.0694"), read without regard to the locale. Only finite rates above
// zero are rates; anything else is none.
std::optional<double> parse_rate(std::string_view text);

// Dates from Cube elements with a time attribute; rates from the Cube elements after one. Bytes that are
// not UTF-8 are replaced; unreadable rates are skipped.
RateHistory parse_rates_xml(std::string_view bytes);

// Lines split at LF (a CR before it dropped), header split at ","; rows dated before 2010 skipped; cells
// that are not rates ("N/A", empty) skipped; nothing trimmed.
RateHistory parse_history_csv(std::string_view text);

// The first entry of the ZIP's central directory as UTF-8 text. Not a ZIP: "Ongeldig zip-bestand: ...";
// an entry that cannot be read (none, encrypted, damaged, too large, not UTF-8): the reader's own text.
Result<std::string> read_first_zip_entry(const std::vector<std::uint8_t>& bytes);

}  // namespace od::rates
