// Path components as plain string functions with an explicit style. The program runs on POSIX paths; the
// Windows rules (backslash, drive roots, "\\?\" prefixes) stay available as pure functions so they can be
// tested and ported. Trailing separators never count as an empty last component: "x/data/" has the name
// "data" and the parent "x" (unlike std::filesystem::path).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od {

enum class PathStyle { Windows, Posix };

// The style of this process's own paths.
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;

// The one separator written in a style: '\\' or '/'.
constexpr char sep(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }

// Separators accepted when splitting components ('/' is also one on Windows).
constexpr bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// All trailing sep(style) characters removed: "C:\a\\" -> "C:\a", "/" -> "".
std::string_view trim_trailing_separators(std::string_view path, PathStyle style);

// The last component, ignoring trailing separators; empty for a root or an empty path.
std::string_view file_name(std::string_view path, PathStyle style);

// The folder holding the last component, ignoring trailing separators: "x/data/" -> "x", "/a" -> "/",
// "a" -> "" (relative, no folder part). None for a root ("/", "C:\", "C:", "\\server\share") or "".
std::optional<std::string_view> parent_path(std::string_view path, PathStyle style);

// folder + name with exactly one separator between them (none added after a trailing one; an empty folder
// gives the name alone).
std::string join_path(std::string_view folder, std::string_view name, PathStyle style);

// key equals base, or lies below it: starts with base (trailing separators removed) + sep(style).
// "c:\a" holds "c:\a\x.pdf" but not "c:\ab.pdf"; the POSIX root "/" holds every absolute path.
bool is_same_or_inside(std::string_view key, std::string_view base, PathStyle style);

// A path with an embedded NUL cannot reach the file system intact (the C calls would cut it short and
// act on another path); such a path is refused with EINVAL.
constexpr bool has_embedded_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// The identity of a path for maps and "same item" tests: Windows folds the full Unicode lower case
// (the file system ignores case), POSIX keeps the exact text (it does not).
std::string identity_key(std::string_view path, PathStyle style);

// The text a path travels as, to the page and back. POSIX names are bytes, not always UTF-8; so that every
// listed item can be opened again, each byte that is not part of valid UTF-8 becomes one private-use code
// point U+EF80 + (byte - 0x80), and a real character of that range is written the same way, byte by byte.
// path_from_text undoes it exactly; on valid text without those characters both are the identity.
std::string path_to_text(std::string_view native);
std::string path_from_text(std::string_view text);

// The text shown to the user and sent to the page. POSIX style: path_to_text (lossless); Windows style:
// invalid UTF-8 becomes U+FFFD, "\\?\UNC\" becomes "\\" and "\\?\" is dropped (the UNC test is
// case-sensitive).
std::string display_path(std::string_view path, PathStyle style = kNativePathStyle);

// A full path: POSIX "/..."; Windows a drive ("C:", "C:\..."), a share ("\\server\...") or a "\\?\" path.
bool is_absolute_path(std::string_view path, PathStyle style);

// A path argument from the page as the native path it names: refused when it holds a NUL (the C calls
// would act on the part before it) or is not absolute (it would resolve against the program's working
// folder). The error is the Dutch sentence the page shows.
Result<std::string> path_argument(std::string_view text, PathStyle style = kNativePathStyle);

}  // namespace od
