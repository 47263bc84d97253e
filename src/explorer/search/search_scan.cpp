#include "explorer/search/search_scan.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <iterator>
#include <thread>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/dir_listing.hpp"

namespace od::explorer {
namespace {

// Most names are ASCII: spare them the Unicode case mapping.
std::string lower_text(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return to_lower(s);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

platform::EnumOutcome platform_lister(const std::string& folder,
                                      const std::function<bool(const platform::DirEntryInfo&)>& visit) {
  platform::EnumOptions options;
  options.skip_hidden = true;
  options.follow_links_for_dir = false;  // links are skipped anyway
  return platform::enumerate_dir(folder, options, visit);
}

struct WalkState {
  WalkState(const FolderLister& l, const std::string& r, std::size_t c, std::size_t p)
      : lister(l), root(r), cap(c), prefix_len(p) {}

  const FolderLister& lister;
  const std::string& root;
  std::size_t cap;
  std::size_t prefix_len;

  std::mutex queue_mutex;
  std::condition_variable changed;
  std::vector<std::string> queue;  // native folder paths, last in first out
  int busy = 0;
  bool failed = false;
  std::exception_ptr failure;

  std::mutex result_mutex;
  std::vector<ScanEntry> results;

  std::atomic<std::size_t> kept{0};
  std::atomic<bool> truncated{false};
  std::atomic<std::size_t> unreadable{0};
  std::atomic<int> root_error{0};
};

ScanEntry make_entry(const WalkState& s, const std::string& full, const platform::DirEntryInfo& info) {
  ScanEntry e;
  e.path = display_path(full);
  e.name = lower_text(lossy_utf8(info.name));
  e.relative = scan_relative(e.path, s.prefix_len);
  e.is_dir = info.is_dir;
  if (!e.is_dir) {
    e.extension = scan_extension(e.name);
    e.size = info.size;
  }
  e.modified_ms = modified_ms_from_timespec(info.mtime_sec, info.mtime_nsec);
  return e;
}

// Lists one folder into entries and subfolders. Stops at the entry cap.
void walk_folder(WalkState& s, const std::string& folder, std::vector<ScanEntry>& entries,
                 std::vector<std::string>& subfolders) {
  auto outcome = s.lister(folder, [&](const platform::DirEntryInfo& info) {
    if (info.hidden || info.is_link || !info.has_metadata) return true;
    if (s.kept.fetch_add(1, std::memory_order_relaxed) >= s.cap) {
      s.truncated.store(true, std::memory_order_relaxed);
      return false;
    }
    std::string full = join_path(folder, info.name, PathStyle::Posix);
    entries.push_back(make_entry(s, full, info));
    if (info.is_dir) subfolders.push_back(std::move(full));
    return true;
  });
  if (outcome.open_error != 0) {
    if (folder == s.root) s.root_error.store(outcome.open_error);
    else s.unreadable.fetch_add(1, std::memory_order_relaxed);
  }
}

// One scan thread. A worker never holds two locks at once; a failure stops every worker.
void walk_worker(WalkState& s) {
  for (;;) {
    std::string folder;
    {
      std::unique_lock lock(s.queue_mutex);
      while (s.queue.empty() && !s.failed) {
        if (s.busy == 0) {
          s.changed.notify_all();
          return;
        }
        s.changed.wait(lock);
      }
      if (s.failed) return;
      folder = std::move(s.queue.back());
      s.queue.pop_back();
      ++s.busy;
    }
    std::vector<ScanEntry> entries;
    std::vector<std::string> subfolders;
    try {
      walk_folder(s, folder, entries, subfolders);
    } catch (...) {
      std::lock_guard lock(s.queue_mutex);
      if (!s.failure) s.failure = std::current_exception();
      s.failed = true;
      --s.busy;
      s.changed.notify_all();
      return;
    }
    {
      std::lock_guard lock(s.result_mutex);
      s.results.insert(s.results.end(), std::make_move_iterator(entries.begin()),
                       std::make_move_iterator(entries.end()));
    }
    {
      std::lock_guard lock(s.queue_mutex);
      s.queue.insert(s.queue.end(), std::make_move_iterator(subfolders.begin()),
                     std::make_move_iterator(subfolders.end()));
      --s.busy;
      s.changed.notify_all();
    }
  }
}

std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return std::string("Het doorzoeken van de map is mislukt: ") + e.what();
  } catch (...) {}
  return "Het doorzoeken van de map is mislukt";
}

}  // namespace

unsigned walker_count(unsigned reported) {
  if (reported == 0) return 4;
  return std::clamp(reported, 2u, 8u);
}

std::string scan_extension(std::string_view lower_name) {
  const auto dot = lower_name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == lower_name.size()) return {};
  return std::string(lower_name.substr(dot + 1));
}

std::string scan_relative(std::string_view display, std::size_t prefix_len) {
  if (display.size() < prefix_len) return {};
  if (prefix_len < display.size() && (static_cast<unsigned char>(display[prefix_len]) & 0xC0) == 0x80)
    return {};
  return lower_text(display.substr(prefix_len));
}

SearchCache::SearchCache(Clock clock) : clock_(std::move(clock)) {}

std::chrono::steady_clock::time_point SearchCache::now() const {
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

std::optional<Scan> SearchCache::lookup(const std::string& key) const {
  const auto t = now();
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  auto age = std::max(t - it->second.scanned_at, std::chrono::steady_clock::duration::zero());
  if (age >= kReuseFor) return std::nullopt;
  return it->second.scan;
}

void SearchCache::store(const std::string& key, Scan scan) {
  const auto t = now();
  std::lock_guard lock(mutex_);
  if (entries_.size() >= kMaxRoots) {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.scanned_at < oldest->second.scanned_at) oldest = it;
    entries_.erase(oldest);
  }
  entries_.insert_or_assign(key, Entry{t, std::move(scan)});
}

void SearchCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::size_t SearchCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

bool SearchCache::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return entries_.count(key) != 0;
}

SearchCache& process_search_cache() {
  static SearchCache cache;
  return cache;
}

std::string search_cache_key(std::string_view canonical_root) {
  return identity_key(display_path(canonical_root), PathStyle::Posix);
}

Result<Scan> search_scan_task(const std::string& root, bool fresh, SearchCache& cache,
                              const ScanSettings& settings) {
  const std::string key = search_cache_key(root);
  if (!fresh)
    if (auto cached = cache.lookup(key)) return *std::move(cached);

  const FolderLister lister = settings.lister ? settings.lister : FolderLister(platform_lister);
  WalkState s(lister, root, settings.cap,
              trim_trailing_separators(display_path(root), PathStyle::Posix).size() + 1);
  s.queue.push_back(root);

  const unsigned count =
      settings.threads ? settings.threads : walker_count(std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  workers.reserve(count);
  try {
    for (unsigned i = 0; i < count; ++i) workers.emplace_back(walk_worker, std::ref(s));
  } catch (...) {
    if (workers.empty()) return fail(failure_text(std::current_exception()));
    // Fewer threads than planned still finish the walk.
  }
  for (auto& w : workers) w.join();

  if (s.failure) return fail(failure_text(s.failure));
  if (int err = s.root_error.load()) return fail(describe_io_error(display_path(root), err));
  if (auto n = s.unreadable.load())
    std::fprintf(stderr, "search_files: %s: %zu folder(s) could not be read and were skipped\n",
                 display_path(root).c_str(), n);

  Scan scan{std::make_shared<const std::vector<ScanEntry>>(std::move(s.results)), s.truncated.load()};
  cache.store(key, scan);
  return scan;
}

}  // namespace od::explorer
