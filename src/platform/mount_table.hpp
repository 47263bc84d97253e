// The mount table (procfs "self/mountinfo") as records, parsed by a pure function so it can be tested on
// sample lines; and the udev volume labels and sysfs removable flag of a block device.
#pragma once
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace od::platform {

struct MountEntry {
  std::string mount_point;  // octal escapes (\040 for a space) decoded
  std::string fs_type;      // "ext4", "cifs", "fuse.rclone", ...
  std::string source;       // "/dev/sdb1", "//server/share", "remote:", ...
  unsigned major = 0;
  unsigned minor = 0;
};

// Lines that do not have the mountinfo shape are skipped.
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// "\040" -> " ", "\134" -> "\" (the kernel's escapes of the mount table).
std::string decode_octal_escapes(std::string_view field);

// "Mijn\x20Schijf" -> "Mijn Schijf" (udev's escapes of link names).
std::string decode_hex_escapes(std::string_view name);

// The current process's mount table; empty when it cannot be read.
std::vector<MountEntry> read_mount_table();

// Volume labels by device number, from the udev by-label links.
std::map<dev_t, std::string> read_volume_labels(const std::string& by_label_dir = "/dev/disk/by-label");

// The sysfs removable flag of the device, or of the disk holding the partition.
bool is_removable_device(unsigned major, unsigned minor);

}  // namespace od::platform
