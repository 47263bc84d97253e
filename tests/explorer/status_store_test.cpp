/*
 * Tests the store that keeps a status text per path, from making keys and changing entries to
 * saving and loading the JSON file. A change is made in memory first, then the whole map goes to a
 * writer, and the free function set_status sends an event once that has succeeded. Some tests let
 * the store write to a temporary folder; others swap the writer to count saves or make them fail.
 * Windows keys are lower-cased and POSIX keys are not, so the path style decides which paths are
 * the same file.
 */
#include "explorer/status_store.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "common/temp_dir.hpp"
#include "explorer/recording_events.hpp"

namespace od::explorer {
namespace {

using test::read_file;
using test::RecordingEvents;
using test::TempDir;

// Named in each test that builds a store, so the results do not depend on the platform the tests
// run on.
constexpr auto kW = PathStyle::Windows;
constexpr auto kP = PathStyle::Posix;

// A store whose saves are counted instead of written.
struct CountingStore {
  // The writer below holds a pointer to this object, so a copy's saves would be counted in the
  // original.
  CountingStore(const CountingStore&) = delete;
  explicit CountingStore(StatusStore::Map entries, PathStyle style = kW)
      : store("unused", std::move(entries), style) {
    store.set_writer([this](std::string_view text) {
      ++saves;
      last = std::string(text);
      // A default error code means success, so the store takes the text as saved.
      return std::error_code();
    });
  }
  StatusStore store;
  int saves = 0;
  std::string last;
};

TEST(StatusStore, SetStatusWritesLowerCasedKeyAndSendsPathsAsPassed) {
  TempDir dir;
  auto store = StatusStore::load(dir / "app/statuses.json", kW);  // the missing folder is created on save
  RecordingEvents events;
  ASSERT_TRUE(set_status(*store, {"C:\\Data\\A.pdf"}, "geboekt", events));
  EXPECT_EQ(read_file(dir / "app/statuses.json"), R"({"c:\\data\\a.pdf":"geboekt"})");
  ASSERT_EQ(events.sent().size(), 1u);
  EXPECT_EQ(events.sent()[0].first, "statussen-gewijzigd");
  // The event keeps the capitals the caller used, while the file has the lower-cased key.
  EXPECT_EQ(events.sent()[0].second, Json::array({"C:\\Data\\A.pdf"}));
  EXPECT_EQ(store->status_for_path("C:\\DATA\\a.PDF"), "geboekt");
  // A status on a file says nothing about the folder it is in.
  EXPECT_EQ(store->status_for_path("C:\\Data\\"), std::nullopt);

  // Restarting reads it back.
  auto again = StatusStore::load(dir / "app/statuses.json", kW);
  EXPECT_EQ(again->status_for_path("c:\\data\\a.pdf"), "geboekt");
}

TEST(StatusStore, KeyRules) {
  CountingStore w({});
  // The literal is split because a hex escape swallows every hex digit after it: \x89 followed
  // directly by C would be read as \x89C.
  ASSERT_TRUE(w.store.set_status({"C:\\\xC3\x89"
                                  "COLE\\x.pdf"},
                                 "vraag"));
  EXPECT_EQ(w.store.status_for_path("c:\\\xC3\xA9"
                                    "cole\\x.pdf"),
            "vraag");  // full Unicode lower case
  ASSERT_TRUE(w.store.set_status({"C:\\Data\\"}, "x"));
  EXPECT_EQ(w.store.status_for_path("C:\\Data"), std::nullopt);  // a trailing backslash is its own key

  CountingStore p({}, kP);
  ASSERT_TRUE(p.store.set_status({"/data/A.pdf"}, "geboekt"));
  EXPECT_EQ(p.store.status_for_path("/data/A.pdf"), "geboekt");
  EXPECT_EQ(p.store.status_for_path("/data/a.pdf"), std::nullopt);  // another file on POSIX
}

// Both spellings give the key "c:\a", so one entry remains. A missing status removes the entry,
// unlike an empty text.
TEST(StatusStore, EmptyStatusNullAndEmptyBatch) {
  CountingStore s({});
  RecordingEvents events;
  ASSERT_TRUE(set_status(s.store, {"C:\\a", "C:\\A"}, "", events));
  EXPECT_EQ(s.store.status_for_path("c:\\a"), "");  // an empty text is a status
  EXPECT_EQ(s.store.snapshot().size(), 1u);
  ASSERT_TRUE(set_status(s.store, {"C:\\a"}, std::nullopt, events));
  EXPECT_EQ(s.store.status_for_path("c:\\a"), std::nullopt);
  ASSERT_TRUE(set_status(s.store, {"C:\\geen"}, std::nullopt, events));  // nothing to remove is fine
  ASSERT_TRUE(set_status(s.store, {}, "x", events));
  // Each of the four calls saves, even the one with nothing to remove and the one without paths.
  // Moving and forgetting differ: they save only when they found an entry.
  EXPECT_EQ(s.saves, 4);
  EXPECT_EQ(s.last, "{}");
  // The empty batch is announced too, with an empty list.
  EXPECT_EQ(events.sent().back().second, Json::array());
}

TEST(StatusStore, MoveCarriesItemAndItsContents) {
  const StatusStore::Map start = {{"c:\\a", "1"},
                                  {"c:\\a\\x.pdf", "2"},
                                  {"c:\\a\\sub\\y.pdf", "3"},
                                  {"c:\\ab.pdf", "4"},
                                  {"c:\\b\\x.pdf", "oud"}};
  // Whatever follows "c:\a" is put after "c:\b", so "c:\a\sub\y.pdf" becomes "c:\b\sub\y.pdf".
  // Contents must have a separator right after the folder, which is why "c:\ab.pdf" stays.
  CountingStore s(start);
  ASSERT_TRUE(s.store.move_statuses("C:\\A", "C:\\B"));
  const StatusStore::Map expected = {
      {"c:\\b", "1"}, {"c:\\b\\x.pdf", "2"}, {"c:\\b\\sub\\y.pdf", "3"}, {"c:\\ab.pdf", "4"}};
  EXPECT_EQ(s.store.snapshot(), expected);  // the moved status wins over c:\b\x.pdf
  EXPECT_EQ(s.saves, 1);

  // Source and target give the same key here, so entries taken out must all come back. They were
  // selected, so a save follows even though the map ends up equal.
  ASSERT_TRUE(s.store.move_statuses("C:\\B", "C:\\b"));  // case only: same keys, saved once
  EXPECT_EQ(s.store.snapshot(), expected);
  EXPECT_EQ(s.saves, 2);

  ASSERT_TRUE(s.store.move_statuses("C:\\nergens", "C:\\elders"));  // nothing selected: no save
  EXPECT_EQ(s.saves, 2);

  // These are two different folders, and "c.pdf", already in the target, must survive the merge.
  CountingStore p({{"/home/x/A", "1"}, {"/home/x/A/b.pdf", "2"}, {"/home/x/a/c.pdf", "3"}}, kP);
  ASSERT_TRUE(p.store.move_statuses("/home/x/A", "/home/x/a"));  // a real rename on POSIX
  const StatusStore::Map moved = {{"/home/x/a", "1"}, {"/home/x/a/b.pdf", "2"}, {"/home/x/a/c.pdf", "3"}};
  EXPECT_EQ(p.store.snapshot(), moved);
}

TEST(StatusStore, MoveWithTrailingSeparatorLosesNothing) {
  // The item itself is found by its exact key, "c:\a\\", but its contents are found with the
  // trailing separators cut off, which brings in "c:\a\x.pdf". The key "c:\a" is neither the item
  // nor below it and stays.
  CountingStore s({{"c:\\a", "1"}, {"c:\\a\\x.pdf", "2"}, {"c:\\a\\\\", "3"}});
  ASSERT_TRUE(s.store.move_statuses("C:\\a\\\\", "C:\\b"));
  const StatusStore::Map expected = {{"c:\\a", "1"}, {"c:\\b\\x.pdf", "2"}, {"c:\\b", "3"}};
  EXPECT_EQ(s.store.snapshot(), expected);
}

TEST(StatusStore, ForgetRemovesBelowAndSavesOnlyOnChange) {
  CountingStore s({{"c:\\data", "1"}, {"c:\\data\\x.pdf", "2"}, {"c:\\data2\\y.pdf", "3"}});
  ASSERT_TRUE(s.store.forget_statuses({"C:\\Data"}));
  EXPECT_EQ(s.store.snapshot(), (StatusStore::Map{{"c:\\data2\\y.pdf", "3"}}));
  EXPECT_EQ(s.saves, 1);
  // One path was never known and the other is already gone, so nothing changes and the count stays
  // at 1.
  ASSERT_TRUE(s.store.forget_statuses({"C:\\onbekend", "C:\\Data"}));
  EXPECT_EQ(s.saves, 1);
}

TEST(StatusStore, FailedSaveAnswersErrorKeepsChangeAndSendsNothing) {
  TempDir dir;
  // A plain file stands where the store needs a folder, so the save fails whoever runs the test;
  // taking away write permission would not stop root.
  std::string blocker = dir.write("blok", "x");
  auto store = StatusStore::load(blocker + "/statuses.json", kW);
  RecordingEvents events;
  auto result = set_status(*store, {"C:\\a.pdf"}, "geboekt", events);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Not a directory (os error 20)");
  // Only a saved change is announced, although memory already holds the new status.
  EXPECT_TRUE(events.sent().empty());
  EXPECT_EQ(store->status_for_path("C:\\a.pdf"), "geboekt");
}

// One wrong part rejects the whole file: text after the object, a value that is not a string, or a
// top level that is not an object. The store then starts empty and keeps none of the good pairs.
TEST(StatusStore, LoadTable) {
  struct Case {
    std::string content;
    StatusStore::Map entries;
    bool set_aside;
  } cases[] = {
      {R"({"C:\\X.pdf":"geboekt","c:\\y":""})",
       {{"C:\\X.pdf", "geboekt"}, {"c:\\y", ""}},
       false},  // keys as stored
      {R"({"a":"b"} x)", {}, true},
      {R"({"a":1})", {}, true},
      {R"(["a"])", {}, true},
      {R"({"a":"1","a":"2"})", {{"a", "2"}}, false},  // the last of a repeated key wins
      {R"({"a":{"b":"c"}})", {}, true},
      {R"({"a":null})", {}, true},
      {"{\"a\xFF\":\"b\"}", {}, true},  // not UTF-8
      {"", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir dir;
    std::string file = dir.write("statuses.json", c.content);
    auto store = StatusStore::load(file, kW);
    EXPECT_EQ(store->snapshot(), c.entries);
    // An empty batch changes no entry but still saves, which is enough to have the file on disk
    // replaced.
    ASSERT_TRUE(store->set_status({}, std::nullopt));
    // A damaged file is kept beside the new one; a good one is simply replaced.
    EXPECT_EQ(test::exists(file + ".bad"), c.set_aside);
    if (c.set_aside) {
      // The set-aside file must hold the same bytes as before, including those that are not UTF-8.
      EXPECT_EQ(read_file(file + ".bad"), c.content);
    }
  }
}

TEST(StatusStore, ThrowInsideChangeBreaksTheStore) {
  CountingStore s(StatusStore::Map{{"c:\\a", "1"}});
  // The exception comes in the middle of a change. The caller gets an error back, but the store
  // can no longer vouch for its state and refuses further work.
  s.store.set_writer([](std::string_view) -> std::error_code { throw std::runtime_error("stuk"); });
  RecordingEvents events;
  EXPECT_FALSE(set_status(s.store, {"C:\\b"}, "x", events));
  // With a working writer in place again, the errors below cannot come from saving.
  s.store.set_writer([](std::string_view) { return std::error_code(); });

  auto again = set_status(s.store, {"C:\\b"}, "x", events);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(s.store.move_statuses("C:\\a", "C:\\c").error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(s.store.forget_statuses({"C:\\a"}).error(), "poisoned lock: another task failed inside");
  // Reading gives nothing either, even for an entry that was there from the start and was never
  // touched.
  EXPECT_EQ(s.store.status_for_path("C:\\a"), std::nullopt);
  EXPECT_TRUE(events.sent().empty());
}

TEST(StatusStore, ConcurrentChangesLeaveOneCompleteFile) {
  TempDir dir;
  auto store = StatusStore::load(dir / "statuses.json", kP);
  std::vector<std::thread> threads;
  // Each thread gets its own copy of t, as the loop changes the variable while threads are already
  // running. The paths are all different, so 8 times 25 gives the 200 entries expected at the end.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
        EXPECT_TRUE(store->set_status({path}, "geboekt"));
        // A thread must see its own change as soon as the call returns, whatever the others are
        // saving.
        EXPECT_EQ(store->status_for_path(path), "geboekt");
      }
    });
  for (auto& t : threads) t.join();
  auto reloaded = StatusStore::load(dir / "statuses.json", kP);
  EXPECT_EQ(reloaded->snapshot().size(), 200u);
  // No temporary file may stay behind after the last save.
  EXPECT_FALSE(test::exists(dir / "statuses.json.tmp"));
}

// Quotes and control characters are escaped, but an é stays as its two bytes. The text with a zero
// byte is given its length of 5, since a plain literal would end at that byte.
TEST(StatusStore, SerialisedFormIsCompactRawUtf8) {
  EXPECT_EQ(StatusStore::serialise({}), "{}");
  EXPECT_EQ(StatusStore::serialise({{"c:\\\xC3\xA9\"\n", "t\xC3\xA9"}}),
            "{\"c:\\\\\xC3\xA9\\\"\\n\":\"t\xC3\xA9\"}");
  // Every escape as the JSON library writes it, and invalid UTF-8 replaced as it would.
  const std::string texts[] = {
      std::string("nul\0x", 5),        "\x01\x1f\x7f", "\b\f\r\t",  "\\\\server\\\"q\"",
      "\xE2\x82\xAC \xF0\x9F\x98\x80", "kapot\xC3",    "\xFF\xFEx",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Json reference = Json::object();
    // The same text is key and value, so both places are checked for their escaping.
    reference[text] = text;
    EXPECT_EQ(StatusStore::serialise({{text, text}}),
              reference.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

TEST(StatusStore, LargeStoreRoundTrips) {
  TempDir dir;
  StatusStore::Map entries;
  const char* statuses[] = {"te-verwerken", "vraag", "gecontroleerd", "geboekt"};
  // The quotes in each file name force escaping in every key, so the large file also tests reading
  // escapes back.
  for (int i = 0; i < 100'000; ++i)
    entries["/administratie/2024/map " + std::to_string(i % 97) + "/factuur \"" + std::to_string(i) +
            "\".pdf"] = statuses[i % 4];
  StatusStore store(dir / "statuses.json", entries, kP);
  // The map given to the constructor is not on disk yet. This one change saves everything, so the
  // file gets 100,001 entries.
  ASSERT_TRUE(store.set_status({"/laatste.pdf"}, "vraag"));
  entries["/laatste.pdf"] = "vraag";
  auto reloaded = StatusStore::load(dir / "statuses.json", kP);
  EXPECT_EQ(reloaded->snapshot(), entries);
  EXPECT_FALSE(test::exists(dir / "statuses.json.bad"));
}

TEST(StatusStore, LongStatusIsRefusedBeforeAnyChange) {
  CountingStore s(StatusStore::Map{{"c:\\a", "geboekt"}});
  RecordingEvents events;
  std::string hundred;
  // The limit counts characters: these 200 bytes are exactly 100 and pass, while one "x" more
  // makes 101 and is refused.
  for (int i = 0; i < 100; ++i) hundred += "\xC3\xA9";  // 100 characters, 200 bytes
  ASSERT_TRUE(set_status(s.store, {"C:\\b"}, hundred, events));
  auto result = set_status(s.store, {"C:\\a"}, hundred + "x", events);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Een status is hoogstens 100 tekens lang");
  EXPECT_EQ(s.store.status_for_path("C:\\a"), "geboekt");
  // The one save and the one event both belong to the first call; the refused one left no trace.
  EXPECT_EQ(s.saves, 1);
  EXPECT_EQ(events.sent().size(), 1u);
}

}  // namespace
}  // namespace od::explorer
