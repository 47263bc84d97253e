/*
 * Tests folder scans without a disk or real waiting: the folders come from a map in memory and the
 * cache's time from a variable. A test fills the tree, hands its lister to search_scan_task
 * through the settings, and reads the entries or the cache afterwards. Worker threads call the
 * lister during a scan, so the tree must be complete before a scan starts and stay unchanged until
 * it ends.
 */
#include "explorer/search/search_scan.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <stdexcept>

#include "common/paths.hpp"
#include "common/temp_dir.hpp"
#include "common/unicode.hpp"
#include "explorer/search/search_files.hpp"

namespace od::explorer {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// The result is kept between 2 and 8, so 1 becomes 2 and 12 becomes 8. Zero is what the standard
// library reports when it cannot tell the number of cores, and gives 4 instead of the lower bound.
TEST(ScanHelpers, WalkerCount) {
  struct Case {
    unsigned reported, expected;
  } cases[] = {{0, 4}, {1, 2}, {2, 2}, {3, 3}, {8, 8}, {12, 8}};
  for (const auto& c : cases) EXPECT_EQ(walker_count(c.reported), c.expected) << c.reported;
}

// The prefix is the length of the root plus one for the separator: "/data" has 5 bytes, so 6.
// Lower-casing can change the byte length of a text, so the cut has to come first or the prefix
// would no longer fit.
TEST(ScanHelpers, ExtensionAndRelative) {
  struct Ext {
    const char* name;
    const char* extension;
  } exts[] = {{"rapport.pdf", "pdf"}, {"rapport.", ""},   {".gitignore", "gitignore"},
              {"leesmij", ""},        {"a.tar.gz", "gz"}, {"x.\xC3\xA9", "\xC3\xA9"}};
  for (const auto& c : exts) EXPECT_EQ(scan_extension(c.name), c.extension) << c.name;

  // Cut first, then lower-case; a cut inside a character gives nothing.
  EXPECT_EQ(scan_relative("/data/Sub/A.PDF", 6), "sub/a.pdf");
  EXPECT_EQ(scan_relative("/Data/A.pdf", 1), "data/a.pdf");  // root "/" trims to "", prefix 1
  EXPECT_EQ(scan_relative("/d/\xC3\x89x", 4), "");           // byte 4 continues the É
  // The É takes bytes 3 and 4, so a cut at 3 keeps it whole.
  EXPECT_EQ(scan_relative("/d/\xC3\x89x", 3), "\xC3\xA9x");
  // The prefix lies past the end of this two-byte path; that gives an empty text, not an
  // exception.
  EXPECT_EQ(scan_relative("/d", 3), "");
}

// A fake clock and a lister over an in-memory tree that counts how often the root is listed.
struct FakeTree {
  std::map<std::string, std::vector<std::pair<std::string, bool>>> folders;  // folder -> (name, is_dir)
  // Atomic because the lister may run on a worker thread.
  std::atomic<int> root_listings{0};
  // The folder whose listing throws. Tests set and clear it between scans, never during one.
  std::string throw_on;

