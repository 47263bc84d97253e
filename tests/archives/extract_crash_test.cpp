// An extraction killed at a random moment leaves every file under its real name whole; what it was writing
// stays only under a temporary name, which the next extraction into that folder removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>

#include "archives/extract.hpp"
#include "common/killable_loop.hpp"
#include "common/staged_file.hpp"
#include "common/temp_dir.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

struct Findings {
  int whole = 0, temporary = 0;
  std::vector<std::string> broken;
};

// Every regular file below root: a temporary one is counted, any other must be an entry, byte for byte.
Findings inspect(const std::string& root, const std::map<std::string, std::string>& entries) {
  Findings f;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    const std::string name = item.path().filename().string();
    if (name.ends_with(kStagedSuffix)) {
      ++f.temporary;
      continue;
    }
    auto it = entries.find(name);
    if (it == entries.end() || test::read_file(item.path().string()) != it->second)
      f.broken.push_back(item.path());
    else ++f.whole;
  }
  return f;
}

TEST(ExtractCrash, KilledExtractionsLeaveNoShortFileUnderARealName) {
  TempDir dir;
  std::map<std::string, std::string> entries;
  std::vector<test::ZipItem> items;
  std::mt19937 random(20240607);
  for (int i = 0; i < 16; ++i) {
    std::string data((8 + random() % 128) * 1024, '\0');
    for (auto& c : data) c = static_cast<char>('a' + random() % 7);
    std::string name = "stuk" + std::to_string(i) + ".txt";
    entries[name] = data;
    items.push_back({(i % 3 ? "" : "map/") + name, data});
  }
  const std::string zip = dir / "stukken.zip";
  test::libzip_write(zip, items);

  constexpr int kills = 60;
  int temporary = 0, whole = 0;
  for (int r = 0; r < kills; ++r) {
    TempDir target;
    ExtractOptions options;
    options.target = target.path();
    options.folder = "uit";
    pid_t child = test::killable_loop([&] { (void)extract_archive_to(zip, options, nullptr); });
    ASSERT_GT(child, 0);
    ::usleep(random() % 40000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    Findings f = inspect(target.path(), entries);
    ASSERT_TRUE(f.broken.empty()) << "run " << r << ": " << f.broken.front();
    temporary += f.temporary;
    whole += f.whole;
    if (r == kills - 1) {
      // The next extraction into a folder clears the leftovers there once no one holds them (one is added in
      // case the last kill fell between two files).
      ::mkdir((target / "uit").c_str(), 0755);
      target.write("uit/" + staged_temporary_name("stuk0.txt"), "half");
      for (const auto& item : fs::recursive_directory_iterator(target.path())) {
        struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ::utimensat(AT_FDCWD, item.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
      }
      ExtractOptions again;
      again.target = target / "uit";
      again.only = std::vector<std::string>{"stuk1.txt"};
      ASSERT_TRUE(extract_archive_to(zip, again, nullptr));
      for (const auto& item : fs::directory_iterator(target / "uit"))
        EXPECT_FALSE(item.path().filename().string().ends_with(kStagedSuffix)) << item.path();
    }
  }
  EXPECT_GE(whole, kills * static_cast<int>(entries.size()));  // each child finished one extraction first
  RecordProperty("whole_files", whole);
  RecordProperty("temporary_files", temporary);
}

}  // namespace
}  // namespace od::archives
