/*
 * Decides when the rates are out of date, downloads them, merges them and stores the result in the
 * shared state. refresh_rates does one round: it claims the busy flag, takes a snapshot, applies
 * the skip rules, merges the downloads in a history keyed by date and stores a new table. The
 * background loop calls it unforced and the command calls it forced; both announce the outcome
 * through the event sink.
 */
#include "rates/refresh.hpp"

#include <chrono>
#include <cstdio>
#include <set>

namespace od::rates {
namespace {

constexpr std::uint64_t kDayMs = 86'400'000;
constexpr std::uint64_t kPublishedAfterMs = 54'000'000;  // 15:00 UTC

bool attempted_within_the_hour(const RateTable& table, std::uint64_t now) {
  if (!table.attempted_at) return false;
  // An attempt stamped later than now, after the clock was set back, counts as zero time ago.
  // Unsigned subtraction would wrap to a huge gap and allow a retry at once.
  std::uint64_t since = now > *table.attempted_at ? now - *table.attempted_at : 0;
  return since < kRetryGapMs;
}

bool should_skip(const RateTable& table, std::uint64_t now) {
  // Dates in this form compare correctly as text, and the last one is the newest because the table
  // is ascending.
  if (!table.dates.empty() && table.dates.back() >= expected_date(now)) return true;
  return attempted_within_the_hour(table, now);
}

// Absent cells get no entry in the day's map, so table_of turns them back into empty cells. The
// extra bounds keep a table with too few rows or cells from being read past its end.
RateHistory history_of(const RateTable& table) {
  RateHistory out;
  for (std::size_t d = 0; d < table.dates.size() && d < table.rates.size(); ++d) {
    auto& day = out[table.dates[d]];
    const auto& row = table.rates[d];
    for (std::size_t c = 0; c < table.currencies.size() && c < row.size(); ++c)
      if (row[c]) day[table.currencies[c]] = *row[c];
  }
  return out;
}

RateTable table_of(const RateHistory& history) {
  RateTable t;
  // The set yields the codes of all days sorted and without repeats. With USD on one day and GBP
  // and USD on the next, the columns are GBP, USD and the first day's GBP cell stays empty.
  std::set<std::string> codes;
  for (const auto& [date, day] : history)
    for (const auto& [code, rate] : day) codes.insert(code);
  t.currencies.assign(codes.begin(), codes.end());
  t.dates.reserve(history.size());
  t.rates.reserve(history.size());
  for (const auto& [date, day] : history) {
    t.dates.push_back(date);
    auto& row = t.rates.emplace_back(t.currencies.size());
    for (std::size_t c = 0; c < t.currencies.size(); ++c)
      if (auto it = day.find(t.currencies[c]); it != day.end()) row[c] = it->second;
  }
  return t;
}

// The working history after this refresh's downloads.
Result<RateHistory> download(const RateTable& snapshot, const RateSource& source) {
  RateHistory work;
  if (snapshot.dates.empty()) {
    auto history = fetch_history_zip(source);
    if (!history) return history;
    work = std::move(*history);
  } else {
    work = history_of(snapshot);
  }
  auto feed = http_get_bytes(source.feed_url(), source.limits);
  if (!feed) return fail(feed.error());
  RateHistory days =
      parse_rates_xml(std::string_view(reinterpret_cast<const char*>(feed->data()), feed->size()));
  // An answer without rates (a portal's HTML page with status 200, say) is no success.
  if (days.empty()) return fail("Ongeldig antwoord van de ECB: er staan geen koersen in");
  // A date in the feed replaces the stored day entirely, so a currency the feed omits for that
  // date disappears there; dates outside the feed are kept.
  for (auto& [date, day] : days) work[date] = std::move(day);
  return work;
}

}  // namespace

std::uint64_t system_now_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned time.
  return ms.count() > 0 ? static_cast<std::uint64_t>(ms.count()) : 0;
}

