// Keeping the rate table current: the freshness rules, the downloads and the merge, the command that
// forces a refresh, and the background loop.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "common/events.hpp"
#include "common/result.hpp"
#include "rates/ecb_feed.hpp"
#include "rates/ecb_rates.hpp"
#include "rates/rate_source.hpp"

namespace od::rates {

inline constexpr std::string_view kRatesUpdatedEvent = "ecb-rates-updated";
// A failed or fruitless attempt is not repeated within the hour.
inline constexpr std::uint64_t kRetryGapMs = 3'600'000;
inline constexpr std::chrono::milliseconds kRefreshInterval{1'800'000};

// Milliseconds since 1970-01-01 UTC; tests pass a fixed clock.
using Clock = std::function<std::uint64_t()>;
std::uint64_t system_now_ms();

// The newest date the ECB can have published at `now_ms`: today from 15:00 UTC on, otherwise the day
// before, stepped back over weekends. YYYY-MM-DD.
std::string expected_date(std::uint64_t now_ms);

// The history of the ZIP: its first entry read as the CSV.
Result<RateHistory> fetch_history_zip(const RateSource& source);

// One refresh. Not forced: skipped while the table has the expected date or the last attempt is less than
// an hour old. Always skipped while another refresh runs. An empty table loads the history first; the
// 90-day feed then replaces whole dates. A failure keeps the table and records the time and the error.
RefreshOutcome refresh_rates(EcbRates& state, bool force, const RateSource& source, const Clock& now);

// The command: a forced refresh, then "ecb-rates-updated" whatever came of it; the current table, or the
// refresh's error when it failed.
Result<RateTable> refresh_ecb_rates(EcbRates& state, const RateSource& source, const Clock& now,
                                    EventSink& events);

// Lets a waiting loop end early (tests); the program's loop is never stopped.
class StopSignal {
 public:
  void stop();
  // Waits up to `d`; true when stopped.
  bool wait_for(std::chrono::milliseconds d);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
};

// Runs `refresh` at once and then after every interval until stopped; "ecb-rates-updated" after every
// outcome that was not Skipped.
void run_refresh_loop(const std::function<RefreshOutcome()>& refresh, EventSink& events,
                      std::chrono::milliseconds interval, StopSignal& stop);

// The body of the refresher thread.
void ecb_refresh_loop(std::shared_ptr<EcbRates> state, RateSource source, Clock now, EventSink& events,
                      std::chrono::milliseconds interval = kRefreshInterval,
                      std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>());

}  // namespace od::rates
