#include "explorer/search/search_scan.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <thread>

#include <sys/stat.h>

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
  options.read_metadata = false;         // read when a search needs them
  return platform::enumerate_dir(folder, options, visit);
}

// A folder waiting to be listed, with the texts its entries' texts start with.
struct PendingFolder {
  std::string native;
  std::string display;   // display path
  std::string relative;  // lower-cased display path below the root; empty for the root
  bool cut_ok = true;    // false when the root's display path does not end on a character boundary
};

struct WalkState {
  WalkState(const FolderLister& l, const std::string& r, std::size_t c) : lister(l), root(r), cap(c) {}

  const FolderLister& lister;
  const std::string& root;
  std::size_t cap;

  std::mutex queue_mutex;
  std::condition_variable changed;
  std::vector<PendingFolder> queue;  // last in first out
  int busy = 0;
  bool failed = false;
  std::exception_ptr failure;

  std::mutex result_mutex;
  std::shared_ptr<ScanList> results = std::make_shared<ScanList>();

  std::atomic<std::size_t> kept{0};
  std::atomic<bool> truncated{false};
  std::atomic<std::size_t> unreadable{0};
  std::atomic<int> root_error{0};
};

bool is_ascii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void append_ascii_lower(std::string& out, std::string_view s) {
  for (char c : s) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One worker's buffers, reused from folder to folder: the texts of a folder's entries are written into
// one string and copied into a block of their own once the folder is done, so a folder of a thousand
// files costs a handful of allocations instead of thousands (the program runs with two malloc arenas,
// which every walker would otherwise queue for).
struct FolderBuffers {
  struct Texts {
    std::size_t path, path_len, name, name_len, relative, relative_len, extension_len;
  };
  std::string text;
  std::vector<Texts> spans;
  std::vector<ScanEntry> entries;
  std::vector<PendingFolder> subfolders;

  void clear() {
    text.clear();
    spans.clear();
    entries.clear();
    subfolders.clear();
  }
};

// Writes the texts of one entry: the same as display_path, lower_text(lossy_utf8(name)) and scan_relative
// give for the whole path, built from the folder's texts because the display form and the lower-casing
// both work character by character and "/" ends a character.
void add_entry(FolderBuffers& b, const PendingFolder& folder, const platform::DirEntryInfo& info) {
  FolderBuffers::Texts t{};
  std::string& out = b.text;
  const bool ascii = is_ascii(info.name);
  const std::string escaped = ascii ? std::string() : path_to_text(info.name);
  const std::string_view shown = ascii ? std::string_view(info.name) : std::string_view(escaped);

  t.path = out.size();
  out += folder.display;
  if (folder.display.empty() || folder.display.back() != '/') out += '/';
  out += shown;
  t.path_len = out.size() - t.path;

  t.name = out.size();
  if (ascii) append_ascii_lower(out, info.name);
  else out += lower_text(lossy_utf8(info.name));
  t.name_len = out.size() - t.name;

  t.relative = out.size();
  if (folder.cut_ok) {
    out += folder.relative;
    if (!folder.relative.empty()) out += '/';
    if (ascii) append_ascii_lower(out, shown);
    else out += lower_text(shown);
  }
  t.relative_len = out.size() - t.relative;

  if (!info.is_dir) {
    const std::string_view name(out.data() + t.name, t.name_len);
    t.extension_len = scan_extension(name).size();
  }
  b.spans.push_back(t);

  ScanEntry e;
  e.is_dir = info.is_dir;
  if (info.has_metadata) {
    if (!e.is_dir) e.size = info.size;
    e.modified_ms = modified_ms_from_timespec(info.mtime_sec, info.mtime_nsec);
  } else {
    e.metadata.value.store(Metadata::Unread, std::memory_order_relaxed);
  }
  b.entries.push_back(e);

  if (info.is_dir) {
    PendingFolder sub;
    sub.native = join_path(folder.native, info.name, PathStyle::Posix);
    sub.display.assign(out, t.path, t.path_len);
    sub.relative.assign(out, t.relative, t.relative_len);
    sub.cut_ok = folder.cut_ok;
    b.subfolders.push_back(std::move(sub));
  }
}

// Copies the folder's texts into a block of their own and points the entries at it.
std::unique_ptr<char[]> seal_folder(FolderBuffers& b) {
  std::unique_ptr<char[]> block(new char[b.text.size()]);
  std::memcpy(block.get(), b.text.data(), b.text.size());
  const char* base = block.get();
  for (std::size_t i = 0; i < b.entries.size(); ++i) {
    const auto& t = b.spans[i];
    ScanEntry& e = b.entries[i];
    e.path = std::string_view(base + t.path, t.path_len);
    e.name = std::string_view(base + t.name, t.name_len);
    e.relative = std::string_view(base + t.relative, t.relative_len);
    e.extension = e.name.substr(e.name.size() - t.extension_len);
  }
  return block;
}

// Lists one folder into the buffers. Stops at the entry cap.
void walk_folder(WalkState& s, const PendingFolder& folder, FolderBuffers& b) {
  auto outcome = s.lister(folder.native, [&](const platform::DirEntryInfo& info) {
    if (info.hidden || info.is_link) return true;
    if (s.kept.fetch_add(1, std::memory_order_relaxed) >= s.cap) {
      s.truncated.store(true, std::memory_order_relaxed);
      return false;
    }
    add_entry(b, folder, info);
    return true;
  });
  if (outcome.open_error != 0) {
    if (folder.native == s.root) s.root_error.store(outcome.open_error);
    else s.unreadable.fetch_add(1, std::memory_order_relaxed);
  }
}

// One scan thread. A worker never holds two locks at once; a failure stops every worker.
void walk_worker(WalkState& s) {
  FolderBuffers b;
  for (;;) {
    PendingFolder folder;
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
    b.clear();
    std::unique_ptr<char[]> block;
    try {
      walk_folder(s, folder, b);
      if (!b.entries.empty()) block = seal_folder(b);
    } catch (...) {
      std::lock_guard lock(s.queue_mutex);
      if (!s.failure) s.failure = std::current_exception();
      s.failed = true;
      --s.busy;
      s.changed.notify_all();
      return;
    }
    if (block) {
      // An exact copy, so the worker's buffer keeps its room for the next folder.
      std::vector<ScanEntry> chunk(b.entries.begin(), b.entries.end());
      std::lock_guard lock(s.result_mutex);
      s.results->add(std::move(chunk), std::move(block));
    }
    {
      std::lock_guard lock(s.queue_mutex);
      s.queue.insert(s.queue.end(), std::make_move_iterator(b.subfolders.begin()),
                     std::make_move_iterator(b.subfolders.end()));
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

ScanList::ScanList(std::vector<ScanEntry> entries) { add(std::move(entries), nullptr); }

void ScanList::add(std::vector<ScanEntry> chunk, std::unique_ptr<char[]> texts) {
  size_ += chunk.size();
  chunks_.push_back(std::move(chunk));
  if (texts) texts_.push_back(std::move(texts));
}

bool read_entry_metadata(const ScanEntry& e) {
  auto& state = e.metadata.value;
  Metadata m = state.load(std::memory_order_acquire);
  while (m == Metadata::Unread || m == Metadata::Reading) {
    if (m == Metadata::Reading) {
      state.wait(Metadata::Reading, std::memory_order_acquire);
      m = state.load(std::memory_order_acquire);
      continue;
    }
    // Made before the entry is claimed: nothing after the claim may throw, or the waiters would wait on.
    const std::string native = path_from_text(e.path);
    if (!state.compare_exchange_strong(m, Metadata::Reading, std::memory_order_acquire)) continue;
    struct stat st {};
    const bool same_kind =
        ::lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && S_ISDIR(st.st_mode) == e.is_dir;
    if (same_kind) {
      e.size = e.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
      e.modified_ms = modified_ms_from_timespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    }
    m = same_kind ? Metadata::Ready : Metadata::Gone;
    state.store(m, std::memory_order_release);
    state.notify_all();
  }
  return m == Metadata::Ready;
}

void read_entries_metadata(const std::vector<const ScanEntry*>& entries) {
  // Below this a single thread is quicker than starting more.
  constexpr std::size_t kPerThread = 2048;
  const std::size_t wanted = entries.size() / kPerThread;
  const std::size_t count = std::min<std::size_t>(wanted, walker_count(std::thread::hardware_concurrency()));
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < entries.size();)
      read_entry_metadata(*entries[i]);
  };
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < count; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (...) {
      break;  // fewer threads still read every entry
    }
  }
  work();
  for (auto& h : helpers) h.join();
}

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
  WalkState s(lister, root, settings.cap);
  {
    PendingFolder top;
    top.native = root;
    top.display = display_path(root);
    // Entries' relative paths start after the root's display path and one separator.
    const std::size_t prefix_len = trim_trailing_separators(top.display, PathStyle::Posix).size() + 1;
    const std::string child = top.display + (top.display.ends_with('/') ? "x" : "/x");
    top.cut_ok = scan_relative(child, prefix_len) == "x";
    s.queue.push_back(std::move(top));
  }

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

  Scan scan{std::move(s.results), s.truncated.load()};
  cache.store(key, scan);
  return scan;
}

}  // namespace od::explorer
