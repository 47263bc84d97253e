// The search scan: a parallel walk of a folder tree into one shared list of ScanEntry records, and
// the process-wide cache that keeps a few recent scans so refined queries only filter.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "explorer/search/scan_entry.hpp"
#include "platform/dir_enum.hpp"

namespace od::explorer {

struct Scan {
  std::shared_ptr<const ScanList> entries;
  bool truncated = false;
};

// Lists one folder; tests replace it to count, shape or break the walk.
using FolderLister = std::function<platform::EnumOutcome(
    const std::string& folder, const std::function<bool(const platform::DirEntryInfo&)>& visit)>;

inline constexpr std::size_t kScanEntryCap = 1'000'000;

struct ScanSettings {
  FolderLister lister;  // empty: the platform enumeration, hidden entries skipped, links not followed
  std::size_t cap = kScanEntryCap;
  unsigned threads = 0;  // 0: from the processor count
};

// Reads the size and time of an entry the walk left unread, once, safely from any thread. False when the
// entry is gone or is no longer the kind of entry the walk saw (such an entry is no hit).
bool read_entry_metadata(const ScanEntry& entry);

// The same for many entries at once, on several threads.
void read_entries_metadata(const std::vector<const ScanEntry*>& entries);

// Walker threads for a reported processor count: 0 gives 4, otherwise 2 to 8.
unsigned walker_count(unsigned reported_processors);

// Extension of a file's lower-cased name: after the last ".", empty when none or when the dot ends the name.
std::string scan_extension(std::string_view lower_name);

// The entry's path below the root, lower-cased; prefix_len = bytes of the root's display path without
// trailing separators, plus one. Empty when the cut does not fall on a character boundary.
std::string scan_relative(std::string_view display, std::size_t prefix_len);

// A few recent scans by root key. Reused while younger than 60 seconds; at most 4 roots.
class SearchCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::size_t kMaxRoots = 4;
  static constexpr std::chrono::seconds kReuseFor{60};

  explicit SearchCache(Clock clock = {});

  std::optional<Scan> lookup(const std::string& key) const;
  // Evicts the oldest entry first when 4 or more are held, also when the key is already present.
  void store(const std::string& key, Scan scan);
  void clear();
  std::size_t size() const;
  bool contains(const std::string& key) const;

 private:
  struct Entry {
    std::chrono::steady_clock::time_point scanned_at;
    Scan scan;
  };
  std::chrono::steady_clock::time_point now() const;

  Clock clock_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// The one cache of this process; clear_search_cache() empties it.
SearchCache& process_search_cache();

// The cache key of a canonical root: its display path. POSIX names are case-sensitive, so no case folding.
std::string search_cache_key(std::string_view canonical_root);

// Scans the canonical root (or reuses the cached scan unless fresh) and stores the result in the cache.
// Fails when the root itself cannot be listed or a walker fails; the cache is then left as it was.
Result<Scan> search_scan_task(const std::string& canonical_root, bool fresh, SearchCache& cache,
                              const ScanSettings& settings = {});

}  // namespace od::explorer