  // The returned function points back at this tree, so the tree must stay in place and outlive the
  // settings that hold it.
  FolderLister lister() {
    return
        [this](const std::string& folder, const std::function<bool(const platform::DirEntryInfo&)>& visit) {
          if (folder == "/r") ++root_listings;
          if (folder == throw_on) throw std::runtime_error("kapotte schijf");
          platform::EnumOutcome out;
          auto it = folders.find(folder);
          if (it == folders.end()) {
            // An unknown folder is reported through the outcome, as a failed open would be; only
            // throw_on leads to an exception.
            out.open_error = ENOENT;
            return out;
          }
          for (const auto& [name, is_dir] : it->second) {
            platform::DirEntryInfo info;
            info.name = name;
            info.hidden = name.starts_with(".");
            info.is_dir = is_dir;
            // The folders need not exist on disk, so the entry says it already brought its
            // metadata along.
            info.has_metadata = true;
            // A visitor that returns false wants no more entries, and the listing ends early.
            if (!visit(info)) break;
          }
          return out;
        };
  }
};

// The cache's clock and the lister both hold pointers into this object, so a copy would still use
// the time and the tree of the first one. Tests build it in place.
struct CacheFixture {
  std::chrono::steady_clock::time_point now{};
  SearchCache cache{[this] { return now; }};
  FakeTree tree;
  ScanSettings settings;
  CacheFixture() {
    // Five roots, one more than the cache keeps.
    for (const char* root : {"/r", "/s", "/t", "/u", "/v"}) tree.folders[root] = {{"a.pdf", false}};
    settings.lister = tree.lister();
  }
  // Gives 1 when "/r" was really listed and 0 when the cache answered. Listings of other roots are
  // not counted, so for those the result says nothing and callers ignore it.
  int scans(const std::string& root, bool fresh = false) {
    const int before = tree.root_listings;
    EXPECT_TRUE(search_scan_task(root, fresh, cache, settings));
    return tree.root_listings - before;
  }
};

TEST(SearchCacheTest, ReuseWindowFreshAndClear) {
  CacheFixture f;
  // The steps share one cache and must run in this order, as each age is measured from the scan an
  // earlier step stored.
  struct Step {
    std::chrono::seconds at;
    bool fresh;
    int scans;
  } steps[] = {
      {0s, false, 1},                    // first scan
      {59s, false, 0},                   // reused
      {60s, false, 1},                   // exactly 60 s old: scanned again, stored at 60 s
      {61s, false, 0},  {62s, true, 1},  // fresh always scans and replaces
      {121s, false, 0},                  // 59 s after the fresh scan
  };
  for (const auto& s : steps) {
    f.now = std::chrono::steady_clock::time_point(s.at);
    EXPECT_EQ(f.scans("/r", s.fresh), s.scans) << s.at.count();
  }
  f.now -= 30s;  // a clock that runs backwards counts as no time passed
  EXPECT_EQ(f.scans("/r"), 0);
  f.cache.clear();
  // The scan was still reusable just before, so this new one is due to clear() alone.
  EXPECT_EQ(f.scans("/r"), 1);
}

TEST(SearchCacheTest, AtMostFourRootsOldestGoesFirst) {
  CacheFixture f;
  int t = 0;
  for (const char* root : {"/r", "/s", "/t", "/u"}) {
    // One second apart, so it is certain which root is the oldest.
    f.now = std::chrono::steady_clock::time_point(std::chrono::seconds(t++));
    f.scans(root);
  }
  EXPECT_EQ(f.cache.size(), 4u);
  // A fresh scan of a cached root still evicts the oldest first: /r goes, /t is replaced.
  f.now = std::chrono::steady_clock::time_point(10s);
  f.scans("/t", true);
  EXPECT_EQ(f.cache.size(), 3u);
  EXPECT_FALSE(f.cache.contains("/r"));
  EXPECT_TRUE(f.cache.contains("/t"));
  // Three roots are cached, so "/v" fits without eviction. "/r" then finds four, and "/s", stored
  // at 1 s, has to go before "/u" at 3 s.
  f.scans("/v");
  f.scans("/r");
  EXPECT_EQ(f.cache.size(), 4u);
  EXPECT_FALSE(f.cache.contains("/s"));  // the oldest left after /r
}

// The folder "sub" is an entry too, so "files" counts it: 6 means "sub" plus five files, one over
// the cap of 5. Reaching the cap exactly is not truncation; only an entry that no longer fits is.
TEST(SearchScan, CapKeepsExactlyCapEntries) {
  struct Case {
    int files;
    std::size_t scanned;
    bool truncated;
  } cases[] = {{5, 5, false}, {6, 5, true}, {4, 4, false}};
  for (const auto& c : cases) {
    FakeTree tree;
    // Spread over a subfolder too, so the cap is shared between workers.
    tree.folders["/r"] = {{"sub", true}};
    for (int i = 0; i < c.files - 1; ++i) tree.folders["/r/sub"].push_back({"f" + std::to_string(i), false});
    SearchCache cache;
    ScanSettings settings{tree.lister(), 5, 3};
    auto scan = search_scan_task("/r", false, cache, settings);
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->entries->size(), c.scanned) << c.files;
    EXPECT_EQ(scan->truncated, c.truncated) << c.files;
  }
}

TEST(SearchScan, FailingWalkerEndsTheScanAndLeavesTheCache) {
  FakeTree tree;
  tree.folders["/r"] = {{"a", true}, {"b", true}, {"c", true}};
  for (const char* sub : {"/r/a", "/r/b", "/r/c"}) tree.folders[sub] = {{"x.pdf", false}};
  // Fewer workers than the three subfolders, and more, so that some have nothing to do when one
  // fails.
  for (unsigned threads : {2u, 8u}) {
    SearchCache cache;
    ScanSettings settings{tree.lister(), kScanEntryCap, threads};
    ASSERT_TRUE(search_scan_task("/r", false, cache, settings));
    auto before = cache.lookup("/r");
    tree.throw_on = "/r/b";
    // Runs apart from the test so the wait can be timed: workers waiting for one that has died
    // would never finish. The scan must be fresh, or the cached one would answer and nothing would
    // fail.
    auto task = std::async(std::launch::async, [&] { return search_scan_task("/r", true, cache, settings); });
    ASSERT_EQ(task.wait_for(20s), std::future_status::ready) << "scan hangs with " << threads << " threads";
    auto r = task.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Het doorzoeken van de map is mislukt: kapotte schijf");
    auto after = cache.lookup("/r");
    ASSERT_TRUE(after);
    // This compares pointers, so it must be the very same list and not just an equal one.
    EXPECT_EQ(after->entries, before->entries);  // the earlier scan is still the cached one
    tree.throw_on.clear();
  }
}

