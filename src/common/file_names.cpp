/*
 * Makes names acceptable to Windows and finds free ones by numbering. The free-name loop leaves
 * the taking to its caller: a claim answers 0, EEXIST or another errno, and only EEXIST leads to a
 * next name. unique_target_path runs the same loop with a claim that merely looks, so another
 * writer can take the name before it is used.
 */
#include "common/file_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/file_io.hpp"
#include "common/io_error.hpp"
#include "common/unicode.hpp"

namespace od {

namespace {

bool is_reserved_device_name(const std::string& upper_stem) {
  static const std::array<std::string_view, 4> kThree = {"CON", "PRN", "AUX", "NUL"};
  for (auto r : kThree)
    if (upper_stem == r) return true;
  // COM1 matches but COM10 does not; the size test also keeps index 3 in range.
  if (upper_stem.size() == 4 &&
      (upper_stem.compare(0, 3, "COM") == 0 || upper_stem.compare(0, 3, "LPT") == 0))
    return upper_stem[3] >= '1' && upper_stem[3] <= '9';
  return false;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string sanitize_file_name(std::string_view input) {
  if (input.empty()) return "_";
  std::string name = lossy_utf8(input);
  // All forbidden characters are ASCII, and UTF-8 never uses ASCII bytes inside a multi-byte character.
  for (char& c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
        c == '\\' || c == '|')
      c = '_';
  }
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.empty()) return "_";
  // Cut at the first dot, after trimming: "nul.tar.gz" has the stem NUL and becomes "_nul.tar.gz".
  std::string stem = to_upper(name.substr(0, name.find('.')));
  if (is_reserved_device_name(stem)) return "_" + name;
  return name;
}

StemAndExtension split_stem_extension(std::string_view name) {
  // The last dot is at index 1 here, so the rule below would split this into "." and an empty
  // extension.
  if (name == "..") return {std::string(name), std::nullopt};
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), std::nullopt};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

std::string numbered_candidate(std::string_view path, int n, PathStyle style) {
  StemAndExtension parts = split_stem_extension(file_name(path, style));
  std::string name = parts.stem + " (" + std::to_string(n) + ")";
  if (parts.extension) name += "." + *parts.extension;
  return join_path(parent_path(path, style).value_or(std::string_view()), name, style);
}

ClaimedName claim_free_name(std::string_view wanted, const NameClaim& claim, const NameCandidate& candidate,
                            int max_tries) {
  ClaimedName claimed{std::string(wanted), 0};
  for (int tries = 1;; ++tries) {
    claimed.error = claim(claimed.path);
    // tries starts at 1, so max_tries 0 sets no limit; with 3, a third EEXIST is returned along
    // with "x (3).xml".
    if (claimed.error != EEXIST || tries == max_tries) return claimed;
    claimed.path = candidate ? candidate(tries + 1) : numbered_candidate(wanted, tries + 1);
  }
}

std::string unique_target_path(std::string_view path) {
  return claim_free_name(path, [](const std::string& c) { return exists(c) ? EEXIST : 0; }).path;
}

}  // namespace od
