#include "common/paths.hpp"

#include "common/unicode.hpp"

namespace od {

namespace {

bool is_drive_letter_prefix(std::string_view p) { return p.size() >= 2 && p[1] == ':'; }

// Length of the root prefix of a Windows path: "C:\" (3), "C:" (2), "\\server\share\" (all of it), "\" (1).
size_t windows_root_length(std::string_view p) {
  if (p.size() >= 2 && is_separator(p[0], PathStyle::Windows) && is_separator(p[1], PathStyle::Windows)) {
    size_t i = 2;
    // "\\?\C:\..." and "\\?\UNC\server\share\..."
    if (p.size() >= 4 && (p[2] == '?' || p[2] == '.') && is_separator(p[3], PathStyle::Windows)) {
      std::string_view rest = p.substr(4);
      if (is_drive_letter_prefix(rest))
        return 4 + ((rest.size() > 2 && is_separator(rest[2], PathStyle::Windows)) ? 3 : 2);
      if (rest.substr(0, 4) == "UNC\\") i = 8;
      else return 4;
    }
    // server, then share
    for (int part = 0; part < 2; ++part) {
      while (i < p.size() && !is_separator(p[i], PathStyle::Windows)) ++i;
      if (i < p.size()) ++i;
    }
    return i;
  }
  if (is_drive_letter_prefix(p)) return (p.size() > 2 && is_separator(p[2], PathStyle::Windows)) ? 3 : 2;
  if (!p.empty() && is_separator(p[0], PathStyle::Windows)) return 1;
  return 0;
}

size_t root_length(std::string_view p, PathStyle style) {
  if (style == PathStyle::Windows) return windows_root_length(p);
  return (!p.empty() && p[0] == '/') ? 1 : 0;
}

// The path without trailing separators, but never shorter than its root.
std::string_view strip_to_last_component(std::string_view p, PathStyle style) {
  size_t root = root_length(p, style);
  size_t end = p.size();
  while (end > root && is_separator(p[end - 1], style)) --end;
  return p.substr(0, end);
}

}  // namespace

std::string_view trim_trailing_separators(std::string_view path, PathStyle style) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] == sep(style)) --end;
  return path.substr(0, end);
}

std::string_view file_name(std::string_view path, PathStyle style) {
  size_t root = root_length(path, style);
  std::string_view p = strip_to_last_component(path, style);
  if (p.size() <= root) return {};
  size_t start = p.size();
  while (start > root && !is_separator(p[start - 1], style)) --start;
  return p.substr(start);
}

std::optional<std::string_view> parent_path(std::string_view path, PathStyle style) {
  size_t root = root_length(path, style);
  std::string_view p = strip_to_last_component(path, style);
  if (p.size() <= root) return std::nullopt;
  size_t start = p.size();
  while (start > root && !is_separator(p[start - 1], style)) --start;
  // Drop the separators between the parent and the name, keeping the root's own.
  size_t end = start;
  while (end > root && is_separator(p[end - 1], style)) --end;
  return p.substr(0, end);
}

std::string join_path(std::string_view folder, std::string_view name, PathStyle style) {
  std::string out(folder);
  if (!out.empty() && !is_separator(out.back(), style)) out += sep(style);
  out += name;
  return out;
}

bool is_same_or_inside(std::string_view key, std::string_view base, PathStyle style) {
  if (key == base) return true;
  std::string_view trimmed = trim_trailing_separators(base, style);
  return key.size() > trimmed.size() && key.substr(0, trimmed.size()) == trimmed &&
         key[trimmed.size()] == sep(style);
}

std::string identity_key(std::string_view path, PathStyle style) {
  return style == PathStyle::Windows ? to_lower(path) : std::string(path);
}

std::string display_path(std::string_view path, PathStyle style) {
  std::string text = lossy_utf8(path);
  if (style == PathStyle::Windows) {
    if (text.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + text.substr(8);
    if (text.compare(0, 4, "\\\\?\\") == 0) return text.substr(4);
  }
  return text;
}

}  // namespace od
