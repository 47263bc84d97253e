#include "explorer/file_ops/file_ops.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/file_ops/names.hpp"

namespace od::explorer {
namespace {

constexpr auto kStyle = kNativePathStyle;

// Same path, component by component ("a//b/" and "a/b" are the same).
bool same_path(std::string_view a, std::string_view b) {
  auto parts = [](std::string_view p) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < p.size()) {
      while (i < p.size() && is_separator(p[i], kStyle)) ++i;
      std::size_t j = i;
      while (j < p.size() && !is_separator(p[j], kStyle)) ++j;
      if (j > i) out.push_back(p.substr(i, j - i));
      i = j;
    }
    return out;
  };
  return parts(a) == parts(b) && (a.starts_with('/') == b.starts_with('/'));
}

int rename_noreplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u));
#endif
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Result<void> delete_paths(StatusStore& store, const std::vector<std::string>& paths, const Trasher& trash) {
  if (paths.empty()) return ok();
  for (const auto& p : paths) {
    platform::TrashFailure failure;
    if (!trash(p, failure)) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(failure.code));
      return fail(std::string("Verwijderen mislukt (code ") + code +
                  "). Is een bestand nog geopend in een ander programma?");
    }
  }
  // Statuses are kept by the paths' text form.
  std::vector<std::string> keys;
  for (const auto& p : paths) keys.push_back(display_path(p, kStyle));
  return store.forget_statuses(keys);
}

Result<std::string> rename_path(StatusStore& store, const std::string& path, const std::string& new_name) {
  auto name = validate_name(new_name);
  if (!name) return fail(name.error());
  auto parent = parent_path(path, kStyle);
  if (!parent || parent->empty()) return fail("De naam van een station kan hier niet worden gewijzigd");
  // The name as typed may keep bytes of the old name that are no UTF-8 (in their escaped form).
  const std::string target = join_path(*parent, path_from_text(*name), kStyle);
  if (same_path(target, path)) return display_path(path, kStyle);
  const bool case_only = to_lower(target) == to_lower(path);
  if (!case_only && path_exists(target))
    return fail("Er staat al een bestand of map met de naam \"" + *name + "\" in deze map");
  // Never replace: a file that appeared meanwhile, or another file that differs only in case, stays.
  if (rename_noreplace(path, target) != 0) {
    int err = errno;
    if (err == EEXIST && case_only && same_file(path, target)) {
      // A case-insensitive file system reports the item itself: a plain rename changes only its case.
      if (::rename(path.c_str(), target.c_str()) != 0) return fail(describe_os_error(errno, path));
    } else if (err == EEXIST) {
      return fail("Er staat al een bestand of map met de naam \"" + *name + "\" in deze map");
    } else {
      return fail(describe_os_error(err, path));
    }
  }
  const std::string shown = display_path(target, kStyle);
  if (auto moved = store.move_statuses(display_path(path, kStyle), shown); !moved) return fail(moved.error());
  return shown;
}

Result<std::string> create_folder(const std::string& parent, const std::optional<std::string>& name) {
  struct stat st {};
  if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("Map niet gevonden: " + display_path(parent, kStyle));
  std::string base = "Nieuwe map";
  if (name) {
    auto valid = validate_name(*name);
    if (!valid) return fail(valid.error());
    base = *valid;
  }
  base = path_from_text(base);
  // A folder name has no extension: "Nieuwe map (2)", also for "Map.2024 (2)".
  auto numbered = [&](int n) { return join_path(parent, base + " (" + std::to_string(n) + ")", kStyle); };
  // mkdir fails on an existing name, so two callers never get the same folder.
  auto make = [](const std::string& candidate) {
    if (path_exists(candidate)) return EEXIST;
    return ::mkdir(candidate.c_str(), 0777) == 0 ? 0 : errno;
  };
  ClaimedName folder = claim_free_name(join_path(parent, base, kStyle), make, numbered);
  if (folder.error != 0) return fail(describe_os_error(folder.error, folder.path));
  return display_path(folder.path, kStyle);
}

}  // namespace od::explorer
