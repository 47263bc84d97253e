/*
 * Takes paths apart and compares them as text, in both path styles, without asking the file
 * system. Splitting first measures the root, then works backwards from the end and never cuts into
 * that root; the views it returns point into the caller's path, which must outlive them. A second
 * group carries native Posix paths, which need not be UTF-8, through text and back: path_to_text
 * escapes the odd bytes, and path_argument checks incoming text and restores them.
 */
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
      // The "\\?\" prefix is 4 long, so "\\?\C:\x" has a root of 7.
      if (is_drive_letter_prefix(rest))
        return 4 + ((rest.size() > 2 && is_separator(rest[2], PathStyle::Windows)) ? 3 : 2);
      // Skips "\\?\UNC\", after which server and share follow as in a plain network path.
      if (rest.substr(0, 4) == "UNC\\") i = 8;
      else return 4;
    }
    // server, then share
    for (int part = 0; part < 2; ++part) {
      while (i < p.size() && !is_separator(p[i], PathStyle::Windows)) ++i;
      // In "\\server\share\dir" this passes the separators at 8 and 14, giving a root of 15.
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
  // Unlike strip_to_last_component this does not stop at the root: "/" becomes empty.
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
  // Only a root or an empty path has no parent; a bare "x" has an empty one, which join_path turns
  // back into "x".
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
  // The separator check keeps "/ab" out of "/a"; for base "/" the trimmed part is empty and the
  // check falls on the key's first character.
  return key.size() > trimmed.size() && key.substr(0, trimmed.size()) == trimmed &&
         key[trimmed.size()] == sep(style);
}

std::string identity_key(std::string_view path, PathStyle style) {
  return style == PathStyle::Windows ? to_lower(path) : std::string(path);
}

namespace {

// The private-use block that stands for the bytes 0x80 to 0xFF: U+EF80 to U+EFFF, in UTF-8 EE BE 80 to EE BF
// BF.
constexpr char32_t kByteEscapeBase = 0xEF00;

bool is_byte_escape(std::string_view s, std::size_t at) {
  return s.size() - at >= 3 && static_cast<unsigned char>(s[at]) == 0xEE &&
         (static_cast<unsigned char>(s[at + 1]) & 0xFE) == 0xBE && utf8_sequence_at(s, at) == 3;
}

// A byte below 0x80 would fall outside the block; none comes here, as ASCII is well-formed by
// itself and an escape consists of high bytes.
void append_byte_escape(std::string& out, unsigned char byte) { append_utf8(out, kByteEscapeBase + byte); }

}  // namespace

std::string path_to_text(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  for (std::size_t i = 0; i < native.size();) {
    const std::size_t len = utf8_sequence_at(native, i);
    if (len == 0 || is_byte_escape(native, i)) {
      // A real U+EF80..U+EFFF is escaped byte by byte too, so that reading the text back is unambiguous.
      const std::size_t n = len == 0 ? 1 : len;
      // A lone 0xE9 becomes U+EFE9, while a real U+EF80 becomes three escapes, for EE, BE and 80.
      for (std::size_t k = 0; k < n; ++k) append_byte_escape(out, static_cast<unsigned char>(native[i + k]));
      i += n;
    } else {
      out.append(native.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string path_from_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (is_byte_escape(text, i)) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      // For U+EFE9, in UTF-8 EE BF A9, this is 0x80 | 0x40 | 0x29 = 0xE9.
      out += static_cast<char>(0x80 | (second & 1) << 6 | (third & 0x3F));
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::string display_path(std::string_view path, PathStyle style) {
  if (style == PathStyle::Posix) return path_to_text(path);
  std::string text = lossy_utf8(path);
  // The longer prefix goes first: the next test matches it too and would leave "UNC\server".
  if (text.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + text.substr(8);
  if (text.compare(0, 4, "\\\\?\\") == 0) return text.substr(4);
  return text;
}

bool is_absolute_path(std::string_view path, PathStyle style) {
  if (style == PathStyle::Posix) return path.starts_with('/');
  if (path.size() == 2 && path[1] == ':') return true;  // a bare drive, which means its root
  // "C:x" has no separator after the colon and is not absolute: it depends on the drive's current
  // folder.
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2], style)) return true;
  return path.size() >= 2 && is_separator(path[0], style) && is_separator(path[1], style);
}

Result<std::string> path_argument(std::string_view text, PathStyle style) {
  // A NUL would end the path early in a C system call.
  if (has_embedded_nul(text)) return fail("Ongeldig pad: een pad mag geen NUL-teken bevatten");
  if (text.empty()) return fail("Er is geen pad opgegeven");
  if (!is_absolute_path(text, style)) return fail("Geen volledig pad: " + lossy_utf8(text));
  // Unescaping adds only bytes of 0x80 and up, so the NUL and leading-slash checks above still
  // hold for the result.
  return style == PathStyle::Posix ? path_from_text(text) : std::string(text);
}

}  // namespace od
