/*
 * Checks how raw drive data becomes what a user sees: a path, a Dutch display label and a kind.
 * The Windows side runs a table of letter, type number and volume label through
 * drive_from_windows. The Linux side feeds a handmade mount table and a fake device probe to
 * drives_from_mounts, so the outcome does not depend on the machine. The real system comes in at
 * the end, with list_drives and volume_keys.
 */
#include "explorer/drives.hpp"

#include <gtest/gtest.h>

#include "common/temp_dir.hpp"

namespace od::explorer {
namespace {

TEST(Drives, WindowsDriveTypeTable) {
  struct Case {
    char letter;
    std::uint32_t type;
    // A missing label and an empty one both fall back to the generic name: C with "" and X with
    // nullopt both show "Lokale schijf".
    std::optional<std::string> label;
    std::string kind, shown;
  } cases[] = {
      {'Z', 4, "Google Drive", "network", "Netwerkstation (Z:)"},  // label never read for network drives
      {'C', 3, "", "fixed", "Lokale schijf (C:)"},
      {'D', 3, "Data", "fixed", "Data (D:)"},
      {'G', 3, "Google Drive", "cloud", "Google Drive (G:)"},
      {'P', 2, "mijn pCloud", "cloud", "mijn pCloud (P:)"},
      {'F', 2, std::nullopt, "removable", "USB-station (F:)"},
      {'E', 5, "Boeken", "optical", "Dvd-station (E:)"},
      {'R', 6, "", "fixed", "Lokale schijf (R:)"},
      {'X', 0, std::nullopt, "fixed", "Lokale schijf (X:)"},
  };
  for (const auto& c : cases) {
    DriveInfo d = drive_from_windows(c.letter, c.type, c.label);
    // The letter becomes a string first, because adding a char to a literal would only move the
    // pointer.
    EXPECT_EQ(d.path, std::string(1, c.letter) + ":\\");
    EXPECT_EQ(d.kind, c.kind) << c.shown;
    EXPECT_EQ(d.label, c.shown);
  }
}

platform::MountEntry mount(std::string point, std::string type, unsigned minor = 1,
                           std::string source = "/dev/x") {
  // The major number is the same for each entry, so the minor alone tells devices apart and the
  // probe below can ignore its first argument.
  return {std::move(point), std::move(type), std::move(source), 8, minor};
}

TEST(Drives, FromMountTable) {
  std::vector<platform::MountEntry> mounts = {
      mount("/", "ext4", 2),
      mount("/proc", "proc"),
      mount("/run", "tmpfs"),
      mount("/boot", "ext4", 1),  // system mount, not user-visible
      mount("/srv/nfs", "nfs4"),  // network anywhere
      mount("/media/piet/DVD", "iso9660", 3),
      mount("/mnt/data", "ext4", 4),
      mount("/mnt/stick", "vfat", 5),
      mount("/media/piet/GOOGLE", "vfat", 6),
      mount("/home/piet/Archief", "ext4", 7),
      mount("/home/piet/Cloud", "fuse.rclone", 8, "gdrive:"),  // answered as a cloud folder instead
      mount("/home/piet/snap/x", "squashfs", 9),
      mount("/mnt/data", "xfs", 10),  // mounted over the first: the later one is seen
  };
  DeviceProbe probe;
  probe.removable = [](unsigned, unsigned minor) { return minor == 5; };
  probe.label = [](unsigned, unsigned minor) -> std::string {
    if (minor == 6) return "Google Drive";
    if (minor == 10) return "Archief 2024";
    if (minor == 3) return "Boeken";
    return "";
  };
  auto drives = drives_from_mounts(mounts, "/home/piet", probe);
  // The answer is in path order, not table order. /mnt/data is listed once, with the label of
  // minor 10 instead of the unlabelled minor 4, and the DVD keeps its generic name although the
  // probe calls it "Boeken".
  struct Expected {
    std::string path, label, kind;
  } expected[] = {
      {"/", "Lokale schijf (/)", "fixed"},
      {"/home/piet/Archief/", "Lokale schijf (/home/piet/Archief)", "fixed"},
      {"/media/piet/DVD/", "Dvd-station (/media/piet/DVD)", "optical"},
      {"/media/piet/GOOGLE/", "Google Drive (/media/piet/GOOGLE)", "cloud"},
      {"/mnt/data/", "Archief 2024 (/mnt/data)", "fixed"},
      {"/mnt/stick/", "USB-station (/mnt/stick)", "removable"},
      {"/srv/nfs/", "Netwerkstation (/srv/nfs)", "network"},
  };
  // Stops here on a different count, because the loop indexes both lists with the same i.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    EXPECT_EQ(drives[i].path, expected[i].path);
    EXPECT_EQ(drives[i].label, expected[i].label);
    EXPECT_EQ(drives[i].kind, expected[i].kind) << expected[i].path;
  }
  Json j = drives[0];
  // Compares text, so the order of the keys counts too. The j delimiter is needed because the
  // label ends in )" which would close a plain raw string.
  EXPECT_EQ(j.dump(), R"j({"path":"/","label":"Lokale schijf (/)","kind":"fixed"})j");
}

TEST(Drives, RootIsAlwaysThere) {
  auto drives = drives_from_mounts({}, "/home/piet", {});
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].path, "/");
  auto live = list_drives();
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live[0].path, "/");
}

// A folder and its file share a key; /proc is another file system; a missing path has none.
TEST(Drives, VolumeKeysTellFileSystemsApart) {
  od::test::TempDir dir;
  const std::string file = dir.write("a.pdf", "%PDF");
  auto keys = volume_keys({dir.path(), file, "/proc/self", dir / "weg"});
  ASSERT_EQ(keys.size(), 4u);
  // The keys are optionals in the order of the paths given; these three must hold a value before
  // they are dereferenced below.
  ASSERT_TRUE(keys[0] && keys[1] && keys[2]);
  EXPECT_EQ(*keys[0], *keys[1]);
  EXPECT_NE(*keys[0], *keys[2]);
  EXPECT_FALSE(keys[3]);
}

}  // namespace
}  // namespace od::explorer
