/*
 * Finds the local folders of cloud storage from three kinds of sources: settings files of sync
 * clients, the mount table and Dropbox's JSON file. Each parser only yields candidates and skips
 * what it cannot use. select_cloud_folders then checks them all against the disk, drops doubles
 * and nested folders and sorts the rest by label. The order in which candidates are gathered
 * matters, as the first one for a path supplies its label.
 */
#include "explorer/cloud_folders.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "common/file_io.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "common/user_file.hpp"

namespace od::explorer {

namespace {

// A sync client's settings file; a FIFO or device in its place is not waited for.
std::optional<std::string> read_text(const std::string& path) {
  std::string text;
  if (!read_whole_file(path, kMaxSettingsFileBytes, text)) return std::nullopt;
  return text;
}

// The carriage return goes only from the end, so files with CRLF line ends parse like the others.
std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// lstat does not follow links, so a symbolic link to a folder is not accepted.
bool real_folder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void to_json(Json& j, const CloudFolder& f) {
  j = Json::object();
  j["label"] = f.label;
  j["path"] = display_path(f.path);
}

std::vector<CloudFolder> dropbox_candidates(std::string_view info_json) {
  std::vector<CloudFolder> out;
  // With exceptions off, malformed JSON comes back as a discarded value and leads to an empty
  // list.
  Json info = Json::parse(info_json, nullptr, false);
  if (info.is_discarded() || !info.is_object()) return out;
  for (auto [member, label] :
       {std::pair{"personal", "Dropbox"}, std::pair{"business", "Dropbox (zakelijk)"}}) {
    auto account = info.find(member);
    // Each account stands alone: a missing or odd one does not stop the other from being found.
    if (account == info.end() || !account->is_object()) continue;
    auto path = account->find("path");
    if (path != account->end() && path->is_string()) out.push_back({label, path->get<std::string>()});
  }
  return out;
}

// Reads an INI text line by line. Under [Accounts], the line `0\Folders\1\localPath=/data/cloud`
// gives the path "/data/cloud"; the same line under another heading gives nothing.
std::vector<CloudFolder> sync_client_candidates(std::string_view cfg, std::string_view label) {
  std::vector<CloudFolder> out;
  bool in_accounts = false;
  while (!cfg.empty()) {
    size_t nl = cfg.find('\n');
    // On a last line without a newline `nl` is npos, and substr then takes all that is left.
    std::string_view line = trim_spaces(cfg.substr(0, nl));
    cfg = nl == std::string_view::npos ? std::string_view() : cfg.substr(nl + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      in_accounts = line == "[Accounts]";
      continue;
    }
    size_t eq = line.find('=');
    if (!in_accounts || eq == std::string_view::npos) continue;
    std::string_view key = trim_spaces(line.substr(0, eq));
    std::string_view value = trim_spaces(line.substr(eq + 1));
    constexpr std::string_view kSuffix = "\\localPath";
    // At least one character must come before the suffix, so a bare "\localPath" is no match.
    if (key.size() <= kSuffix.size() || key.substr(key.size() - kSuffix.size()) != kSuffix) continue;
    // The client writes values with special characters in quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (!value.empty()) out.push_back({std::string(label), std::string(value)});
  }
  return out;
}

bool is_cloud_fuse_type(std::string_view fs_type) { return fs_type == "fuse.rclone"; }

std::vector<CloudFolder> fuse_mount_candidates(const std::vector<platform::MountEntry>& mounts) {
  std::vector<CloudFolder> out;
  for (const auto& m : mounts) {
    if (!is_cloud_fuse_type(m.fs_type)) continue;
    // A source "drive:docs" is labelled "drive". Without a colon the whole source is the label,
    // and an empty one gives way to the mount point.
    std::string label = m.source.substr(0, m.source.find(':'));
    if (label.empty()) label = m.mount_point;
    out.push_back({label, m.mount_point});
  }
  return out;
}

// The folder test is passed in, so the choice itself does not touch the disk. `accepted` and
// `keys` grow together: keys[i] belongs to accepted[i].
std::vector<CloudFolder> select_cloud_folders(const std::vector<CloudFolder>& candidates, PathStyle style,
                                              const std::function<bool(const std::string&)>& is_real_folder) {
  std::vector<CloudFolder> accepted;
  std::vector<std::string> keys;
  for (const auto& c : candidates) {
    std::string trimmed(trim_trailing_separators(c.path, style));
    // A drive root ("G:\" -> "G:") or the POSIX root ("/" -> "") is never a cloud folder.
    if (trimmed.size() < 3 && (trimmed.empty() || trimmed.back() == ':')) continue;
    if (!is_real_folder(trimmed)) continue;
    std::string key = identity_key(trimmed, style);
    // The first candidate with a given key stays, along with its label.
    if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    accepted.push_back({c.label, std::move(trimmed)});
    keys.push_back(std::move(key));
  }
  // Against the complete list: of a chain of nested folders only the outermost stays.
  std::vector<CloudFolder> kept;
  // An inner folder may come before its outer one, so each is held against all the others. Of
  // "/a/b", "/a" and "/a/b/c" only "/a" stays. Equal keys are already gone, so two entries cannot
  // rule each other out.
  for (size_t i = 0; i < accepted.size(); ++i) {
    bool nested = false;
    for (size_t k = 0; k < accepted.size() && !nested; ++k)
      nested = k != i && is_same_or_inside(keys[i], keys[k], style);
    if (!nested) kept.push_back(accepted[i]);
  }
  std::vector<std::pair<std::string, CloudFolder>> sortable;
  // std::move is only a cast here; the label is read for the key before the pair's constructor
  // moves `f`.
  for (auto& f : kept) sortable.emplace_back(to_lower(f.label), std::move(f));
  // std::string compares bytes as unsigned, the shorter first when one starts the other.
  std::stable_sort(sortable.begin(), sortable.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CloudFolder> out;
  for (auto& [key, f] : sortable) out.push_back(std::move(f));
  return out;
}

std::vector<CloudFolder> find_cloud_folders(const CloudSources& sources) {
  // Sync clients first (they register their roots), then cloud mounts, then Dropbox's own file.
  std::vector<CloudFolder> candidates;
  auto add = [&](std::vector<CloudFolder> more) {
    candidates.insert(candidates.end(), more.begin(), more.end());
  };
  // An empty base is skipped, or the lookup would start at the root of the file system.
  if (!sources.config_home.empty()) {
    if (auto cfg = read_text(sources.config_home + "/Nextcloud/nextcloud.cfg"))
      add(sync_client_candidates(*cfg, "Nextcloud"));
    if (auto cfg = read_text(sources.config_home + "/ownCloud/owncloud.cfg"))
      add(sync_client_candidates(*cfg, "ownCloud"));
  }
  add(fuse_mount_candidates(sources.mounts));
  if (!sources.home.empty()) {
    if (auto info = read_text(sources.home + "/.dropbox/info.json")) add(dropbox_candidates(*info));
  }
  return select_cloud_folders(candidates, PathStyle::Posix, real_folder);
}

// Gathers the sources from the environment and the mount table. Any exception on the way ends in
// an empty list, so callers cannot tell a failure from having no cloud folders.
std::vector<CloudFolder> list_cloud_folders() {
  try {
    CloudSources sources;
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (home && *home) sources.home = home;
    // The XDG rule: a relative value is ignored.
    if (config && config[0] == '/') sources.config_home = config;
    else if (!sources.home.empty()) sources.config_home = sources.home + "/.config";
    sources.mounts = platform::read_mount_table();
    return find_cloud_folders(sources);
  } catch (...) {
    return {};
  }
}

}  // namespace od::explorer