// The walk builds each entry's texts from its folder's; they must be what the path functions give for the
// whole path, for every kind of name and for the root "/" too.
TEST(SearchScan, EntryTextsAreThoseOfTheWholePath) {
  // Mixed case, accents, a byte that is not valid UTF-8, no extension and a dot at the end: names
  // where working piece by piece could differ from working on the whole path.
  const std::vector<std::string> names = {
      "Factuur.PDF",   "ÉTÉ 2026.Pdf", "afschrift\xFF.xml", "\xEE\xBE\x80 privé.txt", "İstanbul.pdf",
      "geen-extensie", "punt.",        "ΣΟΦΙΑΣ.doc"};
  for (const std::string root : {"/r", "/"}) {
    FakeTree tree;
    // The root "/" already ends in a separator; adding another would give "//Sub É".
    const std::string sub = root == "/" ? "/Sub É" : root + "/Sub É";
    for (const auto& n : names) {
      tree.folders[root].push_back({n, false});
      tree.folders[sub].push_back({n, false});
    }
    tree.folders[root].push_back({"Sub É", true});
    SearchCache cache;
    auto scan = search_scan_task(root, true, cache, {tree.lister(), kScanEntryCap, 2});
    ASSERT_TRUE(scan) << scan.error();
    // Eight names in each of two folders plus the subfolder itself: 17.
    ASSERT_EQ(scan->entries->size(), 2 * names.size() + 1);
    // "/" counts as empty, giving prefix 1; "/r" gives 3.
    const std::size_t prefix = (root == "/" ? 0 : root.size()) + 1;
    for (const auto& e : *scan->entries) {
      // Goes back to the bytes the lister gave, so the expected name is worked out from the raw
      // name and not from the text under test.
      const std::string native = path_from_text(e.path);
      const std::string raw_name = native.substr(native.rfind('/') + 1);
      EXPECT_EQ(e.path, display_path(native)) << e.path;
      EXPECT_EQ(e.name, to_lower(lossy_utf8(raw_name))) << e.path;
      EXPECT_EQ(e.relative, scan_relative(e.path, prefix)) << e.path;
      EXPECT_EQ(e.extension, e.is_dir ? "" : scan_extension(e.name)) << e.path;
    }
  }
}

TEST(SearchScan, EveryEntryOnceWhateverTheThreadCount) {
  FakeTree tree;
  std::set<std::string> expected;
  // Three levels, 4 folders each with 5 files.
  std::function<void(const std::string&, int)> fill = [&](const std::string& dir, int depth) {
    for (int i = 0; i < 5; ++i) {
      tree.folders[dir].push_back({"f" + std::to_string(i) + ".pdf", false});
      expected.insert(dir + "/f" + std::to_string(i) + ".pdf");
    }
    // The deepest folders get files only. That makes 1 + 4 + 16 + 64 = 85 folders with 425 files,
    // and 509 entries, as the root itself is not one.
    if (depth == 3) return;
    for (int i = 0; i < 4; ++i) {
      std::string sub = dir + "/m" + std::to_string(i);
      tree.folders[dir].push_back({"m" + std::to_string(i), true});
      expected.insert(sub);
      fill(sub, depth + 1);
    }
  };
  fill("/r", 0);
  for (unsigned threads : {1u, 2u, 8u}) {
    // A new cache each time, or the second thread count would be answered with the first one's
    // scan.
    SearchCache cache;
    auto scan = search_scan_task("/r", false, cache, {tree.lister(), kScanEntryCap, threads});
    ASSERT_TRUE(scan);
    std::set<std::string> seen;
    // A set would hide an entry found twice, so each insert must be a new one.
    for (const auto& e : *scan->entries) EXPECT_TRUE(seen.insert(std::string(e.path)).second) << e.path;
    EXPECT_EQ(seen, expected) << threads;
  }
}

}  // namespace
}  // namespace od::explorer
