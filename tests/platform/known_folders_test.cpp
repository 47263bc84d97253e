#include "platform/known_folders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/temp_dir.hpp"

namespace od::platform {
namespace {

struct ParseCase {
  const char* text;
  std::optional<std::string> path;
};

TEST(KnownFolders, ParseUserDirs) {
  const ParseCase cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/an/Downloads"},
      {"# comment\n  XDG_DOWNLOAD_DIR = \"$HOME/Mijn downloads/\"\r\n", "/home/an/Mijn downloads"},
      {"XDG_DOWNLOAD_DIR=\"/data/binnen\"", "/data/binnen"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", ""},       // the home folder itself: disabled
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/a\"", ""},     // not $HOME
      {"XDG_DOWNLOAD_DIR=$HOME/Downloads", ""},  // not quoted
      {"XDG_DOWNLOAD_DIR=\"relatief/pad\"", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"", std::nullopt},  // another variable
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", "/home/an/b"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_user_dir(c.text, "XDG_DOWNLOAD_DIR", "/home/an"), c.path) << c.text;
  }
}

TEST(KnownFolders, ResolvesExistingFoldersOnly) {
  test::TempDir home;
  ::mkdir((home / ".config").c_str(), 0700);
  ::mkdir((home / "Binnen").c_str(), 0700);
  ::mkdir((home / "Desktop").c_str(), 0700);
  ::mkdir((home / "Pictures").c_str(), 0700);
  home.write(
      ".config/user-dirs.dirs",
      "XDG_DOWNLOAD_DIR=\"$HOME/Binnen\"\nXDG_DOCUMENTS_DIR=\"$HOME/Weg\"\nXDG_PICTURES_DIR=\"$HOME/\"\n");
  const std::string config = home / ".config";

  auto downloads = known_folder_in("downloads", home.path(), config);
  ASSERT_TRUE(downloads) << downloads.error();
  EXPECT_EQ(*downloads, home / "Binnen");

  // Not named in the file: the standard name below home.
  auto desktop = known_folder_in("desktop", home.path(), config);
  ASSERT_TRUE(desktop) << desktop.error();
  EXPECT_EQ(*desktop, home / "Desktop");

  auto documents = known_folder_in("documents", home.path(), config);
  ASSERT_FALSE(documents);
  EXPECT_NE(documents.error().find("Documenten bestaat niet"), std::string::npos);
  // Named as the home folder itself: switched off, and no fallback either.
  EXPECT_FALSE(known_folder_in("pictures", home.path(), config));
  EXPECT_FALSE(known_folder_in("music", home.path(), config));
  EXPECT_FALSE(known_folder_in("downloads", "", config));
}

}  // namespace
}  // namespace od::platform
