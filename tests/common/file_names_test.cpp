#include "common/file_names.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "common/temp_dir.hpp"

namespace od {
namespace {

using test::TempDir;

TEST(SanitizeFileName, WindowsRulesInOrder) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a:b?.txt", "a_b_.txt"},
      {"con.txt", "_con.txt"},
      {"Lpt1", "_Lpt1"},
      {"COM0", "COM0"},
      {"nul.tar.gz", "_nul.tar.gz"},
      {"com\xC2\xB9", "com\xC2\xB9"},  // superscript one upper-cases to itself, not a digit
      {"x. . ", "x"},
      {"...", "_"},
      {"", "_"},
      {"a\tb", "a_b"},
      {"a\x7F"
       "b",
       "a\x7F"
       "b"},  // DEL stays
      {"\"*/:<>?\\|", "_________"},
      {"CON .txt", "CON .txt"},  // stem "CON " is not reserved
      {"aux", "_aux"},
      {"factuur 2024.pdf", "factuur 2024.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_file_name(c.in), c.out) << c.in;
}

TEST(FreeName, StemAndExtensionSplit) {
  struct Case {
    std::string name, stem;
    std::optional<std::string> ext;
  } cases[] = {
      {"rapport.pdf", "rapport", "pdf"},
      {"archief.tar.gz", "archief.tar", "gz"},
      {".profile", ".profile", std::nullopt},
      {"..", "..", std::nullopt},
      {"nota.", "nota", ""},
      {"README", "README", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parts = split_stem_extension(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.ext) << c.name;
  }
  EXPECT_EQ(numbered_candidate("C:\\Data\\nota.", 2, PathStyle::Windows), "C:\\Data\\nota (2).");
  EXPECT_EQ(numbered_candidate("rapport.pdf", 3), "rapport (3).pdf");  // no folder: the bare name
}

TEST(FreeName, UniqueTargetPathOnDisk) {
  TempDir dir;
  for (auto name : {"rapport.pdf", "rapport (2).pdf", ".profile", "archief.tar.gz", "nota."})
    dir.write(name, "x");
  ::mkdir((dir / "data").c_str(), 0755);
  struct Case {
    std::string in, out;
  } cases[] = {
      {dir / "rapport.pdf", dir / "rapport (3).pdf"},
      {dir / ".profile", dir / ".profile (2)"},
      {dir / "archief.tar.gz", dir / "archief.tar (2).gz"},
      {dir / "nota.", dir / "nota (2)."},
      {dir / "nieuw.pdf", dir / "nieuw.pdf"},
      // A folder passed with a trailing separator gets a sibling, not a name inside itself.
      {dir / "data/", dir / "data (2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(unique_target_path(c.in), c.out) << c.in;
}

TEST(FreeName, CreateUniqueFileNeverOpensAnExistingFile) {
  TempDir dir;
  std::string original = dir.write("rapport.pdf", "origineel");
  ::symlink((dir / "elders").c_str(), (dir / "rapport (2).pdf").c_str());  // a dangling link is taken too

  auto created = create_unique_file(original);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created->path(), dir / "rapport (3).pdf");
  ASSERT_EQ(::write(created->fd(), "nieuw", 5), 5);
  EXPECT_EQ(test::read_file(original), "origineel");
  EXPECT_FALSE(test::exists(dir / "elders"));

  auto fresh = create_unique_file(dir / "leeg.txt");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->path(), dir / "leeg.txt");
}

TEST(FreeName, CreateUniqueFileFromManyThreadsGivesDistinctFiles) {
  TempDir dir;
  dir.write("uit.pdf", "bestaand");
  constexpr int kThreads = 8;
  std::vector<std::string> paths(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      auto f = create_unique_file(dir / "uit.pdf");
      if (!f) return;
      std::string body = "schrijver " + std::to_string(i);
      if (::write(f->fd(), body.data(), body.size()) == static_cast<ssize_t>(body.size()) && f->keep() == 0)
        paths[i] = f->path();
    });
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
  EXPECT_EQ(test::read_file(dir / "uit.pdf"), "bestaand");
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(test::read_file(paths[i]), "schrijver " + std::to_string(i));
}

TEST(FreeName, ClaimFreeNameMovesOnOnlyWhileTheNameIsTaken) {
  const std::set<std::string> taken = {"/m/a.pdf", "/m/a (2).pdf", "/m/Map", "/m/Map (2)", "/m/b.txt"};
  auto claim = [&](const std::string& name) {
    if (name == "/m/a (3).pdf" || name == "/m/b (2).txt") return EACCES;
    return taken.count(name) ? EEXIST : 0;
  };
  auto folder = [](int n) { return "/m/Map (" + std::to_string(n) + ")"; };
  struct Case {
    std::string wanted;
    NameCandidate candidate;
    int max_tries;
    std::string path;
    int error;
  } cases[] = {
      {"/m/c.pdf", {}, 0, "/m/c.pdf", 0},
      {"/m/a.pdf", {}, 0, "/m/a (3).pdf", EACCES},  // stops at the first other answer
      {"/m/Map", folder, 0, "/m/Map (3)", 0},
      {"/m/Map", folder, 2, "/m/Map (2)", EEXIST},  // gives up after two names
      {"/m/b.txt", {}, 1, "/m/b.txt", EEXIST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    ClaimedName claimed = claim_free_name(c.wanted, claim, c.candidate, c.max_tries);
    EXPECT_EQ(claimed.path, c.path);
    EXPECT_EQ(claimed.error, c.error);
  }
}

TEST(FreeName, AUniqueFileStaysOnlyWhenKept) {
  TempDir dir;
  {
    auto dropped = create_unique_file(dir / "half.pdf");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->write("half"), 0);
  }
  EXPECT_FALSE(test::exists(dir / "half.pdf"));

  auto kept = create_unique_file(dir / "heel.pdf");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->write("heel"), 0);
  EXPECT_EQ(kept->keep(), 0);
  kept->discard();  // too late: kept is kept
  EXPECT_EQ(kept->write("meer"), EBADF);
  EXPECT_EQ(kept->keep(), EBADF);
  EXPECT_EQ(test::read_file(dir / "heel.pdf"), "heel");

  // A file moved from is the new owner's to keep or drop.
  auto first = create_unique_file(dir / "a.pdf");
  ASSERT_TRUE(first);
  UniqueFile owner = std::move(first).value();
  EXPECT_TRUE(test::exists(dir / "a.pdf"));
  owner.discard();
  EXPECT_FALSE(test::exists(dir / "a.pdf"));
}

TEST(FreeName, CreateUniqueFileReportsOtherErrorsInDutch) {
  TempDir dir;
  std::string file = dir.write("geen-map", "x");
  auto created = create_unique_file(file + "/a.txt");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "Dit is geen map: " + file + "/a.txt");

  std::string cut = dir / std::string("x\0.txt", 6);
  auto refused = create_unique_file(cut);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), cut + ": Invalid argument (os error 22)");
  EXPECT_FALSE(test::exists(dir / "x"));
}

}  // namespace
}  // namespace od
