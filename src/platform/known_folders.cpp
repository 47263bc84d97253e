/*
 * Resolves a short key such as "downloads" to an existing folder of the user. known_folder reads
 * the environment and passes plain values to known_folder_in, which looks up the key in a fixed
 * table, searches user-dirs.dirs for its variable and checks the result on disk. Parsing works on
 * text alone, and its three outcomes (not mentioned, unusable, a path) each lead to a different
 * answer.
 */
#include "platform/known_folders.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "common/file_io.hpp"
#include "common/user_file.hpp"

namespace od::platform {
namespace {

struct KnownFolder {
  std::string_view key;
  std::string_view variable;
  std::string_view name;      // in the user's texts
  std::string_view fallback;  // below $HOME, when the file does not name the folder
};

constexpr KnownFolder kNown[] = {
    {"desktop", "XDG_DESKTOP_DIR", "Bureaublad", "Desktop"},
    {"downloads", "XDG_DOWNLOAD_DIR", "Downloads", "Downloads"},
    {"documents", "XDG_DOCUMENTS_DIR", "Documenten", "Documents"},
    {"pictures", "XDG_PICTURES_DIR", "Afbeeldingen", "Pictures"},
};

const KnownFolder* find(std::string_view key) {
  for (const auto& k : kNown)
    if (k.key == key) return &k;
  return nullptr;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string without_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The user's folder settings; a FIFO or device in their place is not waited for.
std::string read_file(const std::string& path) {
  std::string text;
  // A failed read gives an empty text, in which no variable is found, so the fallback folder
  // applies.
  return read_whole_file(path, kMaxSettingsFileBytes, text) ? text : std::string();
}

// "" for a value that names no usable folder.
std::string value_path(std::string_view value, std::string_view home) {
  // The length check matters for a lone quote, which is both first and last character.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
  value = value.substr(1, value.size() - 2);
  std::string path;
  if (value.starts_with("$HOME")) {
    std::string_view rest = value.substr(5);
    // Rejects a longer variable name: "$HOMEWORK/x" leaves "WORK/x", which does not start with a
    // slash. With home "/home/u", "$HOME/Docs" leaves "/Docs" and gives "/home/u/Docs".
    if (!rest.empty() && rest.front() != '/') return {};
    path = std::string(home) + std::string(rest);
  } else if (value.starts_with("/")) {
    path = std::string(value);
  } else {
    return {};
  }
  path = without_trailing_slashes(path);
  // A folder set to the home folder itself counts as switched off. Both sides lose their trailing
  // slashes first, so "$HOME/" matches too.
  if (path == without_trailing_slashes(std::string(home))) return {};
  return path;
}

}  // namespace

std::optional<std::string_view> user_dir_variable(std::string_view key) {
  const KnownFolder* k = find(key);
  if (!k) return std::nullopt;
  // The view points into the constant table, so it stays valid for the whole run.
  return k->variable;
}

std::optional<std::string> parse_user_dir(std::string_view text, std::string_view variable,
                                          std::string_view home) {
  // Stays nullopt when no line assigns the variable; an empty string means that the last
  // assignment was unusable.
  std::optional<std::string> found;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    size_t eq = line.find('=');
    // The whole left side must equal the variable, so a line with "export" before the name does
    // not match.
    if (eq == std::string_view::npos || trim(line.substr(0, eq)) != variable) continue;
    // The last assignment wins, as when the file is sourced by a shell.
    found = value_path(trim(line.substr(eq + 1)), home);
  }
  return found;
}

Result<std::string> known_folder_in(std::string_view key, const std::string& home,
                                    const std::string& config_home) {
  const KnownFolder* k = find(key);
  if (!k) return Error{"Onbekende map: " + std::string(key)};
  if (home.empty()) return Error{"De persoonlijke map is niet bekend"};
  std::optional<std::string> path =
      parse_user_dir(read_file(config_home + "/user-dirs.dirs"), k->variable, home);
  // Only an unmentioned folder gets the fallback. An empty path is kept, so that the next check
  // reports it as switched off.
  if (!path) path = without_trailing_slashes(home) + "/" + std::string(k->fallback);
  if (path->empty()) return Error{"De map " + std::string(k->name) + " is uitgeschakeld"};
  if (!is_dir(*path)) return Error{"De map " + std::string(k->name) + " bestaat niet: " + *path};
  return *path;
}

Result<std::string> known_folder(std::string_view key) {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string h = home ? home : "";
  // A relative XDG_CONFIG_HOME is ignored. Without HOME this gives "/.config", but known_folder_in
  // returns its error before reading anything there.
  std::string c = config && config[0] == '/' ? std::string(config) : h + "/.config";
  return known_folder_in(key, h, c);
}

}  // namespace od::platform
