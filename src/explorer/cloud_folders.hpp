// list_cloud_folders: the local folders that cloud-storage clients keep in step. Candidates come from the
// Linux clients' own files (Nextcloud/ownCloud configuration, cloud FUSE mounts, Dropbox "info.json") and
// then go through one pipeline: trim, drop roots, missing folders and links, duplicates, nested folders,
// and sort by label. The Windows registry sources have no counterpart here and are not built.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/paths.hpp"
#include "platform/mount_table.hpp"

namespace od::explorer {

struct CloudFolder {
  std::string label;
  std::string path;
  bool operator==(const CloudFolder&) const = default;
};

void to_json(Json& j, const CloudFolder& f);

// Dropbox's info.json: "personal" -> "Dropbox", "business" -> "Dropbox (zakelijk)". Invalid JSON gives none.
std::vector<CloudFolder> dropbox_candidates(std::string_view info_json);

// The "...\localPath=" entries of the [Accounts] section of a Nextcloud or ownCloud client configuration.
std::vector<CloudFolder> sync_client_candidates(std::string_view cfg, std::string_view label);

// File-system types of FUSE mounts that hold a cloud service.
bool is_cloud_fuse_type(std::string_view fs_type);
// Cloud FUSE mounts; the label is the remote name before ":" of the source.
std::vector<CloudFolder> fuse_mount_candidates(const std::vector<platform::MountEntry>& mounts);

// The filter, de-duplication, nesting and sort rules; is_real_folder says whether a path is an existing
// folder that is not itself a link.
std::vector<CloudFolder> select_cloud_folders(const std::vector<CloudFolder>& candidates, PathStyle style,
                                              const std::function<bool(const std::string&)>& is_real_folder);

struct CloudSources {
  std::string home;
  std::string config_home;
  std::vector<platform::MountEntry> mounts;
};

// Reads the sources below home and config_home; every failure only leaves that item out.
std::vector<CloudFolder> find_cloud_folders(const CloudSources& sources);

// From this process's environment ($HOME, $XDG_CONFIG_HOME) and mount table. Never fails.
std::vector<CloudFolder> list_cloud_folders();

}  // namespace od::explorer
