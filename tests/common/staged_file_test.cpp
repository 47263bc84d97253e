/*
 * Checks files that are written out of sight and get their real name only once they are complete.
 * StagedFile goes through open, writing to its descriptor and then a commit, which either takes a
 * free name or replaces the old file; UniqueFile offers write, keep and discard for the same
 * purpose. Other tests cover the hidden names, the clean-up of those left behind, and a rename
 * that refuses to replace. Whether temporaries are hidden or unnamed is a process-wide switch,
 * which tests set through UseMode.
 */
#include "common/staged_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "common/temp_dir.hpp"

namespace od {
namespace {

using test::read_file;
using test::TempDir;

// Sorted because a directory iterator gives no fixed order, and the tests compare whole lists.
// Hidden names and dangling links are listed too.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A failed assertion returns only from this helper, not from the test that called it. A short
// write counts as a failure too.
void write_fd(int fd, const std::string& text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size()));
}

// Backdates a file so that the age rule of the clean-up no longer protects it.
void age(const std::string& path) {
  // The entries are the access and modification times, in seconds since the epoch. A link is dated
  // itself, not its target, because the clean-up test points one at a user's file.
  struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
}

// Both ways a staged file is written: unnamed (local disks) and under a hidden name (shares and the like).
struct Mode {
  const char* name;
  bool named;
};
// Tests that need a temporary path pick the second entry by its index, so the order matters.
constexpr Mode kModes[] = {{"unnamed", false}, {"hidden name", true}};

// Sets the switch for one scope and puts it back even when an ASSERT leaves the test early. It
// goes back to unnamed rather than to the previous value, so these scopes must not be nested.
class UseMode {
 public:
  explicit UseMode(const Mode& m) { StagedFile::use_named_temporaries(m.named); }
  ~UseMode() { StagedFile::use_named_temporaries(false); }
};

TEST(StagedFile, TheRealNameAppearsOnlyWhenCompleteAndNeverReplaces) {
  struct Case {
    const char* what;
    // Puts something in the way of the wanted name before the staged file is opened.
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
  for (const auto& mode : kModes) {
    UseMode use(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(mode.name) + ": " + c.what);
      TempDir dir;
      c.before(dir);
      // Listed after the set-up, so that the later counts show only what the staged file adds.
      auto before = names_in(dir.path());
      StagedFile file(dir / "nota.pdf");
      ASSERT_EQ(file.open(), 0);
      write_fd(file.fd(), "nieuw");
      // While it is written there is no new name, or only a hidden one of our own.
      auto during = names_in(dir.path());
      if (mode.named) {
        ASSERT_EQ(during.size(), before.size() + 1);
        // The extra 1 skips the separator, leaving the bare name.
        const std::string temp = file.temporary_path().substr(dir.path().size() + 1);
        EXPECT_TRUE(temp.starts_with(".nota.pdf.")) << temp;
        EXPECT_TRUE(is_own_temporary_name(temp)) << temp;
      } else {
        EXPECT_EQ(during, before);
        EXPECT_EQ(file.temporary_path(), "");
      }
      ASSERT_EQ(file.commit(true), 0);
      // The name is settled at the commit, so path() must give the numbered name that was really
      // taken.
      EXPECT_EQ(file.path(), dir / c.final_name);
      EXPECT_EQ(read_file(dir / c.final_name), "nieuw");
      EXPECT_EQ(names_in(dir.path()).size(), before.size() + 1);
      // Only the last case has a second name that was there beforehand; elsewhere that name is
      // absent or is the new file itself.
      if (test::exists(dir / "nota (2).pdf") && std::string(c.final_name) != "nota (2).pdf")
        EXPECT_EQ(read_file(dir / "nota (2).pdf"), "oud");
    }
  }
}

TEST(StagedFile, AbandonedOrReplacingFileLeavesOnlyWhatIsWhole) {
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.name);
    UseMode use(mode);
    TempDir dir;
    {
      // The block ends without a commit, so destruction alone has to drop the half-written file.
      StagedFile file(dir / "a.txt");
      ASSERT_EQ(file.open(), 0);
      write_fd(file.fd(), "half");
    }
    EXPECT_TRUE(names_in(dir.path()).empty());
    StagedFile missing(dir / "nergens/a.txt");
    // A missing folder shows up as the result of open(), not in the constructor.
    EXPECT_EQ(missing.open(), ENOENT);

    // A rewrite takes the place of the file in one step, or leaves it as it was.
    dir.write("archief.zip", "oud");
    {
      StagedFile cut(dir / "archief.zip");
      ASSERT_EQ(cut.open(), 0);
      write_fd(cut.fd(), "ha");
    }
    EXPECT_EQ(read_file(dir / "archief.zip"), "oud");
    StagedFile rewrite(dir / "archief.zip");
    ASSERT_EQ(rewrite.open(), 0);
    write_fd(rewrite.fd(), "nieuw");
    // A plain commit would have left the old file alone and taken "archief (2).zip".
    ASSERT_EQ(rewrite.commit_replacing(true), 0);
    EXPECT_EQ(read_file(dir / "archief.zip"), "nieuw");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"archief.zip"});
  }
}

