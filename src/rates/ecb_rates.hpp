// The shared rate state: the current table behind a lock, its cache file and the busy flag that lets one
// refresh run at a time. Nobody holds the lock during I/O: readers take snapshots, a refresh stores a whole
// new table.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "common/atomic_save.hpp"
#include "rates/rate_table.hpp"

namespace od::rates {

inline constexpr std::string_view kRatesFileName = "ecb-rates.json";

enum class RefreshOutcome { Skipped = 0, Updated = 1, Failed = 2 };

class EcbRates {
 public:
  // Reads the cache: missing, unreadable or malformed gives the empty table (a damaged file is moved aside
  // to ".bad" before the first store replaces it).
  static std::shared_ptr<EcbRates> load(std::string path);

  EcbRates(std::string path, RateTable table) : file_(std::move(path)), table_(std::move(table)) {}

  const std::string& path() const { return file_.path(); }

  // A deep copy of the current table.
  RateTable snapshot() const;

  // Saves the table ("ecb-rates.json.tmp", then renamed over the cache) and makes it the current one, also
  // when saving failed: memory always holds the newest table. Only the holder of the busy flag stores.
  void store(RateTable table);

  // True when this caller now holds the flag; false when a refresh is already running.
  bool try_claim() { return !busy_.exchange(true); }
  void release() { busy_.store(false); }

 private:
  JsonStateFile file_;
  mutable std::mutex mutex_;
  RateTable table_;
  std::atomic<bool> busy_{false};
};

// Holds the busy flag for one refresh and clears it on every return.
class BusyClaim {
 public:
  explicit BusyClaim(EcbRates& rates) : rates_(rates), held_(rates.try_claim()) {}
  ~BusyClaim() {
    if (held_) rates_.release();
  }
  BusyClaim(const BusyClaim&) = delete;
  BusyClaim& operator=(const BusyClaim&) = delete;
  bool held() const { return held_; }

 private:
  EcbRates& rates_;
  bool held_;
};

}  // namespace od::rates
