/*
 * Checks how a name is made fit for disk and how a free name is found, with tables of inputs and
 * expected results. The tests go from pure text (cleaning, splitting and numbering a name) to real
 * files in a temporary folder. The last one replaces the disk by a claim function that gives fixed
 * answers, so that errors and limits can be set per name. Numbering starts at 2, since the wanted
 * name itself counts as the first.
 */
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
  // Trailing dots and spaces go together in any mix, so "x. . " ends as "x"; a name of which
  // nothing is left, such as "...", becomes "_".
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
  // No extension and an empty one are different results: "nota." has an empty one and keeps its
  // last dot as "nota (2).", while ".profile" has none and becomes ".profile (2)".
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

TEST(FreeName, ClaimFreeNameMovesOnOnlyWhileTheNameIsTaken) {
  const std::set<std::string> taken = {"/m/a.pdf", "/m/a (2).pdf", "/m/Map", "/m/Map (2)", "/m/b.txt"};
  // Answers as an errno value, with 0 for success. Each EACCES name lies just past the taken ones,
  // so one step too many or too few changes the result.
  auto claim = [&](const std::string& name) {
    if (name == "/m/a (3).pdf" || name == "/m/b (2).txt") return EACCES;
    return taken.count(name) ? EEXIST : 0;
  };
  auto folder = [](int n) { return "/m/Map (" + std::to_string(n) + ")"; };
  struct Case {
    std::string wanted;
    NameCandidate candidate;
    // With 0 the search runs past two taken names to the third; with 2 it ends on the second name
    // and reports that one.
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

}  // namespace
}  // namespace od
