#include "common/staged_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/temp_dir.hpp"

namespace od {
namespace {

using test::read_file;
using test::TempDir;

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void write_fd(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
}

// Backdates a file so that the age rule of the clean-up no longer protects it.
void age(const std::string& path) {
  struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
}

TEST(StagedFile, TheRealNameAppearsOnlyWhenCompleteAndNeverReplaces) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> before;
    const char* final_name;
  } cases[] = {
      {"free name", [](const TempDir&) {}, "nota.pdf"},
      {"a file of that name", [](const TempDir& d) { d.write("nota.pdf", "oud"); }, "nota (2).pdf"},
      {"a link to nothing", [](const TempDir& d) { ::symlink("/nonexistent-od", (d / "nota.pdf").c_str()); },
       "nota (2).pdf"},
      {"a folder and the second name",
       [](const TempDir& d) {
         ::mkdir((d / "nota.pdf").c_str(), 0755);
         d.write("nota (2).pdf", "oud");
       },
       "nota (3).pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.before(dir);
    auto before = names_in(dir.path());
    StagedFile file(dir / "nota.pdf");
    ASSERT_EQ(file.open(), 0);
    write_fd(file.fd(), "nieuw");
    // While it is written only a hidden temporary name is there.
    auto during = names_in(dir.path());
    ASSERT_EQ(during.size(), before.size() + 1);
    EXPECT_EQ(file.temporary_path().substr(dir.path().size() + 1, 10), ".nota.pdf.");
    EXPECT_TRUE(file.temporary_path().ends_with(".od-tijdelijk"));
    ASSERT_EQ(file.commit(true), 0);
    EXPECT_EQ(file.path(), dir / c.final_name);
    EXPECT_EQ(read_file(dir / c.final_name), "nieuw");
    EXPECT_EQ(names_in(dir.path()).size(), before.size() + 1);
    if (test::exists(dir / "nota (2).pdf") && std::string(c.final_name) != "nota (2).pdf")
      EXPECT_EQ(read_file(dir / "nota (2).pdf"), "oud");
  }
}

TEST(StagedFile, AbandonedFileLeavesNothing) {
  TempDir dir;
  {
    StagedFile file(dir / "a.txt");
    ASSERT_EQ(file.open(), 0);
    write_fd(file.fd(), "half");
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
  StagedFile missing(dir / "nergens/a.txt");
  EXPECT_EQ(missing.open(), ENOENT);
}

TEST(StagedFile, LongestNameStillFitsItsTemporaryName) {
  TempDir dir;
  std::string name(251, 'x');
  name += ".pdf";  // 255 bytes
  StagedFile file(dir / name);
  ASSERT_EQ(file.open(), 0);
  EXPECT_LE(file.temporary_path().size() - dir.path().size() - 1, 255u);
  ASSERT_EQ(file.commit(false), 0);
  EXPECT_EQ(file.path(), dir / name);
  StagedFile too_long(dir / (name + "x"));
  EXPECT_EQ(too_long.open(), ENAMETOOLONG);
}

TEST(StagedFile, CleanUpTakesOnlyStaleLeftoversNoOneHolds) {
  TempDir dir;
  std::string stale = dir.write(".a.pdf.abcdefgh.od-tijdelijk", "half");
  std::string rewrite = dir.write("archief.zip.od-hernoemen", "half");
  std::string fresh = dir.write(".b.pdf.abcdefgh.od-tijdelijk", "half");
  std::string own = dir.write("gewoon.pdf", "van de gebruiker");
  std::string state = dir.write("statuses.json.tmp", "{}");  // only the state folder's own clean-up takes it
  ::symlink(own.c_str(), (dir / "link.od-tijdelijk").c_str());
  ::mkdir((dir / "map.od-tijdelijk").c_str(), 0755);
  for (const auto& p : {stale, rewrite, own, state, dir / "link.od-tijdelijk", dir / "map.od-tijdelijk"})
    age(p);
  StagedFile held(dir / "c.pdf");
  ASSERT_EQ(held.open(), 0);
  age(held.temporary_path());

  auto removed = remove_stale_temporaries(dir.path());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{".a.pdf.abcdefgh.od-tijdelijk", "archief.zip.od-hernoemen"}));
  for (const auto& kept :
       {fresh, own, state, held.temporary_path(), dir / "link.od-tijdelijk", dir / "map.od-tijdelijk"})
    EXPECT_TRUE(test::exists(kept)) << kept;
  EXPECT_EQ(read_file(own), "van de gebruiker");

  // Once no one holds it and it is old enough, it goes too.
  EXPECT_EQ(remove_stale_temporaries(dir.path(), 0),
            (std::vector<std::string>{".b.pdf.abcdefgh.od-tijdelijk"}));
  ASSERT_EQ(held.commit(false), 0);
  EXPECT_TRUE(test::exists(dir / "c.pdf"));
}

TEST(StagedFile, RenameWithoutReplacing) {
  TempDir dir;
  std::string a = dir.write("a", "A"), b = dir.write("b", "B");
  EXPECT_EQ(rename_without_replacing(a, b), EEXIST);
  EXPECT_EQ(read_file(b), "B");
  EXPECT_EQ(rename_without_replacing(a, dir / "c"), 0);
  EXPECT_EQ(read_file(dir / "c"), "A");
  EXPECT_FALSE(test::exists(a));
}

}  // namespace
}  // namespace od