TEST(StagedFile, LongestNameStillFitsItsTemporaryName) {
  UseMode use(kModes[1]);
  TempDir dir;
  // The hidden name adds a dot, a random part and a suffix, so for a name of 255 bytes it must
  // shorten the original part and still be recognised as ours.
  std::string name(251, 'x');
  name += ".pdf";  // 255 bytes
  StagedFile file(dir / name);
  ASSERT_EQ(file.open(), 0);
  const std::string temp = file.temporary_path().substr(dir.path().size() + 1);
  EXPECT_LE(temp.size(), 255u);
  EXPECT_TRUE(is_own_temporary_name(temp));
  ASSERT_EQ(file.commit(false), 0);
  EXPECT_EQ(file.path(), dir / name);
  // One byte more is refused at open(), before any content is written, although a shortened hidden
  // name would still fit.
  StagedFile too_long(dir / (name + "x"));
  EXPECT_EQ(too_long.open(), ENAMETOOLONG);
}

TEST(StagedFile, OnlyNamesWeMadeAreOurs) {
  const std::string made = staged_temporary_name("bon.jpg");
  EXPECT_NE(made, staged_temporary_name("bon.jpg"));  // a random part
  std::string other_check = made;
  // This index is the last character before the suffix. Flipping its lowest bit always gives a
  // different character, so the name no longer passes the check.
  other_check[other_check.size() - std::string(kStagedSuffix).size() - 1] ^= 1;
  std::string other_name = made;
  // Index 0 is the leading dot, so this changes "bon" to "Bon": the check covers the original name
  // as well as the part added to it.
  other_name[1] = 'B';
  const struct {
    std::string name;
    bool ours;
  } cases[] = {
      {made, true},
      {staged_temporary_name(std::string(300, 'a')), true},
      {staged_temporary_name("\xC3\xA9t\xC3\xA9.pdf"), true},
      {"notities.od-tijdelijk", false},
      {"plan.od-hernoemen", false},
      {"bon.jpg.od-tijdelijk", false},
      {".a.pdf.abcdefgh.od-tijdelijk", false},
      {".a.pdf.abcdefghijkl.od-tijdelijk", false},
      {made.substr(1), false},  // not hidden
      {other_check, false},
      {other_name, false},
      {".od-tijdelijk", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_temporary_name(c.name), c.ours) << c.name;
}

TEST(StagedFile, CleanUpTakesOnlyOurOwnStaleLeftoversNoOneHolds) {
  UseMode use(kModes[1]);
  TempDir dir;
  // A writer that holds its file (its start clears the folder's leftovers, of which there are none yet).
  StagedFile held(dir / "c.pdf");
  ASSERT_EQ(held.open(), 0);
  // Now old enough to go, so only the open StagedFile protects it.
  age(held.temporary_path());
  // The first is backdated below and the second is not, so the age rule alone has to keep the
  // second.
  const std::string stale_name = staged_temporary_name("a.pdf"), fresh_name = staged_temporary_name("b.pdf");
  std::string stale = dir.write(stale_name, "half");
  std::string fresh = dir.write(fresh_name, "half");
  // The user's own files, however much they look like ours.
  std::vector<std::string> users;
  for (const char* name : {"notities.od-tijdelijk", "plan.od-hernoemen", ".a.pdf.abcdefgh.od-tijdelijk",
                           "gewoon.pdf", "statuses.json.tmp"})
    users.push_back(dir.write(name, "van de gebruiker"));
  // Both get names that pass as ours, but one is a link to the user's "gewoon.pdf" and the other a
  // folder. A match on the name must not be enough to remove them.
  const std::string link_name = staged_temporary_name("link"), folder_name = staged_temporary_name("map");
  ::symlink(users[3].c_str(), (dir / link_name).c_str());
  ::mkdir((dir / folder_name).c_str(), 0755);
  // Backdated too, so that their names, and not their age, are what keeps them.
  for (const auto& p : users) age(p);
  for (const auto& p : {stale, dir / link_name, dir / folder_name}) age(p);

  // The result holds bare names, not full paths.
  EXPECT_EQ(remove_stale_temporaries(dir.path()), std::vector<std::string>{stale_name});
  for (const auto& kept : {fresh, held.temporary_path(), dir / link_name, dir / folder_name})
    EXPECT_TRUE(test::exists(kept)) << kept;
  for (const auto& p : users) EXPECT_EQ(read_file(p), "van de gebruiker") << p;

  // Once no one holds it and it is old enough, it goes too.
  EXPECT_EQ(remove_stale_temporaries(dir.path(), 0), std::vector<std::string>{fresh_name});
  // This works only if the hidden file survived both rounds, the second of which ran with an age
  // limit of 0.
  ASSERT_EQ(held.commit(false), 0);
  EXPECT_TRUE(test::exists(dir / "c.pdf"));
}

TEST(UniqueFile, NeverOpensAnExistingFileAndAppearsOnlyWhenKept) {
  TempDir dir;
  std::string original = dir.write("rapport.pdf", "origineel");
  ::symlink((dir / "elders").c_str(), (dir / "rapport (2).pdf").c_str());  // a dangling link is taken too

  // The original holds the first name and the link the second, so the third is the first free one.
  auto created = create_unique_file(original);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created->write("nieuw"), 0);
  EXPECT_FALSE(test::exists(dir / "rapport (3).pdf"));
  ASSERT_EQ(created->keep(), 0);
  EXPECT_EQ(created->path(), dir / "rapport (3).pdf");
  EXPECT_EQ(read_file(dir / "rapport (3).pdf"), "nieuw");
  EXPECT_EQ(read_file(original), "origineel");
  // Opening the second name for writing would have followed the link and created this file.
  EXPECT_FALSE(test::exists(dir / "elders"));
  created->discard();  // too late: kept is kept
  // After keep() the object no longer has an open file, so further calls fail with EBADF and leave
  // the kept file alone.
  EXPECT_EQ(created->write("meer"), EBADF);
  EXPECT_EQ(created->keep(), EBADF);
  EXPECT_EQ(read_file(dir / "rapport (3).pdf"), "nieuw");

  {
    // Dropped without keep() or discard(); the listing at the end shows that nothing stays behind.
    auto dropped = create_unique_file(dir / "half.pdf");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->write("half"), 0);
  }
  auto moved = create_unique_file(dir / "a.pdf");
  ASSERT_TRUE(moved);
  // The move hands over the open file, so writing and discarding go through the new owner.
  UniqueFile owner = std::move(moved).value();
  EXPECT_EQ(owner.write("a"), 0);
  owner.discard();
  EXPECT_EQ(owner.keep(), EBADF);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"rapport (2).pdf", "rapport (3).pdf", "rapport.pdf"}));
}

