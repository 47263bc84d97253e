/*
 * Checks saving a file by writing a temporary one beside it and renaming that over the target, and
 * the JSON state file built on top of it. A JsonStateFile remembers whether what it loaded was
 * usable. If it was not, the next save first moves the old content to a .bad name, so the order of
 * load, reject_loaded and save matters.
 */
#include "common/atomic_save.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_dir.hpp"

namespace od {
namespace {

using test::exists;
using test::read_file;
using test::TempDir;

TEST(AtomicSave, TemporaryNameReplacesTheExtension) {
  EXPECT_EQ(temporary_path_for("/a/statuses.json"), "/a/statuses.json.tmp");
  EXPECT_EQ(temporary_path_for("/a/ecb-rates.json"), "/a/ecb-rates.json.tmp");
  EXPECT_EQ(temporary_path_for("/a/state"), "/a/state.json.tmp");
  // The extension is replaced whatever it was, so targets in one folder that differ only in
  // extension share one temporary name.
  EXPECT_EQ(temporary_path_for("/a/b.txt"), "/a/b.json.tmp");
}

TEST(AtomicSave, WritesThroughTemporaryAndCreatesFolders) {
  TempDir dir;
  std::string target = dir / "nieuw/dieper/statuses.json";
  // The result is a std::error_code, which is false on success; ASSERT_FALSE therefore means the
  // save worked.
  ASSERT_FALSE(save_file_atomically(target, "{\"a\":\"b\"}"));
  EXPECT_EQ(read_file(target), "{\"a\":\"b\"}");
  EXPECT_FALSE(exists(temporary_path_for(target)));

  ASSERT_FALSE(save_file_atomically(target, "{}"));
  EXPECT_EQ(read_file(target), "{}");
}

TEST(AtomicSave, FailedRenameLeavesTargetAndKeepsTemporary) {
  TempDir dir;
  // A non-empty folder cannot be replaced by a file.
  std::string target = dir / "statuses.json";
  ::mkdir(target.c_str(), 0755);
  dir.write("statuses.json/old", "old");
  std::error_code ec = save_file_atomically(target, "new");
  ASSERT_TRUE(ec);
  // Renaming a file over a folder gives EISDIR. The new content was already written by then and
  // stays under the temporary name, so it is not lost.
  EXPECT_EQ(ec.value(), EISDIR);
  EXPECT_EQ(read_file(target + "/old"), "old");
  EXPECT_EQ(read_file(temporary_path_for(target)), "new");
}

TEST(AtomicSave, ParentThatIsAFileFails) {
  TempDir dir;
  std::string blocker = dir.write("blok", "x");
  std::error_code ec = save_file_atomically(blocker + "/statuses.json", "{}");
  ASSERT_TRUE(ec);
  // The folders above the target are created when needed, but a path through an existing file
  // cannot be made, and that file is left as it was.
  EXPECT_EQ(ec.value(), ENOTDIR);
  EXPECT_EQ(read_file(blocker), "x");
}

TEST(JsonStateFile, LoadTable) {
  struct Case {
    std::string content;
    // White space may follow the value, but other text may not, even when the value before it is
    // complete.
    bool loads;
  } cases[] = {
      {"{\"a\":\"b\"}", true},
      {"{\"a\":\"b\"} \n\t\r", true},
      {"{\"a\":\"b\"} x", false},
      {"{\"a\":", false},
      {"{\"a\":\"\xFF\"}", false},  // not UTF-8
      {"", false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    JsonStateFile file(dir.write("s.json", c.content));
    EXPECT_EQ(file.load().has_value(), c.loads) << c.content;
  }
}

TEST(JsonStateFile, UnreadableFileIsMovedAsideBeforeTheFirstSave) {
  TempDir dir;
  std::string path = dir.write("statuses.json", "{\"c:\\\\a\":\"geboekt\"} kapot");
  // The .bad name is taken beforehand, so the copy has to go to the next free one, "statuses.json
  // (2).bad".
  dir.write("statuses.json.bad", "eerder");
  JsonStateFile file(path);
  EXPECT_FALSE(file.load());
  EXPECT_EQ(read_file(path), "{\"c:\\\\a\":\"geboekt\"} kapot");  // loading changes nothing

  ASSERT_FALSE(file.save("{}"));
  EXPECT_EQ(read_file(path), "{}");
  EXPECT_EQ(read_file(dir / "statuses.json.bad"), "eerder");  // an earlier copy is not replaced
  EXPECT_EQ(read_file(dir / "statuses.json (2).bad"), "{\"c:\\\\a\":\"geboekt\"} kapot");

  // The first save settled the unreadable content. Moving aside again would turn the good "{}"
  // into a .bad file.
  ASSERT_FALSE(file.save("{\"x\":\"y\"}"));  // only once
  EXPECT_FALSE(exists(dir / "statuses.json (3).bad"));
}

TEST(JsonStateFile, MissingOrValidFileIsSimplyReplaced) {
  TempDir dir;
  JsonStateFile missing(dir / "statuses.json");
  // A missing file fails to load just as a broken one does, but there is nothing to keep, so no
  // .bad file may appear.
  EXPECT_FALSE(missing.load());
  ASSERT_FALSE(missing.save("{}"));
  EXPECT_FALSE(exists(dir / "statuses.json.bad"));

  JsonStateFile valid(dir / "statuses.json");
  EXPECT_TRUE(valid.load());
  ASSERT_FALSE(valid.save("{\"a\":\"b\"}"));
  EXPECT_FALSE(exists(dir / "statuses.json.bad"));

  // The owner rejects a well-formed value of the wrong shape.
  JsonStateFile shape(dir.write("rates.json", "[1,2]"));
  EXPECT_TRUE(shape.load());
  // Parsing succeeded, so only the owner can tell that an array is of no use here. The call makes
  // the next save treat the file as an unreadable one.
  shape.reject_loaded();
  ASSERT_FALSE(shape.save("{}"));
  EXPECT_EQ(read_file(dir / "rates.json.bad"), "[1,2]");
}

}  // namespace
}  // namespace od
