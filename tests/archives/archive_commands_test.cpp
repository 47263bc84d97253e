/*
 * Tests the archive commands on small archives built in temporary folders: listing and summary,
 * parsing of extract options, throttling of progress, and the folders used for dragging files out.
 * Time is passed in as a plain number or a fake clock, so the limits are tested exactly without
 * waiting.
 */
#include "archives/archive_commands.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archives/archive_errors.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

TEST(ArchiveCommands, EntriesAreCappedAt5000) {
  TempDir dir;
  // The two counts lie on either side of the cap. At 5001 the listing stops at 5000 and reports
  // itself truncated, while archive_info still counts 5001 files.
  for (int count : {5000, 5001}) {
    std::vector<test::RawZipEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({"f" + std::to_string(i), ""});
    std::string p = dir / (std::to_string(count) + ".zip");
    test::write_file(p, test::raw_zip(entries));
    auto j = archive_entries(p, std::nullopt);
    ASSERT_TRUE(j) << j.error();
    EXPECT_EQ((*j)["entries"].size(), 5000u);
    EXPECT_EQ((*j)["truncated"], count == 5001);
    auto info = archive_info(p, std::nullopt);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["files"], count);
  }
}

TEST(ArchiveCommands, InfoOfAnEmptyArchiveAndRenamable) {
  TempDir dir;
  test::write_file(dir / "empty.zip", test::raw_zip({}));
  auto info = archive_info(dir / "empty.zip", std::nullopt);
  ASSERT_TRUE(info);
  // Comparing the dumped text also pins the order of the keys and that singleRoot is present as
  // null.
  EXPECT_EQ(info->dump(),
            R"({"format":"ZIP","files":0,"folders":0,"totalSize":0,"singleRoot":null,"encrypted":false})");

  test::write_file(dir / "enc.zip", test::raw_zip({{"a", "x"}, {"b", "y", 0, 0, 0x0001}}));
  test::write_file(dir / "a.tar", test::tar_bytes({{"a", '0', "x"}}));
  test::libarchive_write(dir / "a.7z", ARCHIVE_FORMAT_7ZIP, {{"a", "x"}});
  struct Case {
    const char* name;
    bool renamable;
  } cases[] = {{"empty.zip", true}, {"enc.zip", false}, {"a.tar", false}, {"a.7z", false}};
  for (const auto& c : cases) {
    auto j = archive_entries(dir / c.name, std::nullopt);
    ASSERT_TRUE(j) << c.name << ": " << j.error();
    EXPECT_EQ((*j)["renamable"], c.renamable) << c.name;
  }
  test::write_file(dir / "plain.txt", "x");
  // The same plain text file is refused with a different text by each command.
  EXPECT_EQ(archive_entries(dir / "plain.txt", std::nullopt).error(), kNotReadableText);
  EXPECT_EQ(archive_info(dir / "plain.txt", std::nullopt).error(), kNotExtractableText);
}

TEST(ArchiveCommands, ExtractOptionsNeedATarget) {
  EXPECT_FALSE(extract_options_from_json(Json{{"folder", "x"}}));
  // A single string for "only" is refused; the field has to be a list. Below, a null folder counts
  // as no folder.
  EXPECT_FALSE(extract_options_from_json(Json{{"target", "/t"}, {"only", "a"}}));
  auto o = extract_options_from_json(Json{{"target", "/t"}, {"folder", nullptr}, {"only", {"a", "b"}}});
  ASSERT_TRUE(o);
  EXPECT_EQ(o->only, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(o->folder);
}

TEST(ArchiveCommands, ProgressThrottle) {
  std::int64_t now = 0;
  std::vector<std::pair<std::uint64_t, std::int64_t>> sent;
  ProgressThrottle t([&] { return now; }, [&](std::uint64_t d, std::uint64_t) { sent.emplace_back(d, now); });
  // Milliseconds, turned into nanoseconds for the clock. The calls at 0 and 100 send nothing, 151
  // sends, and 200 is just 49 after that, so one report is expected.
  for (std::int64_t ms : {0, 100, 151, 200}) {
    now = ms * 1'000'000;
    t(1, 10);
  }
  EXPECT_EQ(sent, (std::vector<std::pair<std::uint64_t, std::int64_t>>{{1, 151'000'000}}));
  now = 100'000'000;  // clock went back: no time passed
  t(2, 10);
  EXPECT_EQ(sent.size(), 1u);
  // This is 10 ms after the report at 151, yet it must be sent; here the amount done equals the
  // total.
  now = 161'000'000;
  t(10, 10);
  EXPECT_EQ(sent.size(), 2u);
}

TEST(ArchiveCommands, DragCleanUp) {
  TempDir root;
  std::int64_t now = 2'000'000'000;
  auto aged = [&](const std::string& name, std::int64_t age, bool folder) {
    std::string p = root / name;
    if (folder) {
      ::mkdir(p.c_str(), 0700);
      root.write(name + "/inside.txt", "x");
    } else {
      root.write(name, "x");
    }
    // Set last, because creating the file inside a folder updates that folder's modification time.
    // UTIME_OMIT leaves the access time alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {now - age, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
  };
  // 86,400 seconds is one day. A folder one second older is removed and one of exactly a day
  // stays. The plain file stays in spite of its age, and so does the folder dated 1000 seconds
  // ahead.
  aged("old", 86'401, true);
  aged("day", 86'400, true);
  aged("file", 90'000, false);
  aged("future", -1000, true);
  clean_drag_root(root.path(), now);
  EXPECT_FALSE(std::filesystem::exists(root / "old"));
  EXPECT_TRUE(std::filesystem::exists(root / "day/inside.txt"));
  EXPECT_TRUE(std::filesystem::exists(root / "file"));
  EXPECT_TRUE(std::filesystem::exists(root / "future"));
}

TEST(ArchiveCommands, ExtractForDrag) {
  TempDir dir, root;
  test::write_file(dir / "a.zip", test::raw_zip({{"map/", ""}, {"map/a.txt", "A"}, {"b.txt", "B"}}));
  auto bad = extract_for_drag_in(root.path(), dir / "a.zip", {}, std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), kSelectionGoneText);
  // The refused request must leave no empty folder behind in the root.
  EXPECT_TRUE(std::filesystem::is_empty(root.path()));

  auto r = extract_for_drag_in(root.path(), dir / "a.zip", {"map/a.txt", "b.txt"}, std::nullopt);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 2u);
  // The results are expected in the order of the selection, so index 0 is map/a.txt.
  EXPECT_EQ(test::read_file((*r)[0]), "A");
  EXPECT_EQ(std::filesystem::path((*r)[1]).filename(), "b.txt");

  auto own = drag_root();
  ASSERT_TRUE(own) << own.error();
  struct stat st {};
  // lstat looks at the parent itself and would not follow a symbolic link there; the mask then
  // requires that group and others have no rights.
  ASSERT_EQ(::lstat(std::filesystem::path(*own).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace od::archives
