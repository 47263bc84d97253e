#include "platform/dir_enum.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "common/temp_dir.hpp"

namespace od::platform {
namespace {

TEST(DirEnum, HiddenLinksAndStop) {
  test::TempDir dir;
  dir.write("a", "12345");
  dir.write(".b", "x");
  ::mkdir((dir / "d").c_str(), 0755);
  ::symlink("d", (dir / "l").c_str());

  std::set<std::string> names;
  EnumOutcome out = enumerate_dir(dir.path(), {}, [&](const DirEntryInfo& e) {
    names.insert(e.name);
    if (e.name == "a") {
      EXPECT_EQ(e.size, 5u);
      EXPECT_TRUE(e.has_metadata);
    }
    if (e.name == "l") {
      EXPECT_TRUE(e.is_link && e.is_dir);
    }
    return true;
  });
  EXPECT_EQ(out.open_error, 0);
  EXPECT_EQ(out.read_error, 0);
  EXPECT_EQ(names, (std::set<std::string>{"a", "d", "l"}));

  EnumOptions all;
  all.skip_hidden = false;
  all.follow_links_for_dir = false;
  int seen = 0;
  bool hidden_seen = false, link_is_dir = true;
  enumerate_dir(dir.path(), all, [&](const DirEntryInfo& e) {
    ++seen;
    hidden_seen |= e.name == ".b" && e.hidden;
    if (e.name == "l") link_is_dir = e.is_dir;
    return true;
  });
  EXPECT_EQ(seen, 4);
  EXPECT_TRUE(hidden_seen);
  EXPECT_FALSE(link_is_dir);

  // Types only: the kinds from the folder records (a file system without them gets a stat instead).
  EnumOptions types;
  types.read_metadata = false;
  types.follow_links_for_dir = false;
  std::set<std::string> kinds;
  enumerate_dir(dir.path(), types, [&](const DirEntryInfo& e) {
    kinds.insert(e.name + (e.is_dir ? "/" : "") + (e.is_link ? "@" : ""));
    return true;
  });
  EXPECT_EQ(kinds, (std::set<std::string>{"a", "d/", "l@"}));

  int visits = 0;
  enumerate_dir(dir.path(), {}, [&](const DirEntryInfo&) { return ++visits < 1; });
  EXPECT_EQ(visits, 1);

  EXPECT_EQ(enumerate_dir(dir / "weg", {}, [](const DirEntryInfo&) { return true; }).open_error, ENOENT);
  EXPECT_EQ(enumerate_dir(dir / "a", {}, [](const DirEntryInfo&) { return true; }).open_error, ENOTDIR);
}

}  // namespace
}  // namespace od::platform
