/*
 * Checks parse_mountinfo on fixed text in the layout of Linux's mountinfo table, the two escape
 * decoders on short strings, and read_mount_table on the running system. Only the last test
 * depends on the machine, so it asks for no more than a root mount.
 */
#include "platform/mount_table.hpp"

#include <gtest/gtest.h>

namespace od::platform {
namespace {

TEST(MountTable, ParsesSampleLines) {
  const std::string text =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "40 22 0:45 / /mnt/share rw,relatime shared:20 - cifs //server/share rw,vers=3.0\n"
      "41 22 11:0 / /media/piet/DVD\\040Boekhouding ro,nosuid master:3 - iso9660 /dev/sr0 ro\n"
      "42 22 0:5 / /proc rw,nosuid - proc proc rw\n"
      "43 22 0:50 / /home/piet/Google\\040Drive rw - fuse.rclone gdrive: rw\n"
      "garbage line\n"
      "44 22 8:17 / /media/piet/USB rw shared:5 shared:6 - vfat /dev/sdb1 rw";
  // Seven lines give six entries: "garbage line" is dropped without ending the parse, so m[5] is
  // the vfat line after it, which also lacks a final newline.
  auto m = parse_mountinfo(text);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0].mount_point, "/");
  EXPECT_EQ(m[0].fs_type, "ext4");
  EXPECT_EQ(m[0].major, 8u);
  EXPECT_EQ(m[0].minor, 2u);
  EXPECT_EQ(m[1].fs_type, "cifs");
  EXPECT_EQ(m[1].source, "//server/share");
  EXPECT_EQ(m[2].mount_point, "/media/piet/DVD Boekhouding");
  EXPECT_EQ(m[3].fs_type, "proc");
  EXPECT_EQ(m[4].source, "gdrive:");
  EXPECT_EQ(m[5].fs_type, "vfat");  // several optional fields before the separator
  EXPECT_EQ(m[5].minor, 17u);
}

TEST(MountTable, Escapes) {
  // Octal 040 is 32, a space; 134 is 92, a backslash; 011 is 9, a tab.
  EXPECT_EQ(decode_octal_escapes("a\\040b\\134c\\011"), "a b\\c\t");
  EXPECT_EQ(decode_octal_escapes("a\\09b\\04"), "a\\09b\\04");  // not three octal digits: kept
  EXPECT_EQ(decode_hex_escapes("Mijn\\x20Schijf"), "Mijn Schijf");
  // One hex digit is too few, so the text stays as it was.
  EXPECT_EQ(decode_hex_escapes("a\\x2"), "a\\x2");
}

TEST(MountTable, ReadsThisProcessTable) {
  auto m = read_mount_table();
  ASSERT_FALSE(m.empty());
  EXPECT_TRUE(std::any_of(m.begin(), m.end(), [](const MountEntry& e) { return e.mount_point == "/"; }));
}

}  // namespace
}  // namespace od::platform
