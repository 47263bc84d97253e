/*
 * Checks renaming, creating and deleting on real temporary folders, and that the status store
 * follows what happened on disk. A test fills a StatusStore with entries keyed by path, runs one
 * operation, then looks at the answer, the files and the statuses. Refusals are compared by their
 * exact Dutch text, since that text is the error value. Cases about access rights run in a child
 * process under another user, and one delete test swaps the trash for a lambda to count calls and
 * force a failure.
 */
#include "explorer/file_ops/file_ops.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/child_process.hpp"
#include "explorer/file_ops/temp_dir.hpp"

namespace od::explorer {
namespace {

using od::test::TempDir;

std::shared_ptr<StatusStore> store_with(const TempDir& dir, StatusStore::Map entries) {
  return std::make_shared<StatusStore>(dir / "statuses.json", std::move(entries));
}

// Runs `fn` as an unprivileged user (root ignores file permissions) and returns its answer.
template <class Fn>
std::string as_nobody(Fn fn) {
  // The group goes first: once the user id is given up, the process may no longer change its
  // group. A child without an answer gives "", which matches neither "ok" nor an error sentence,
  // so the test fails.
  return od::test::in_child([] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; }, fn).value_or("");
}

TEST(RenamePath, RenamesAndMovesTheStatus) {
  TempDir dir;
  dir.write("a.txt", "A");
  auto store = store_with(dir, {{dir / "a.txt", "vraag"}});
  // The spaces around the new name are trimmed before use, so the item becomes b.txt.
  auto r = rename_path(*store, dir / "a.txt", "  b.txt ");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, dir / "b.txt");
  EXPECT_EQ(dir.read("b.txt"), "A");
  EXPECT_EQ(store->status_for_path(dir / "b.txt"), "vraag");
  EXPECT_EQ(store->status_for_path(dir / "a.txt"), std::nullopt);
}

TEST(RenamePath, TheSameNameTouchesNothing) {
  TempDir dir;
  dir.write("a.txt", "A");
  auto store = store_with(dir, {{dir / "a.txt", "vraag"}});
  auto r = rename_path(*store, dir.path() + "//a.txt", "a.txt");
  ASSERT_TRUE(r);
  // An unchanged name gives the path back exactly as it was passed, double slash included, instead
  // of a normalised one.
  EXPECT_EQ(*r, dir.path() + "//a.txt");
  EXPECT_EQ(store->status_for_path(dir / "a.txt"), "vraag");
}

TEST(RenamePath, CaseOnlyRenameWorks) {
  TempDir dir;
  dir.write("a.txt", "A");
  auto store = store_with(dir, {{dir / "a.txt", "geboekt"}});
  auto r = rename_path(*store, dir / "a.txt", "A.txt");
  // A name that differs only in case is a real rename and takes the status along. The next test
  // has the counterpart: when A.txt is a separate file, the same call is refused.
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(dir.exists("A.txt"));
  EXPECT_FALSE(dir.exists("a.txt"));
  EXPECT_EQ(store->status_for_path(dir / "A.txt"), "geboekt");
}

TEST(RenamePath, NeverReplacesAnotherItem) {
  TempDir dir;
  dir.write("a.txt", "A");
  dir.write("A.txt", "other");  // a different file that differs only in case
  dir.write("b.txt", "B");
  ::mkdir((dir / "map").c_str(), 0755);
  auto store = store_with(dir, {});
  const std::string exists = "Er staat al een bestand of map met de naam \"";
  // A file and a folder both block the name, with the same sentence. The reads below show that
  // neither side of a refused rename was changed.
  EXPECT_EQ(rename_path(*store, dir / "a.txt", "b.txt").error(), exists + "b.txt\" in deze map");
  EXPECT_EQ(rename_path(*store, dir / "a.txt", "map").error(), exists + "map\" in deze map");
  EXPECT_EQ(rename_path(*store, dir / "a.txt", "A.txt").error(), exists + "A.txt\" in deze map");
  EXPECT_EQ(dir.read("a.txt"), "A");
  EXPECT_EQ(dir.read("A.txt"), "other");
  EXPECT_EQ(dir.read("b.txt"), "B");
}

TEST(RenamePath, RefusesBadNamesRootsAndMissingItems) {
  TempDir dir;
  auto store = store_with(dir, {});
  EXPECT_EQ(rename_path(*store, "/", "x").error(), "De naam van een station kan hier niet worden gewijzigd");
  // A bare name without a folder part is answered like a root.
  EXPECT_EQ(rename_path(*store, "los", "x").error(),
            "De naam van een station kan hier niet worden gewijzigd");
  // a.txt was not created here, yet the complaint is about the name: the new name is checked
  // before the item is looked up. Finding the text at position 0 makes this a prefix check.
  EXPECT_EQ(rename_path(*store, dir / "a.txt", "a:b").error().rfind("Een naam mag het teken :", 0), 0u);
  EXPECT_EQ(rename_path(*store, dir / "weg.txt", "x.txt").error(), "Niet gevonden: " + (dir / "weg.txt"));
}

TEST(RenamePath, AReadOnlyFolderGivesNoAccess) {
  TempDir dir;
  ::mkdir((dir / "alleen-lezen").c_str(), 0755);
  std::string file = dir / "alleen-lezen/a.txt";
  dir.write("alleen-lezen/a.txt", "A");
  ::chmod(dir.path().c_str(), 0755);
  // mkdtemp makes its folder accessible to the owner only, so the chmod above is needed to let the
  // other user reach the file at all. What is then missing is the right to write in alleen-lezen,
  // which a rename needs.
  auto answer = as_nobody([&] {
    auto store = std::make_shared<StatusStore>("/nonexistent/statuses.json", StatusStore::Map{});
    auto r = rename_path(*store, file, "b.txt");
    return r ? std::string("ok") : r.error();
  });
  EXPECT_EQ(answer, "Geen toegang tot " + file);
  EXPECT_TRUE(dir.exists("alleen-lezen/a.txt"));
}

