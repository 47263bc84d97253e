// What an extraction refuses and where it stops: names the file system cannot hold, archives with too many
// entries, and a target file system that would run full.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archives/extract.hpp"
#include "common/private_mount.hpp"
#include "common/temp_dir.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

// Without a folder the entries land directly in the target; with one, the extraction makes a new
// folder there.
ExtractOptions into(const std::string& target, std::optional<std::string> folder = std::nullopt) {
  ExtractOptions o;
  o.target = target;
  o.folder = std::move(folder);
  return o;
}

TEST(ExtractLimits, NamesTooLongForTheFileSystemAreSkippedAndTheRestWritten) {
  const std::string long_name = std::string(252, 'n') + ".txt";  // 256 bytes
  const std::string just_fits = std::string(251, 'k') + ".txt";  // 255 bytes; "(2)" makes it too long
  TempDir dir;
  std::string zip = dir / "a.zip";
  // The overlong name occurs both as a file and as a folder halfway a path. Entries before and
  // after them show that skipping one does not end the run.
  test::write_file(zip, test::raw_zip({{"eerst.txt", "1"},
                                       {long_name, "te lang"},
                                       {"map/" + long_name + "/b.txt", "map te lang"},
                                       {just_fits, "past"},
                                       {"laatst.txt", "2"}}));
  TempDir target;
  // The taken name forces a number: 251 letters, " (2)" and ".txt" make 259 bytes, over the limit
  // of 255. The entry is then skipped and the existing file stays as it was.
  target.write(just_fits, "bestond al");
  auto r = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->skipped, (std::vector<std::string>{long_name, "map/" + long_name + "/b.txt", just_fits}));
  EXPECT_EQ(r->files, 2u);
  EXPECT_EQ(test::files_below(target.path()),
            (std::vector<std::string>{"eerst.txt", just_fits, "laatst.txt"}));
  EXPECT_EQ(test::read_file(target / just_fits), "bestond al");
}

TEST(ExtractLimits, TooManyEntriesNamesTheReason) {
  TempDir dir;
  std::string zip = dir / "veel.zip";
  test::write_file(zip, test::raw_zip({{"a", "1"}, {"b", "2"}, {"c", "3"}}));
  TempDir target;
  ExtractLimits limits;
  // Three entries against a limit of 2 trigger the refusal. The message has a fixed number in it
  // and does not follow this limit.
  limits.max_entries = 2;
  auto r = extract_archive_to(zip, into(target.path()), nullptr, limits);
  ASSERT_FALSE(r);
  EXPECT_EQ(
      r.error(),
      "Dit archief heeft meer dan 1.000.000 items; zoveel pakt de app niet in \xC3\xA9\xC3\xA9n keer uit");
  EXPECT_TRUE(test::files_below(target.path()).empty());
}

TEST(ExtractLimits, StopsBeforeTheTargetRunsFull) {
  TempDir dir;
  std::string zip = dir / "groot.zip";
  const std::string mib(1 << 20, 'z');
  // Six mebibytes in total, so with a check per mebibyte there are several looks both within and
  // between entries.
  test::libzip_write(zip, {{"a.bin", mib + mib}, {"b.bin", mib + mib}, {"c.bin", mib + mib}});
  struct Case {
    const char* what;
    std::uint64_t available;  // what the file system reports at the n-th look
    int low_from_look;        // from this look on only margin - 1 bytes are free
    bool stops;
  } cases[] = {
      {"room enough throughout", 1ull << 40, 1000, false},
      {"full from the start", 1ull << 40, 0, true},
      {"full after two mebibytes", 1ull << 40, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir target;
    ExtractLimits limits;
    limits.check_every = 1 << 20;
    limits.max_free_margin = 8 << 20;
    int looks = 0;
    limits.free_space = [&](int) -> std::optional<FreeSpace> {
      // Looks count from 0, because the old value is compared. With low_from_look 2 the first two
      // looks report 1 TiB and the third is low; with 0 the very first one is.
      const bool low = looks++ >= c.low_from_look;
      // A low look reports exactly the value of max_free_margin, 8 MiB, and the extraction must
      // already stop at that.
      return FreeSpace{low ? limits.max_free_margin : c.available, 1ull << 40};
    };
    auto r = extract_archive_to(zip, into(target.path(), "uit"), nullptr, limits);
    EXPECT_EQ(!r, c.stops);
    if (c.stops) {
      EXPECT_EQ(r.error(),
                "Het uitpakken is gestopt: er zou te weinig vrije ruimte overblijven op de schijf");
      EXPECT_TRUE(test::files_below(target.path()).empty());  // the new folder goes with what was in it
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(r->files, 3u);
      EXPECT_GE(looks, 6);  // one look per mebibyte written
    }
  }
}

// The real file system's report: a small tmpfs stops the extraction before it is full.
TEST(ExtractLimits, SmallFileSystemStopsWithItsOwnText) {
  TempDir dir;
  std::string zip = dir / "groot.zip";
  test::libzip_write(zip, {{"nullen.bin", std::string(16 << 20, '\0')}});
  ::mkdir((dir / "vol").c_str(), 0755);
  // The answer joins the result text and the number of files left, so one comparison covers both.
  // There is no new folder to remove here, so "|0" means the unfinished file itself is gone.
  auto answer = test::in_private_mounts([&]() -> std::string {
    if (!test::mount_tmpfs(dir / "vol", 8 * 1024)) return "mount";
    auto r = extract_archive_to(zip, into(dir / "vol"), nullptr);
    std::string got = r ? "ok" : r.error();
    return got + "|" + std::to_string(test::files_below(dir / "vol").size());
  });
  // No answer means the private mounts could not be set up, which skips the test instead of
  // failing it.
  if (!answer) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(*answer, "Het uitpakken is gestopt: er zou te weinig vrije ruimte overblijven op de schijf|0");
}

// The folder "map" is touched by three entries but appears once among the items: 3000 files plus
// one folder make 3001. The file count is separate and includes both files inside it, 3002.
TEST(ExtractLimits, ManyTopLevelItemsAreEachReportedOnce) {
  TempDir dir;
  std::vector<test::RawZipEntry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back({"f" + std::to_string(i) + ".txt", "x"});
  entries.push_back({"map/", ""});
  entries.push_back({"map/a.txt", "a"});
  entries.push_back({"map/b.txt", "b"});
  std::string zip = dir / "plat.zip";
  test::write_file(zip, test::raw_zip(entries));
  TempDir target;
  auto r = extract_archive_to(zip, into(target.path()), nullptr);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->items.size(), 3001u);
  // Items follow archive order, so the last loose file sits at index 2999 and the folder comes
  // right after it.
  EXPECT_EQ(r->items[2999], target / "f2999.txt");
  EXPECT_EQ(r->items[3000], target / "map");
  EXPECT_EQ(r->files, 3002u);
}

}  // namespace
}  // namespace od::archives
