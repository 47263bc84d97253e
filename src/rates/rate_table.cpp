/*
 * Converts the rate table to JSON and back. Writing has two routes, straight into a string for
 * compact text or through a Json value, and both use the same keys and turn an absent or
 * non-finite cell into null. Reading takes the object or the array form; both end in from_fields,
 * which checks the lists, the row sizes and the times before it hands out a table. A caller
 * therefore gets a complete table or none, never a partly filled one.
 */
#include "rates/rate_table.hpp"

#include <charconv>
#include <cmath>

namespace od::rates {
namespace {

void append_string(std::string& out, const std::string& text) {
  // A text that is not UTF-8 (an error message, say) is written with U+FFFD instead of failing the save.
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_number(std::string& out, double value) {
  char buf[32];
  // Without a precision argument to_chars writes the shortest text that reads back to the same
  // double. That takes at most 24 characters, so the buffer cannot run out. Infinity and NaN would
  // come out as words that JSON does not know, so the caller filters them first.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_optional_integer(std::string& out, const std::optional<std::uint64_t>& value) {
  if (!value) {
    out += "null";
    return;
  }
  // The largest 64-bit value has 20 digits, so 24 bytes are enough.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *value);
  out.append(buf, end);
}

template <class T>
void append_list(std::string& out, const std::vector<T>& items, void (*each)(std::string&, const T&)) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    each(out, items[i]);
  }
  out += ']';
}

// Reads a list of dates or of currency codes and gives nothing at the first item that breaks the
// rules; an empty array is a valid, empty list. Plain text comparison also orders dates, because
// their fields have fixed widths and run from year to day: "2024-01-05" followed by "2024-01-04"
// or by itself is refused.
std::optional<std::vector<std::string>> strictly_ascending_strings(const Json& value, bool dates) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    const auto& text = item.get_ref<const std::string&>();
    if (dates && !is_iso_date(text)) return std::nullopt;
    if (!dates && text.empty()) return std::nullopt;
    // The refresh compares the last date with today's; a table out of order would never refresh again.
    if (!out.empty() && !(out.back() < text)) return std::nullopt;
    out.push_back(text);
  }
  return out;
}

// Times are unsigned: a negative or fractional number makes the file malformed.
bool read_time(const Json& value, std::optional<std::uint64_t>& out) {
  if (value.is_null()) return true;
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
    return true;
  }
  // A Json value built from a signed integer in the program keeps its signed type even when it is
  // not negative, so such a time is accepted here as well.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    out = static_cast<std::uint64_t>(value.get<std::int64_t>());
    return true;
  }
  return false;
}

// The three pointers may be null, which means the key was missing; a JSON null has the same
// effect, and the field stays absent.
std::optional<RateTable> from_fields(const Json& currencies, const Json& dates, const Json& rates,
                                     const Json* fetched, const Json* attempted, const Json* error) {
  RateTable t;
  auto c = strictly_ascending_strings(currencies, false);
  auto d = strictly_ascending_strings(dates, true);
  // Row d belongs to date d, so the counts must agree before any row is read.
  if (!c || !d || !rates.is_array() || rates.size() != d->size()) return std::nullopt;
  t.currencies = std::move(*c);
  t.dates = std::move(*d);
  t.rates.reserve(rates.size());
  for (const auto& row : rates) {
    // A cell finds its currency by position alone; a shorter or longer row would shift or lose
    // rates.
    if (!row.is_array() || row.size() != t.currencies.size()) return std::nullopt;
    auto& cells = t.rates.emplace_back();
    cells.reserve(row.size());
    for (const auto& cell : row) {
      if (cell.is_null()) cells.emplace_back();
      else if (cell.is_number()) cells.emplace_back(cell.get<double>());
      else return std::nullopt;
    }
  }
  if (fetched && !read_time(*fetched, t.fetched_at)) return std::nullopt;
  if (attempted && !read_time(*attempted, t.attempted_at)) return std::nullopt;
  if (error && !error->is_null()) {
    if (!error->is_string()) return std::nullopt;
    t.last_error = error->get<std::string>();
  }
  return t;
}

}  // namespace

bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // Only the digits' places are tested, so "2024-13-99" passes.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

std::string write_rates_json(const RateTable& t) {
  std::string out;
  // An estimate that avoids repeated growth, not a limit: 90 dates with 30 currencies reserve 64 +
  // 90 * (16 + 300) = 28,504 bytes.
  out.reserve(64 + t.dates.size() * (16 + t.currencies.size() * 10));
  out += "{\"currencies\":";
  append_list<std::string>(out, t.currencies, append_string);
  out += ",\"dates\":";
  append_list<std::string>(out, t.dates, append_string);
  out += ",\"rates\":";
  // The element type is spelled out because the compiler cannot deduce it from a lambda; the
  // lambdas capture nothing, which lets them convert to the plain function pointer append_list
  // takes.
  append_list<std::vector<std::optional<double>>>(out, t.rates, [](std::string& o, const auto& row) {
    append_list<std::optional<double>>(o, row, [](std::string& o2, const std::optional<double>& cell) {
      if (cell && std::isfinite(*cell)) append_number(o2, *cell);
      else o2 += "null";
    });
  });
  out += ",\"fetchedAt\":";
  append_optional_integer(out, t.fetched_at);
  out += ",\"attemptedAt\":";
  append_optional_integer(out, t.attempted_at);
  out += ",\"lastError\":";
  if (t.last_error) append_string(out, *t.last_error);
  else out += "null";
  out += '}';
  return out;
}

Json rates_json(const RateTable& t) {
  Json rows = Json::array();
  for (const auto& row : t.rates) {
    Json cells = Json::array();
    for (const auto& cell : row) cells.push_back(cell && std::isfinite(*cell) ? Json(*cell) : Json(nullptr));
    rows.push_back(std::move(cells));
  }
  // One generic lambda serves both the times and the error text.
  auto optional = [](const auto& v) { return v ? Json(*v) : Json(nullptr); };
  Json out = Json::object();
  out["currencies"] = t.currencies;
  out["dates"] = t.dates;
  out["rates"] = std::move(rows);
  out["fetchedAt"] = optional(t.fetched_at);
  out["attemptedAt"] = optional(t.attempted_at);
  out["lastError"] = optional(t.last_error);
  return out;
}

std::optional<RateTable> rate_table_from_json(const Json& v) {
  if (v.is_array()) {
    // The size is checked first because indexing a constant array past its end is undefined. This
    // form has no missing fields: an absent time or error must be written as null.
    if (v.size() != 6) return std::nullopt;
    return from_fields(v[0], v[1], v[2], &v[3], &v[4], &v[5]);
  }
  if (!v.is_object()) return std::nullopt;
  auto field = [&v](const char* key) -> const Json* {
    auto it = v.find(key);
    // A null pointer marks a missing key, which is fatal for the three lists below but allowed for
    // the times and the error.
    return it == v.end() ? nullptr : &*it;
  };
  const Json* currencies = field("currencies");
  const Json* dates = field("dates");
  const Json* rates = field("rates");
  if (!currencies || !dates || !rates) return std::nullopt;
  return from_fields(*currencies, *dates, *rates, field("fetchedAt"), field("attemptedAt"),
                     field("lastError"));
}

}  // namespace od::rates
