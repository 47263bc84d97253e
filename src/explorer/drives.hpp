// list_drives: the places the user can start from, with a label and a kind. On Linux these are the root
// and the user-visible mounts of the mount table; the Windows drive-type rules stay as a pure function.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "platform/mount_table.hpp"

namespace od::explorer {

struct DriveInfo {
  std::string path;
  std::string label;
  std::string kind;  // "fixed", "removable", "network", "optical", "cloud"
};

void to_json(Json& j, const DriveInfo& d);

// Windows: drive letter, GetDriveTypeW type and the volume label (none when unreadable; never read for
// types 4 and 5). A label containing "google drive" or "pcloud" (any case) makes it a cloud drive.
DriveInfo drive_from_windows(char letter, std::uint32_t drive_type,
                             const std::optional<std::string>& volume_label);

// What list_drives learns about a device beyond the mount table.
struct DeviceProbe {
  std::function<bool(unsigned major, unsigned minor)> removable;
  std::function<std::string(unsigned major, unsigned minor)> label;  // "" when none
};

// The root first, then user-visible mounts (below the media and mnt folders, at or below home, network
// file systems anywhere) by mount point. Pseudo and cloud FUSE file systems are left out.
std::vector<DriveInfo> drives_from_mounts(const std::vector<platform::MountEntry>& mounts,
                                          std::string_view home, const DeviceProbe& probe);

// Never fails; an unreadable mount table still gives the root.
std::vector<DriveInfo> list_drives();

// The file system each path lies on, as "major:minor" of its device; none for a path that cannot be
// read. Items with the same key move by a rename, so a drop between them moves and otherwise copies.
std::vector<std::optional<std::string>> volume_keys(const std::vector<std::string>& paths);

}  // namespace od::explorer