std::string expected_date(std::uint64_t now_ms) {
  // Days since 1970-01-01, a Thursday, so (d + 3) % 7 is 0 on Monday and 5 or 6 at the weekend.
  // Monday 1970-01-05 at 14:00 UTC has d = 4; before 15:00 it becomes 3, a Sunday, and the loop
  // steps back to 1, Friday 1970-01-02. The number is signed because the step back can pass below
  // zero.
  std::int64_t d = static_cast<std::int64_t>(now_ms / kDayMs);
  if (now_ms % kDayMs < kPublishedAfterMs) --d;
  while ((d + 3) % 7 == 5 || (d + 3) % 7 == 6) --d;
  std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{d}}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

Result<RateHistory> fetch_history_zip(const RateSource& source) {
  auto bytes = http_get_bytes(source.history_url(), source.limits);
  if (!bytes) return fail(bytes.error());
  auto text = read_first_zip_entry(*bytes);
  if (!text) return fail(text.error());
  RateHistory history = parse_history_csv(*text);
  if (history.empty()) return fail("Ongeldig antwoord van de ECB: de koersgeschiedenis bevat geen koersen");
  return history;
}

RefreshOutcome refresh_rates(EcbRates& state, bool force, const RateSource& source, const Clock& now_ms) {
  // The flag is taken before the snapshot: a snapshot taken earlier could predate a concurrent refresh's
  // store, and storing on top of it would bring the older table back.
  BusyClaim claim(state);
  if (!claim.held()) return RefreshOutcome::Skipped;
  RateTable snapshot = state.snapshot();
  const std::uint64_t now = now_ms();
  if (!force && should_skip(snapshot, now)) return RefreshOutcome::Skipped;

  auto work = download(snapshot, source);
  if (!work) {
    // Only the attempt's time and error change; the old rates and fetched_at are stored back, and
    // the new time starts the retry gap.
    snapshot.attempted_at = now;
    snapshot.last_error = work.error();
    state.store(std::move(snapshot));
    return RefreshOutcome::Failed;
  }
  // The new table starts without last_error, so a success clears an earlier failure.
  RateTable fresh = table_of(*work);
  fresh.fetched_at = now;
  fresh.attempted_at = now;
  state.store(std::move(fresh));
  return RefreshOutcome::Updated;
}

Result<RateTable> refresh_ecb_rates(EcbRates& state, const RateSource& source, const Clock& now,
                                    EventSink& events) {
  RefreshOutcome outcome = refresh_rates(state, true, source, now);
  events.emit(kRatesUpdatedEvent, nullptr);
  RateTable table = state.snapshot();
  // A forced refresh is still skipped while another one runs; the caller then gets the table as it
  // stands, not an error.
  if (outcome == RefreshOutcome::Failed && table.last_error) return fail(*table.last_error);
  return table;
}

void StopSignal::stop() {
  {
    // Setting the flag under the mutex keeps a waiter from missing the wake-up between testing the
    // flag and going to sleep.
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wake_.notify_all();
}

bool StopSignal::wait_for(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  // The flag is tested before sleeping too, so a stop that came earlier returns at once; a
  // spurious wake-up does not end the wait.
  return wake_.wait_for(lock, d, [this] { return stopped_; });
}

void run_refresh_loop(const std::function<RefreshOutcome()>& refresh, EventSink& events,
                      std::chrono::milliseconds interval, StopSignal& stop) {
  do {
    if (refresh() != RefreshOutcome::Skipped) events.emit(kRatesUpdatedEvent, nullptr);
  } while (!stop.wait_for(interval));
}

void ecb_refresh_loop(std::shared_ptr<EcbRates> state, RateSource source, Clock now, EventSink& events,
                      std::chrono::milliseconds interval, std::shared_ptr<StopSignal> stop) {
  // The shared pointers keep the state and the signal alive while the loop runs; the event sink is
  // only a reference and must outlive it.
  run_refresh_loop([&] { return refresh_rates(*state, false, source, now); }, events, interval, *stop);
}

}  // namespace od::rates
