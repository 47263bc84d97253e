// File names: making a name safe for Windows (these files travel to Windows colleagues and shares), and
// taking a free name "stem (n).ext" beside an existing item. New files take their name through StagedFile
// (common/staged_file.hpp), never through unique_target_path followed by a create: two writers can get the
// same answer from the latter.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/paths.hpp"
#include "common/result.hpp"

namespace od {

// Forbidden characters (" * / : < > ? \ | and controls below 32) become "_", trailing dots and spaces go,
// a reserved device stem (CON, PRN, AUX, NUL, COM1-9, LPT1-9) gets "_" in front. Never empty.
std::string sanitize_file_name(std::string_view name);

// "archief.tar.gz" -> ("archief.tar", "gz"); ".profile" and ".." -> whole stem, no extension;
// "nota." -> ("nota", "") — an empty extension that still counts.
struct StemAndExtension {
  std::string stem;
  std::optional<std::string> extension;
};
StemAndExtension split_stem_extension(std::string_view name);

// The n-th free-name candidate for path: parent + "{stem} ({n}){.ext}".
std::string numbered_candidate(std::string_view path, int n, PathStyle style = kNativePathStyle);

// The one loop that takes a free name. `claim` tries to take one name (create it exclusively, rename onto
// it without replacing, ...) and answers 0 when it did, EEXIST when the name is taken, so the loop moves on,
// or any other errno, which ends the loop. The names are `wanted`, then candidate(2), candidate(3), ...
// (numbered_candidate of `wanted` unless given), without end unless `max_tries` is above 0 (then at most that
// many names).
struct ClaimedName {
  std::string path;  // the last name tried: the name taken when error is 0
  int error = 0;
};
using NameClaim = std::function<int(const std::string& candidate)>;
using NameCandidate = std::function<std::string(int n)>;
ClaimedName claim_free_name(std::string_view wanted, const NameClaim& claim,
                            const NameCandidate& candidate = {}, int max_tries = 0);

// path itself when nothing is there (any metadata failure counts as free), else the first numbered
// candidate (n = 2, 3, ...) that does not exist. It only looks; nothing is created.
std::string unique_target_path(std::string_view path);

}  // namespace od