TEST(UniqueFile, FromManyThreadsGivesDistinctFiles) {
  TempDir dir;
  dir.write("uit.pdf", "bestaand");
  constexpr int kThreads = 8;
  // Sized beforehand, so that each thread writes only its own element and no lock is needed.
  std::vector<std::string> paths(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      auto f = create_unique_file(dir / "uit.pdf");
      if (!f) return;
      if (f->write("schrijver " + std::to_string(i)) == 0 && f->keep() == 0) paths[i] = f->path();
    });
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
  EXPECT_EQ(read_file(dir / "uit.pdf"), "bestaand");
  // One failed thread would leave one empty path, which still counts as distinct above; reading
  // the contents back exposes it.
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(read_file(paths[i]), "schrijver " + std::to_string(i));
}

TEST(UniqueFile, ReportsOtherErrorsInDutch) {
  TempDir dir;
  std::string file = dir.write("geen-map", "x");
  // Uses a regular file as a folder, which gives ENOTDIR.
  auto created = create_unique_file(file + "/a.txt");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "Dit is geen map: " + file + "/a.txt");

  // The length of 6 keeps the NUL and what follows it. A system call would stop at the NUL and
  // create "x", hence the last check.
  std::string cut = dir / std::string("x\0.txt", 6);
  auto refused = create_unique_file(cut);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), cut + ": Invalid argument (os error 22)");
  EXPECT_FALSE(test::exists(dir / "x"));
}

TEST(StagedFile, RenameWithoutReplacing) {
  TempDir dir;
  std::string a = dir.write("a", "A"), b = dir.write("b", "B");
  // A plain rename would silently replace the target; here both files must stay as they were.
  EXPECT_EQ(rename_without_replacing(a, b), EEXIST);
  EXPECT_EQ(read_file(b), "B");
  EXPECT_EQ(rename_without_replacing(a, dir / "c"), 0);
  EXPECT_EQ(read_file(dir / "c"), "A");
  EXPECT_FALSE(test::exists(a));
}

}  // namespace
}  // namespace od