TEST(CreateFolder, TakesTheFirstFreeNumberedName) {
  TempDir dir;
  ::mkdir((dir / "Nieuwe map").c_str(), 0755);
  ::mkdir((dir / "Nieuwe map (2)").c_str(), 0755);
  // The plain name and (2) are taken, so counting goes on to (3).
  EXPECT_EQ(*create_folder(dir.path(), std::nullopt), dir / "Nieuwe map (3)");
  TempDir only2;
  ::mkdir((only2 / "Nieuwe map (2)").c_str(), 0755);
  // The plain name is tried first, so a lone (2) does not push the count up.
  EXPECT_EQ(*create_folder(only2.path(), std::nullopt), only2 / "Nieuwe map");
  // A file blocks the name of a new folder just as a folder does.
  dir.write("v1.2", "");
  EXPECT_EQ(*create_folder(dir.path(), "v1.2"), dir / "v1.2 (2)");  // no extension split
  EXPECT_EQ(*create_folder(dir.path(), "  x  "), dir / "x");
}

TEST(CreateFolder, RefusesAMissingParentAndBadNames) {
  TempDir dir;
  EXPECT_EQ(create_folder(dir / "weg", std::nullopt).error(), "Map niet gevonden: " + (dir / "weg"));
  dir.write("bestand", "");
  // A parent that exists but is a file gets the same answer as a missing one.
  EXPECT_EQ(create_folder(dir / "bestand", std::nullopt).error(), "Map niet gevonden: " + (dir / "bestand"));
  EXPECT_EQ(create_folder(dir.path(), "con").error(), "\"con\" is een gereserveerde naam in Windows");
  const std::string parent = dir.path();
  // No chmod this time: the temporary folder stays closed to others, so creating in it must fail.
  // The error names the folder that was to be made, not its parent.
  EXPECT_EQ(as_nobody([&] {
              auto r = create_folder(parent, std::nullopt);
              return r ? std::string("ok") : r.error();
            }),
            "Geen toegang tot " + (dir / "Nieuwe map"));
  EXPECT_FALSE(dir.exists("Nieuwe map"));
}

TEST(DeletePaths, ForgetsStatusesOnlyAfterEveryItemWent) {
  TempDir dir;
  // D2 starts with the same letters as D but is a sibling. Deleting /d/D must drop the statuses of
  // D and of what lies under it, and leave /d/D2/y.pdf alone, so a plain text prefix is not
  // enough.
  StatusStore::Map entries = {{"/d/D", "vraag"}, {"/d/D/x.pdf", "geboekt"}, {"/d/D2/y.pdf", "vraag"}};
  {
    auto store = store_with(dir, entries);
    int calls = 0;
    auto trash = [&](const std::string&, platform::TrashFailure&) { return ++calls, true; };
    // An empty list succeeds without calling the trash.
    ASSERT_TRUE(delete_paths(*store, {}, trash));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(delete_paths(*store, {"/d/D"}, trash));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store->status_for_path("/d/D/x.pdf"), std::nullopt);
    EXPECT_EQ(store->status_for_path("/d/D"), std::nullopt);
    EXPECT_EQ(store->status_for_path("/d/D2/y.pdf"), "vraag");
  }
  {
    auto store = store_with(dir, entries);
    auto refuse = [](const std::string&, platform::TrashFailure& f) {
      // The code is shown in hexadecimal: 18 becomes 0x12 in the message.
      f.code = 18;
      return false;
    };
    EXPECT_EQ(delete_paths(*store, {"/d/D"}, refuse).error(),
              "Verwijderen mislukt (code 0x12). Is een bestand nog geopend in een ander programma?");
    // The trash refused, so the item is still there and its status must stay.
    EXPECT_EQ(store->status_for_path("/d/D/x.pdf"), "geboekt");
  }
}

// The real Trash: the item moves there with its .trashinfo and is not deleted.
TEST(DeletePaths, MovesItemsToTheTrash) {
  TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::mkdir((dir / "data").c_str(), 0700);
  dir.write("factuur 1.pdf", "%PDF");
  auto store = store_with(dir, {{dir / "factuur 1.pdf", "vraag"}});
  // Without a third argument the real trash is used. The data home set above lies in the temporary
  // folder, so the item lands in data/Trash.
  auto r = delete_paths(*store, {dir / "factuur 1.pdf"});
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(dir.exists("factuur 1.pdf"));
  EXPECT_EQ(dir.read("data/Trash/files/factuur 1.pdf"), "%PDF");
  const std::string info = dir.read("data/Trash/info/factuur 1.pdf.trashinfo");
  // The info file holds the original path percent-encoded, so the space becomes %20, while the
  // trashed file keeps its plain name.
  EXPECT_NE(info.find("Path=" + dir.path() + "/factuur%201.pdf"), std::string::npos) << info;
  EXPECT_NE(info.find("DeletionDate="), std::string::npos);
  EXPECT_EQ(store->status_for_path(dir / "factuur 1.pdf"), std::nullopt);
  EXPECT_FALSE(delete_paths(*store, {dir / "weg.pdf"}));
}

}  // namespace
}  // namespace od::explorer
