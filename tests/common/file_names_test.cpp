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
      if (::write(f->fd(), body.data(), body.size()) == static_cast<ssize_t>(body.size()))
        paths[i] = f->path();
    });
  for (auto& t : threads) t.join();
  std::set<std::string> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
  EXPECT_EQ(test::read_file(dir / "uit.pdf"), "bestaand");
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(test::read_file(paths[i]), "schrijver " + std::to_string(i));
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
