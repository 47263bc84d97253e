// A copy or a move across file systems killed at a random moment leaves nothing cut under a real name and
// no visible temporary item: every visible file is whole, what was being written stays only under a hidden
// temporary name, and a move never loses its data. The next copy into that folder clears the leftovers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "common/killable_loop.hpp"
#include "common/private_mount.hpp"
#include "common/staged_file.hpp"
#include "explorer/file_ops/temp_dir.hpp"
#include "explorer/transfer/transfer_engine.hpp"

namespace od::explorer {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr int kKills = 30;

// The tree that is copied: relative path -> content. A folder "Klant" with files in subfolders and one
// large file, so kills land in the data as well as between files.
using Tree = std::map<std::string, std::string>;

Tree make_tree() {
  std::mt19937 random(20250114);
  Tree tree;
  for (int i = 0; i < 12; ++i) {
    std::string data((4 + random() % 40) * 1024, '\0');
    for (auto& c : data) c = static_cast<char>('a' + random() % 23);
    tree["Klant/" + std::string(i % 3 ? "Facturen/" : "Bonnen/") + "stuk" + std::to_string(i) + ".pdf"] =
        data;
  }
  tree["Klant/archief.bin"] = std::string(1u << 20, 'z');
  return tree;
}

void write_tree(const std::string& root, const Tree& tree) {
  for (const auto& [rel, data] : tree) {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    std::ofstream(root + "/" + rel, std::ios::binary) << data;
  }
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool hidden_temporary(const std::string& name) {
  return name.starts_with(".") && is_own_temporary_name(name);
}

struct Findings {
  int whole_items = 0;  // copies of the tree with every file
  int temporary = 0;    // hidden temporary items
  std::vector<std::string> problems;
};

// Looks at every item directly in `folder`: a hidden temporary one is counted and left alone; any other
// must be a copy of the tree, "Klant" or "Klant (n)", whose every file is whole (a move's source being
// removed may lack files, never hold a cut one).
void inspect(const std::string& folder, const Tree& tree, Findings& f) {
  for (const auto& top : fs::directory_iterator(folder)) {
    const std::string name = top.path().filename().string();
    if (hidden_temporary(name)) {
      ++f.temporary;
      continue;
    }
    if (is_own_temporary_name(name)) f.problems.push_back("visible temporary item " + top.path().string());
    if (!name.starts_with("Klant")) {
      f.problems.push_back("unexpected " + top.path().string());
      continue;
    }
    std::size_t files = 0;
    for (const auto& item : fs::recursive_directory_iterator(top.path())) {
      if (!item.is_regular_file()) continue;
      auto it = tree.find("Klant/" + fs::relative(item.path(), top.path()).string());
      if (it == tree.end() || read(item.path()) != it->second)
        f.problems.push_back("cut " + item.path().string());
      else ++files;
    }
    if (files == tree.size()) ++f.whole_items;
  }
}

pid_t kill_at_random(std::mt19937& random, pid_t child) {
  ::usleep(random() % 60000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(TransferCrash, KilledCopiesLeaveOnlyWholeItemsAndHiddenTemporaries) {
  const Tree tree = make_tree();
  std::mt19937 random(7);
  int temporary = 0;
  TempDir dir;
  write_tree(dir / "src", tree);
  for (int r = 0; r < kKills; ++r) {
    const std::string dst = dir / ("dst-" + std::to_string(r));
    fs::create_directory(dst);
    pid_t child =
        test::killable_loop([&] { (void)perform_file_operation({dir / "src/Klant"}, dst, {}, false); });
    ASSERT_GT(child, 0);
    kill_at_random(random, child);
    Findings f;
    inspect(dst, tree, f);
    ASSERT_TRUE(f.problems.empty()) << "kill " << r << ": " << f.problems.front();
    EXPECT_GE(f.whole_items, 1);  // the child finished one copy before the kill
    temporary += f.temporary;

    if (r == kKills - 1) {
      // Leftovers nobody holds that have not changed for a while go with the next copy into the folder.
      ::mkdir((dst + "/" + staged_temporary_name("Klant")).c_str(), 0700);
      for (const auto& item : fs::recursive_directory_iterator(dst)) {
        const timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, item.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
      }
      ASSERT_FALSE(perform_file_operation({dir / "src/Klant/archief.bin"}, dst, {}, false).error);
      for (const auto& item : fs::directory_iterator(dst))
        EXPECT_FALSE(is_own_temporary_name(item.path().filename().string())) << item.path();
    }
    fs::remove_all(dst);
  }
  RecordProperty("temporary_items", temporary);
}

// Round after round the tree moves from one file system to the other and back; wherever the kill lands,
// one whole copy of it exists and nothing visible is cut.
TEST(TransferCrash, KilledMovesAcrossFileSystemsLoseNothing) {
  const Tree tree = make_tree();
  TempDir disk;
  auto answer = test::in_private_mounts([&]() -> std::string {
    const std::string other = disk / "andere-schijf";
    fs::create_directory(other);
    if (!test::mount_tmpfs(other, 64 * 1024)) return "mount";
    std::mt19937 random(11);
    std::string problems;
    int temporary = 0;
    for (int r = 0; r < kKills && problems.empty(); ++r) {
      const std::string here = disk / ("hier-" + std::to_string(r)),
                        there = other + "/daar-" + std::to_string(r);
      fs::create_directory(here);
      fs::create_directory(there);
      write_tree(here, tree);
      pid_t child = test::killable_loop([&] {
        (void)perform_file_operation({here + "/Klant"}, there, {}, true);
        (void)perform_file_operation({there + "/Klant"}, here, {}, true);
      });
      if (child <= 0) return "fork";
      kill_at_random(random, child);
      Findings f;
      inspect(here, tree, f);
      inspect(there, tree, f);
      if (!f.problems.empty()) problems = "kill " + std::to_string(r) + ": " + f.problems.front();
      else if (f.whole_items < 1) problems = "kill " + std::to_string(r) + ": the tree is lost";
      temporary += f.temporary;
      fs::remove_all(here);
      fs::remove_all(there);
    }
    return problems.empty() ? "ok " + std::to_string(temporary) : problems;
  });
  if (!answer) GTEST_SKIP() << "no private mounts here";
  if (*answer == "mount") GTEST_SKIP() << "no tmpfs mount here";
  EXPECT_TRUE(answer->starts_with("ok")) << *answer;
  RecordProperty("temporary_items", *answer);
}

}  // namespace
}  // namespace od::explorer
