/*
 * Tests how cloud folders on a machine are found and cleaned up. The parsers for Dropbox JSON and
 * sync client settings turn raw text into candidates, and select_cloud_folders then drops missing,
 * duplicate, nested and root folders and sorts what remains. The last test runs the whole chain
 * through find_cloud_folders on a made-up home folder, with a mount list passed in as data.
 */
#include "explorer/cloud_folders.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "common/temp_dir.hpp"

namespace od::explorer {
namespace {

using test::TempDir;

TEST(CloudFolders, PipelineFiltersNestsAndSorts) {
  // Each candidate exercises a rule. Documenten lies inside Cloud and is dropped, while "Cloud -
  // Werk" only shares its first letters and stays. The dup entry is Dropbox in another case and
  // without the closing backslash.
  const std::vector<CloudFolder> candidates = {
      {"Sync", "C:\\Users\\x\\Cloud"},        {"Docs", "C:\\Users\\x\\Cloud\\Documenten"},
      {"Werk", "C:\\Users\\x\\Cloud - Werk"}, {"Dropbox", "C:\\Users\\x\\Dropbox\\"},
      {"dup", "c:\\users\\x\\dropbox"},       {"G", "G:\\"},
      {"Weg", "C:\\Users\\x\\Weg"},
  };
  // The paths are listed without a trailing separator, as the filter is expected to ask for them.
  // G: does exist here, so its absence from the result comes from being a drive root; only Weg is
  // missing.
  const std::set<std::string> existing = {"C:\\Users\\x\\Cloud",        "C:\\Users\\x\\Cloud\\Documenten",
                                          "C:\\Users\\x\\Cloud - Werk", "C:\\Users\\x\\Dropbox",
                                          "c:\\users\\x\\dropbox",      "G:"};
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  auto got = select_cloud_folders(candidates, PathStyle::Windows, exists);
  const std::vector<CloudFolder> expected = {{"Dropbox", "C:\\Users\\x\\Dropbox"},
                                             {"Sync", "C:\\Users\\x\\Cloud"},
                                             {"Werk", "C:\\Users\\x\\Cloud - Werk"}};
  EXPECT_EQ(got, expected);
}

TEST(CloudFolders, SortIsStableByLowerCasedBytes) {
  auto all = [](const std::string&) { return true; };
  auto got = select_cloud_folders(
      {{"dropbox", "/a"}, {"Box", "/b"}, {"Dropbox", "/c"}, {"\xC3\x89N", "/d"}, {"Boxx", "/e"}},
      PathStyle::Posix, all);
  // The keys for dropbox and Dropbox are equal, so input order decides. Box is a prefix of Boxx
  // and comes first, and the byte C3 sorts after the ASCII letters.
  const std::vector<CloudFolder> expected = {
      {"Box", "/b"}, {"Boxx", "/e"}, {"dropbox", "/a"}, {"Dropbox", "/c"}, {"\xC3\x89N", "/d"}};
  EXPECT_EQ(got, expected);
}

TEST(CloudFolders, PosixRulesKeepCaseAndRefuseTheRoot) {
  auto all = [](const std::string&) { return true; };
  auto got = select_cloud_folders(
      {{"A", "/home/x/Cloud"}, {"B", "/home/x/cloud"}, {"Root", "/"}, {"C", "/home/x/Cloud/sub"}},
      PathStyle::Posix, all);
  // If the root were accepted, the other folders would count as nested in it and disappear.
  const std::vector<CloudFolder> expected = {{"A", "/home/x/Cloud"}, {"B", "/home/x/cloud"}};
  EXPECT_EQ(got, expected);
}

TEST(CloudFolders, DropboxInfoJson) {
  auto both =
      dropbox_candidates(R"j({"personal":{"path":"/h/Dropbox"},"business":{"path":"/h/Dropbox (Werk)"}})j");
  const std::vector<CloudFolder> expected = {{"Dropbox", "/h/Dropbox"},
                                             {"Dropbox (zakelijk)", "/h/Dropbox (Werk)"}};
  EXPECT_EQ(both, expected);
  EXPECT_TRUE(dropbox_candidates("{niet json").empty());
  EXPECT_TRUE(dropbox_candidates(R"({"personal":{"path":3},"business":"x"})").empty());
  // The same folder from two files gives one folder.
  auto twice = dropbox_candidates(R"({"personal":{"path":"/h/Dropbox"}})");
  // Only the closing slash differs, so it has to be removed before duplicates are compared.
  auto more = dropbox_candidates(R"({"personal":{"path":"/h/Dropbox/"}})");
  twice.insert(twice.end(), more.begin(), more.end());
  EXPECT_EQ(select_cloud_folders(twice, PathStyle::Posix, [](const std::string&) { return true; }).size(),
            1u);
}

TEST(CloudFolders, SyncClientConfig) {
  // A localPath counts only under [Accounts], so the one in [General] is ignored. Quotes, a
  // carriage return and spaces around the equals sign are stripped, but the closing slash stays,
  // since select_cloud_folders removes it later.
  const std::string cfg =
      "[General]\n"
      "0\\Folders\\1\\localPath=/niet/dit\n"
      "[Accounts]\n"
      "0\\Folders\\1\\localPath=/home/x/Nextcloud/\n"
      "0\\Folders\\2\\localPath=\"/home/x/Nextcloud/Foto's\"\r\n"
      "0\\Folders\\2\\targetPath=/Foto's\n"
      "1\\FoldersWithPlaceholders\\1\\localPath = /home/x/Werk\n"
      "[Proxy]\n"
      "host=x\n";
  auto got = sync_client_candidates(cfg, "Nextcloud");
  const std::vector<CloudFolder> expected = {{"Nextcloud", "/home/x/Nextcloud/"},
                                             {"Nextcloud", "/home/x/Nextcloud/Foto's"},
                                             {"Nextcloud", "/home/x/Werk"}};
  EXPECT_EQ(got, expected);
}

TEST(CloudFolders, FromFixtureFiles) {
  TempDir home;
  for (auto d : {"Nextcloud", "Nextcloud/Sub", "Dropbox", "Remote", "echte-map"})
    ::mkdir((home / d).c_str(), 0755);
  ::symlink((home / "echte-map").c_str(), (home / "Gelinkt").c_str());
  home.write(".config/Nextcloud/nextcloud.cfg",
             "[Accounts]\n0\\Folders\\1\\localPath=" + home / "Nextcloud/" +
                 "\n0\\Folders\\2\\localPath=" + home / "Nextcloud/Sub" + "\n");
  home.write(".config/ownCloud/owncloud.cfg",
             "[Accounts]\n0\\Folders\\1\\localPath=" + home / "Gelinkt" + "\n");
  // Weg is not created, so the business entry must drop out.
  home.write(".dropbox/info.json", R"({"personal":{"path":")" + home / "Dropbox" +
                                       R"("},"business":{"path":")" + home / "Weg" + R"("}})");
  CloudSources sources{
      home.path(), home / ".config", {{home / "Remote", "fuse.rclone", "mijnremote:pad", 0, 60}}};
  // Sub is nested in Nextcloud and Gelinkt is a symlink, so neither appears. The remote's label is
  // the part of "mijnremote:pad" before the colon.
  const std::vector<CloudFolder> expected = {
      {"Dropbox", home / "Dropbox"}, {"mijnremote", home / "Remote"}, {"Nextcloud", home / "Nextcloud"}};
  EXPECT_EQ(find_cloud_folders(sources), expected);

  Json j = expected[0];
  EXPECT_EQ(j.dump(), R"({"label":"Dropbox","path":")" + home / "Dropbox" + R"("})");
  EXPECT_TRUE(find_cloud_folders(CloudSources{}).empty());
}

}  // namespace
}  // namespace od::explorer
