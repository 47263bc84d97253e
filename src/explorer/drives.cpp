#include "explorer/drives.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/cloud_folders.hpp"

namespace od::explorer {

namespace {

struct KindAndDefault {
  const char* kind;
  const char* default_label;
};

constexpr KindAndDefault kFixed{"fixed", "Lokale schijf"};
constexpr KindAndDefault kRemovable{"removable", "USB-station"};
constexpr KindAndDefault kNetwork{"network", "Netwerkstation"};
constexpr KindAndDefault kOptical{"optical", "Dvd-station"};
constexpr KindAndDefault kCloud{"cloud", "Cloudstation"};

bool is_cloud_label(const std::string& label) {
  std::string lower = to_lower(label);
  return lower.find("google drive") != std::string::npos || lower.find("pcloud") != std::string::npos;
}

DriveInfo make_drive(std::string path, std::string_view place, KindAndDefault kind,
                     const std::string& volume_label) {
  if (!volume_label.empty() && is_cloud_label(volume_label)) kind = kCloud;
  std::string shown = volume_label.empty() ? kind.default_label : volume_label;
  return {std::move(path), shown + " (" + std::string(place) + ")", kind.kind};
}

bool in_list(std::string_view type, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), type) != list.end();
}

bool is_network_fs(std::string_view type) {
  return in_list(type,
                 {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs", "fuse.davfs2", "9p", "afs"});
}

bool is_pseudo_fs(std::string_view type) {
  return in_list(type,
                 {"proc",      "sysfs",       "cgroup",          "cgroup2",       "devtmpfs",  "devpts",
                  "tmpfs",     "overlay",     "squashfs",        "autofs",        "mqueue",    "hugetlbfs",
                  "debugfs",   "tracefs",     "securityfs",      "pstore",        "bpf",       "configfs",
                  "fusectl",   "binfmt_misc", "efivarfs",        "ramfs",         "nsfs",      "rpc_pipefs",
                  "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse", "fuse.snapfuse", "fuse.lxcfs"});
}

bool starts_with_folder(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

bool user_visible(const platform::MountEntry& m, std::string_view home) {
  if (is_network_fs(m.fs_type)) return true;
  if (starts_with_folder(m.mount_point, "/media") || starts_with_folder(m.mount_point, "/run/media") ||
      starts_with_folder(m.mount_point, "/mnt"))
    return true;
  return !home.empty() && home != "/" && is_same_or_inside(m.mount_point, home, PathStyle::Posix);
}

bool under_media(std::string_view mount_point) {
  return starts_with_folder(mount_point, "/media") || starts_with_folder(mount_point, "/run/media");
}

}  // namespace

void to_json(Json& j, const DriveInfo& d) {
  j = Json::object();
  j["path"] = display_path(d.path);  // a mount point's name may hold any bytes
  j["label"] = d.label;
  j["kind"] = d.kind;
}

DriveInfo drive_from_windows(char letter, std::uint32_t drive_type,
                             const std::optional<std::string>& volume_label) {
  KindAndDefault kind = kFixed;
  bool label_read = true;
  switch (drive_type) {
    case 2:
      kind = kRemovable;
      break;
    case 4:
      kind = kNetwork;
      label_read = false;
      break;
    case 5:
      kind = kOptical;
      label_read = false;
      break;
    default:
      break;
  }
  std::string label = label_read ? volume_label.value_or("") : "";
  return make_drive(std::string(1, letter) + ":\\", std::string(1, letter) + ":", kind, label);
}

std::vector<DriveInfo> drives_from_mounts(const std::vector<platform::MountEntry>& mounts,
                                          std::string_view home, const DeviceProbe& probe) {
  // A later mount on the same point hides the earlier one.
  std::map<std::string, const platform::MountEntry*> visible;
  for (const auto& m : mounts) visible[m.mount_point] = &m;

  std::vector<DriveInfo> drives;
  auto describe = [&](const platform::MountEntry& m) {
    std::string path = m.mount_point == "/" ? "/" : m.mount_point + "/";
    if (is_network_fs(m.fs_type)) return make_drive(path, m.mount_point, kNetwork, "");
    if (m.fs_type == "iso9660" || m.fs_type == "udf") return make_drive(path, m.mount_point, kOptical, "");
    bool removable = under_media(m.mount_point) || (probe.removable && probe.removable(m.major, m.minor));
    std::string label = probe.label ? probe.label(m.major, m.minor) : "";
    return make_drive(path, m.mount_point, removable ? kRemovable : kFixed, label);
  };

  auto root = visible.find("/");
  if (root != visible.end()) drives.push_back(describe(*root->second));
  else drives.push_back(make_drive("/", "/", kFixed, ""));
  // std::map keeps the mount points in byte order.
  for (const auto& [point, m] : visible) {
    if (point == "/" || is_pseudo_fs(m->fs_type) || is_cloud_fuse_type(m->fs_type)) continue;
    if (user_visible(*m, home)) drives.push_back(describe(*m));
  }
  return drives;
}

std::vector<DriveInfo> list_drives() {
  const std::map<dev_t, std::string> labels = platform::read_volume_labels();
  DeviceProbe probe;
  probe.removable = [](unsigned major, unsigned minor) {
    return platform::is_removable_device(major, minor);
  };
  probe.label = [&labels](unsigned major, unsigned minor) {
    auto it = labels.find(makedev(major, minor));
    return it == labels.end() ? std::string() : it->second;
  };
  const char* home = std::getenv("HOME");
  return drives_from_mounts(platform::read_mount_table(), home ? home : "", probe);
}

std::vector<std::optional<std::string>> volume_keys(const std::vector<std::string>& paths) {
  std::vector<std::optional<std::string>> keys;
  keys.reserve(paths.size());
  for (const auto& p : paths) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
      keys.emplace_back(std::nullopt);
      continue;
    }
    keys.emplace_back(std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev)));
  }
  return keys;
}

}  // namespace od::explorer
