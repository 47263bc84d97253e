#include "explorer/transfer/transfer_engine.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "common/private_mount.hpp"
#include "explorer/file_ops/temp_dir.hpp"
#include "explorer/transfer/make_files.hpp"

namespace od::explorer {
namespace {

using od::test::make_files;
using od::test::TempDir;
namespace fs = std::filesystem;

struct Recorded {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  ProgressFn fn() {
    return [this](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
  }
};

struct stat lstat_of(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// src/Klant: a.pdf (mode 0640, old time), sub/b.txt, a link to a folder outside, a dangling link, a FIFO.
void make_tree(const TempDir& dir) {
  make_files(dir, {{"src/Klant/a.pdf", std::string(3000, 'a')},
                   {"src/Klant/sub/b.txt", "bb"},
                   {"outside/big.bin", std::string(100000, 'x')},
                   {"dst/", ""}});
  ::chmod((dir / "src/Klant/a.pdf").c_str(), 0640);
  const timespec old[2] = {{1'000'000'000, 0}, {1'200'000'000, 500}};
  ::utimensat(AT_FDCWD, (dir / "src/Klant/a.pdf").c_str(), old, 0);
  ::symlink((dir / "outside").c_str(), (dir / "src/Klant/naar-buiten").c_str());
  ::symlink("weg", (dir / "src/Klant/kapot").c_str());
  ::mkfifo((dir / "src/Klant/pijp").c_str(), 0600);
  ::chmod((dir / "src/Klant/sub").c_str(), 0750);
  ::utimensat(AT_FDCWD, (dir / "src/Klant/sub").c_str(), old, 0);
  ::utimensat(AT_FDCWD, (dir / "src/Klant").c_str(), old, 0);
}

TEST(TransferEngine, CopiesATreeWithLinksModesAndTimesAndSkipsSpecialFiles) {
  TempDir dir;
  make_tree(dir);
  Recorded progress;
  EngineOutcome out = perform_file_operation({dir / "src/Klant"}, dir / "dst", progress.fn(), false);
  ASSERT_FALSE(out.error) << *out.error;
  ASSERT_EQ(out.placed.size(), 1u);
  EXPECT_EQ(out.placed[0], dir / "dst/Klant");

  EXPECT_EQ(dir.read("dst/Klant/a.pdf"), std::string(3000, 'a'));
  EXPECT_EQ(dir.read("dst/Klant/sub/b.txt"), "bb");
  struct stat a = lstat_of(dir / "dst/Klant/a.pdf");
  EXPECT_EQ(a.st_mode & 07777, 0640u);
  EXPECT_EQ(a.st_mtim.tv_sec, 1'200'000'000);
  EXPECT_EQ(a.st_mtim.tv_nsec, 500);
  EXPECT_EQ(lstat_of(dir / "dst/Klant/sub").st_mode & 07777, 0750u);
  EXPECT_EQ(lstat_of(dir / "dst/Klant/sub").st_mtim.tv_sec, 1'200'000'000);
  EXPECT_EQ(lstat_of(dir / "dst/Klant").st_mtim.tv_sec, 1'200'000'000);
  // Links stay links, never followed: the folder outside is not copied.
  EXPECT_TRUE(S_ISLNK(lstat_of(dir / "dst/Klant/naar-buiten").st_mode));
  EXPECT_EQ(fs::read_symlink(dir / "dst/Klant/naar-buiten"), dir / "outside");
  EXPECT_EQ(fs::read_symlink(dir / "dst/Klant/kapot"), "weg");
  EXPECT_FALSE(dir.exists("dst/Klant/pijp"));
  EXPECT_TRUE(dir.exists("src/Klant/a.pdf"));

  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{3002}));
  EXPECT_EQ(progress.calls.back(), std::make_pair(std::uint64_t{3002}, std::uint64_t{3002}));
}

TEST(TransferEngine, KeepsBothOnANameClashAndNeverMergesFolders) {
  TempDir dir;
  make_files(dir, {{"src/rapport.pdf", "nieuw"},
                   {"src/Map/x.txt", "nieuw"},
                   {"dst/rapport.pdf", "oud"},
                   {"dst/rapport (2).pdf", "ouder"},
                   {"dst/Map/x.txt", "oud"}});
  for (bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "move" : "copy");
    EngineOutcome out =
        perform_file_operation({dir / "src/rapport.pdf", dir / "src/Map"}, dir / "dst", {}, moving);
    ASSERT_FALSE(out.error) << *out.error;
    const std::string n = moving ? "4" : "3";
    EXPECT_EQ(out.placed[0], dir / ("dst/rapport (" + n + ").pdf"));
    EXPECT_EQ(out.placed[1], dir / ("dst/Map (" + std::string(moving ? "3" : "2") + ")"));
    EXPECT_EQ(dir.read("dst/rapport.pdf"), "oud");
    EXPECT_EQ(dir.read("dst/rapport (2).pdf"), "ouder");
    EXPECT_EQ(dir.read("dst/Map/x.txt"), "oud");
    EXPECT_EQ(dir.exists("src/rapport.pdf"), !moving);
  }
}

TEST(TransferEngine, AMissingSourceStopsEverythingBeforeAnythingIsMade) {
  TempDir dir;
  make_files(dir, {{"a.txt", "A"}, {"dst/", ""}});
  EngineOutcome out = perform_file_operation({dir / "a.txt", dir / "weg.txt"}, dir / "dst", {}, false);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(*out.error, "Kopi\xC3\xABren mislukt: Niet gevonden: " + (dir / "weg.txt") +
                            ". Is een bestand nog geopend in een ander programma?");
  EXPECT_TRUE(fs::is_empty(dir / "dst"));
}

// Across file systems a move copies, then removes the source; a copy that fails halfway leaves the
// source whole and no half-written item behind.
TEST(TransferEngine, CrossDeviceMoveCopiesThenRemovesAndAFailedCopyKeepsTheSource) {
  TempDir dir;
  make_tree(dir);
  EngineFaults exdev;
  exdev.rename = [](const std::string&, const std::string&) { return EXDEV; };
  EngineOutcome out = perform_file_operation({dir / "src/Klant"}, dir / "dst", {}, true, exdev);
  ASSERT_FALSE(out.error) << *out.error;
  EXPECT_EQ(out.placed[0], dir / "dst/Klant");
  EXPECT_EQ(dir.read("dst/Klant/sub/b.txt"), "bb");
  EXPECT_EQ(lstat_of(dir / "dst/Klant/a.pdf").st_mtim.tv_sec, 1'200'000'000);
  // Everything copied is gone from the source; the FIFO was not copied, so it and its folder stay.
  EXPECT_FALSE(dir.exists("src/Klant/a.pdf"));
  EXPECT_FALSE(dir.exists("src/Klant/sub"));
  EXPECT_TRUE(dir.exists("src/Klant/pijp"));

  TempDir second;
  make_tree(second);
  EngineFaults halfway = exdev;
  halfway.before_write = [](const std::string&, std::uint64_t written) {
    return written >= (8u << 20) ? ENOSPC : 0;
  };
  // Bigger than one copy step, so the failure comes after data was written.
  second.write("src/Klant/sub/groot.bin", std::string((8u << 20) + 10, 'g'));
  out = perform_file_operation({second / "src/Klant"}, second / "dst", {}, true, halfway);
  ASSERT_TRUE(out.error);
  EXPECT_EQ(*out.error, "Verplaatsen mislukt: Niet genoeg vrije ruimte voor " +
                            (second / "dst/Klant/sub/groot.bin") +
                            ". Is een bestand nog geopend in een ander programma?");
  EXPECT_FALSE(out.placed[0]);
  EXPECT_TRUE(fs::is_empty(second / "dst"));
  EXPECT_EQ(second.read("src/Klant/a.pdf"), std::string(3000, 'a'));
  EXPECT_EQ(fs::file_size(second / "src/Klant/sub/groot.bin"), (8u << 20) + 10);
}

TEST(TransferEngine, ASourceThatVanishesMidwayFailsAndTheUnfinishedCopyGoes) {
  TempDir dir;
  make_files(dir, {{"src/D/a.txt", "A"}, {"src/D/b.txt", "B"}, {"src/eerst.txt", "1"}, {"dst/", ""}});
  EngineFaults faults;
  faults.workers = 1;  // the files in their order, so the removal comes before the copy of the other
  // Another program removes the folder's other file while the first one is copied.
  faults.before_write = [&](const std::string& target, std::uint64_t) {
    if (target.ends_with("/D/a.txt")) ::unlink((dir / "src/D/b.txt").c_str());
    if (target.ends_with("/D/b.txt")) ::unlink((dir / "src/D/a.txt").c_str());
    return 0;
  };
  EngineOutcome out =
      perform_file_operation({dir / "src/eerst.txt", dir / "src/D"}, dir / "dst", {}, false, faults);
  ASSERT_TRUE(out.error);
  EXPECT_NE(out.error->find("Niet gevonden: " + (dir / "src/D/")), std::string::npos) << *out.error;
  EXPECT_EQ(out.placed[0], dir / "dst/eerst.txt");  // finished before the failure: stays
  EXPECT_EQ(dir.read("dst/eerst.txt"), "1");
  EXPECT_FALSE(dir.exists("dst/D"));
  EXPECT_EQ(dir.read("src/D/a.txt") + dir.read("src/D/b.txt"), dir.exists("src/D/a.txt") ? "A" : "B");
}

// Another program puts a FIFO or a folder where a file was after the tree was read: the copy neither hangs
// nor reads it as data, names the item that cannot be copied and leaves nothing behind.
TEST(TransferEngine, AFileReplacedByAnotherKindSinceTheScanIsRefused) {
  const std::vector<std::pair<const char*, int (*)(const char*)>> kinds = {
      {"FIFO", [](const char* p) { return ::mkfifo(p, 0600); }},
      {"folder", [](const char* p) { return ::mkdir(p, 0700); }}};
  for (const auto& [kind, make] : kinds) {
    SCOPED_TRACE(kind);
    TempDir dir;
    make_files(dir, {{"src/D/a.txt", "A"}, {"src/D/b.txt", "B"}, {"dst/", ""}});
    const std::string swapped = dir / "src/D/a.txt";
    bool done = false;
    ProgressFn swap_first = [&](std::uint64_t, std::uint64_t) {
      if (done) return;
      done = true;
      ::unlink(swapped.c_str());
      make(swapped.c_str());
    };
    EngineOutcome out = perform_file_operation({dir / "src/D"}, dir / "dst", swap_first, false);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, "Kopi\xC3\xABren mislukt: Dit soort bestand kan niet worden gekopieerd: " +
                              swapped + ". Is een bestand nog geopend in een ander programma?");
    EXPECT_FALSE(out.placed[0]);
    EXPECT_TRUE(fs::is_empty(dir / "dst"));
  }
}

// Real failures on a real mount: a full disk, a read-only target, and a real cross-device move.
TEST(TransferEngine, AFullOrReadOnlyTargetNamesTheFailureAndKeepsTheSources) {
  TempDir dir;
  make_files(dir, {{"src/D/klein.txt", "klein"},
                   {"src/D/groot.bin", std::string(300 * 1024, 'g')},
                   {"vol/", ""},
                   {"ro/", ""}});
  auto answer = od::test::in_private_mounts([&]() -> std::string {
    if (!od::test::mount_tmpfs(dir / "vol", 128) || !od::test::mount_tmpfs(dir / "ro", 64, true))
      return "mount";
    std::string got;
    EngineFaults in_order;
    in_order.workers = 1;  // the small file is never the one that finds the disk full
    EngineOutcome full = perform_file_operation({dir / "src/D"}, dir / "vol", {}, false, in_order);
    got += full.error.value_or("ok") + "\n";
    got += fs::is_empty(dir / "vol") ? "leeg\n" : "niet leeg\n";
    EngineOutcome ro = perform_file_operation({dir / "src/D"}, dir / "ro", {}, true);
    got += ro.error.value_or("ok") + "\n";
    EngineOutcome across = perform_file_operation({dir / "src/D/klein.txt"}, dir / "vol", {}, true);
    got += across.error.value_or("ok") + "|" + across.placed[0].value_or("-") + "\n";
    return got;
  });
  if (!answer) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(*answer, "Kopi\xC3\xABren mislukt: Niet genoeg vrije ruimte voor " + (dir / "vol/D/groot.bin") +
                         ". Is een bestand nog geopend in een ander programma?\n"
                         "leeg\n"
                         "Verplaatsen mislukt: Geen toegang tot " +
                         (dir / "ro/D") +
                         ". Is een bestand nog geopend in een ander programma?\n"
                         "ok|" +
                         (dir / "vol/klein.txt") + "\n");
  EXPECT_EQ(fs::file_size(dir / "src/D/groot.bin"), 300u * 1024);
  EXPECT_FALSE(dir.exists("src/D/klein.txt"));  // moved onto the other file system, gone with its mount
}

std::string stream_of(const std::string& path) {
  char buf[64];
  ssize_t n = ::getxattr(path.c_str(), "user.btw", buf, sizeof buf);
  return n < 0 ? "-" : std::string(buf, static_cast<std::size_t>(n));
}

// The user.* attributes carry a file's named streams (VAT data among them): copies and moves keep them;
// a target that cannot hold them refuses a move but lets a copy through, since the source keeps them.
TEST(TransferEngine, NamedStreamsTravelWithTheItem) {
  TempDir dir;
  make_files(dir, {{"src/D/a.pdf", "A"}, {"dst/", ""}, {"stick/", ""}});
  ::setxattr((dir / "src/D/a.pdf").c_str(), "user.btw", "hoog", 4, 0);
  ::setxattr((dir / "src/D").c_str(), "user.btw", "map", 3, 0);
  EngineOutcome copy = perform_file_operation({dir / "src/D"}, dir / "dst", {}, false);
  ASSERT_FALSE(copy.error) << *copy.error;
  EXPECT_EQ(stream_of(dir / "dst/D/a.pdf"), "hoog");
  EXPECT_EQ(stream_of(dir / "dst/D"), "map");

  auto answer = od::test::in_private_mounts([&]() -> std::string {
    if (::mount("ramfs", (dir / "stick").c_str(), "ramfs", 0, nullptr) != 0) return "mount";
    EngineOutcome move = perform_file_operation({dir / "src/D/a.pdf"}, dir / "stick", {}, true);
    EngineOutcome copy = perform_file_operation({dir / "src/D/a.pdf"}, dir / "stick", {}, false);
    return move.error.value_or("ok") + "|" + copy.error.value_or("ok") + "|" + stream_of(dir / "stick/a.pdf");
  });
  if (!answer) GTEST_SKIP() << "no private mounts here";
  EXPECT_EQ(*answer,
            "Verplaatsen mislukt: De bestemming kan de extra gegevens van dit bestand (zoals btw-gegevens) "
            "niet bewaren: " +
                (dir / "stick/a.pdf") + ". Is een bestand nog geopend in een ander programma?|ok|-");
  EXPECT_EQ(stream_of(dir / "src/D/a.pdf"), "hoog");
}

}  // namespace
}  // namespace od::explorer
