/*
 * Copies or moves files into a folder and works out afterwards what appeared there. copy_into()
 * and paste_files() claim the busy flag, set up progress events and hand a job to run_transfer(),
 * which checks it, drops sources that need no work and runs the given operation. The new entries
 * follow from comparing the folder's names before and after, so the snapshot must precede the
 * operation. After a move, relocate() pairs each vanished source with its new place and carries
 * its status along. Clipboard content without paths takes its own route through
 * paste_virtual_files().
 */
#include "explorer/transfer/transfer.hpp"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "common/file_names.hpp"
#include "common/unicode.hpp"

namespace od::explorer {
namespace {

constexpr auto kStyle = kNativePathStyle;

// Uses lstat(), so a link whose target is gone still counts as existing.
bool exists_no_follow(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string abnormal_end_text(const char* what) {
  return std::string("De kopieer- of verplaatsactie is onverwacht gestopt: ") + what;
}

// The folder itself or one of its subfolders is the destination: by the keys as passed, and by identity
// (device and inode) along the canonical destination's ancestors, which also catches a folder reached
// through a link, another spelling or a bind mount.
bool goes_into_itself(const std::string& source, const struct stat& folder, const Destination& destination,
                      const std::string& destination_key) {
  // The text comparison comes first because it needs no disk access.
  if (is_inside_folder_key(destination_key, path_key(source), kStyle)) return true;
  std::string at = destination.path;
  // For "/a/b/c" this tests "/a/b/c", "/a/b", "/a" and "/". Device and inode are compared
  // together, since an inode number is unique only within one file system. A level that cannot be
  // read is passed over and the climb goes on.
  for (;;) {
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino) return true;
    auto parent = parent_path(at, kStyle);
    if (!parent || parent->empty()) return false;
    at = std::string(*parent);
  }
}

// Where a moved item ended up when the engine did not say: by the snapshot and the shape of a renamed copy.
std::optional<std::string> guess_new_place(const std::string& name, const Destination& destination,
                                           const NameSnapshot& snapshot,
                                           const std::vector<std::string>& created) {
  const std::string target = join_path(destination.path, name, kStyle);
  // When the name was already taken, finding it at the target proves nothing, so a renamed copy is
  // looked for first. Two or more candidates give no answer rather than a wrong one; none at all
  // leaves the plain target, as after a replacement.
  if (snapshot.count(name_key(name))) {
    StemAndExtension parts = split_stem_extension(name);
    auto matches = find_renamed_copy(created, parts.stem, parts.extension);
    if (matches.size() == 1) return matches[0];
    if (matches.size() > 1) return std::nullopt;
  }
  if (exists_no_follow(target)) return display_path(target, kStyle);
  return std::nullopt;
}

// The index ties kept to outcome.placed, because kept is the very list the operation received. The
// placed list may be shorter or have gaps; those items are guessed.
void relocate(const TransferJob& job, const std::vector<std::string>& kept, const EngineOutcome& outcome,
              const Destination& destination, const NameSnapshot& snapshot, TransferResult& result) {
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string& source = kept[i];
    const std::string name(file_name(source, kStyle));
    if (name.empty() || exists_no_follow(source)) continue;  // not moved
    std::optional<std::string> to;
    if (i < outcome.placed.size() && outcome.placed[i]) to = display_path(*outcome.placed[i], kStyle);
    else to = guess_new_place(name, destination, snapshot, result.created);
    if (!to) continue;
    // Statuses and the page know the source by its text form.
    const std::string from = display_path(source, kStyle);
    if (job.statuses) {
      auto moved = job.statuses->move_statuses(from, *to);
      // Only the first status error is kept. The files have already moved, so it does not fail the
      // transfer, and the later items still get their turn.
      if (!moved && !result.status_error) result.status_error = moved.error();
    }
    result.relocated.emplace_back(from, *to);
  }
}

// Frees the slot on every way out, exceptions included. Create it only after the exchange has
// claimed the flag; otherwise a refused call would free the slot of the running transfer.
struct SlotRelease {
  std::atomic<bool>& flag;
  ~SlotRelease() { flag.store(false); }
};

}  // namespace

void to_json(Json& j, const TransferResult& r) {
  // Starts as an array so that an empty list is written as [] and not null. The inner arrays are
  // explicit too, which keeps each pair a two-element list.
  Json relocated = Json::array();
  for (const auto& [from, to] : r.relocated) relocated.push_back(Json::array({from, to}));
  j = Json{{"created", r.created}, {"moved", r.moved},     {"relocated", relocated},
           {"count", r.count},     {"skipped", r.skipped}, {"cancelled", r.cancelled}};
  if (r.status_error) j["statusError"] = *r.status_error;
}

std::atomic<bool>& transfer_busy() {
  static std::atomic<bool> busy{false};
  return busy;
}

// Trims trailing separators so that "/a/b/" and "/a/b" share a key, which is also the form
// is_inside_folder_key() needs for its boundary test.
std::string path_key(std::string_view path, PathStyle style) {
  const std::string shown = display_path(path, style);
  return identity_key(trim_trailing_separators(shown, style), style);
}

// Directory entries are raw bytes that need not be UTF-8, hence the conversion before the key is
// made.
std::string name_key(std::string_view name, PathStyle style) { return identity_key(lossy_utf8(name), style); }

// The folder itself counts as inside. The character after the prefix must be a separator: "/a/bc"
// starts with "/a/b" but is not in it, while "/a/b/c" is. The size check keeps that index in
// range.
bool is_inside_folder_key(std::string_view destination_key, std::string_view folder_key, PathStyle style) {
  if (destination_key == folder_key) return true;
  return destination_key.size() > folder_key.size() && destination_key.starts_with(folder_key) &&
         destination_key[folder_key.size()] == sep(style);
}

// Compares each source's parent with the destination by key, without touching the disk. The order
// of the kept sources stays as passed; a source without a parent is kept.
KeptSources drop_sources_in_destination(const std::vector<std::string>& sources,
                                        std::string_view destination_key, bool skip_same_folder,
                                        PathStyle style) {
  KeptSources out;
  for (const auto& source : sources) {
    auto parent = skip_same_folder ? parent_path(source, style) : std::nullopt;
    if (parent && path_key(*parent, style) == destination_key) ++out.skipped;
    else out.kept.push_back(source);
  }
  return out;
}

Result<Destination> ensure_destination_dir(const std::string& destination) {
  std::string path = destination;
  // A C call stops at the first NUL and would test a shorter path than the one given, so such a
  // path never reaches realpath() or stat(). When realpath() fails, the path stays as passed and
  // stat() decides.
  if (!has_embedded_nul(destination))
    if (char* real = ::realpath(destination.c_str(), nullptr)) {
      path = real;
      ::free(real);
    }
  struct stat st {};
  if (has_embedded_nul(path) || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("Map niet gevonden: " + destination);
  // The first form goes to system calls, the second to keys and texts.
  return Destination{path, display_path(path, kStyle)};
}

NameSnapshot snapshot_names(const std::string& folder) {
  NameSnapshot names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") names.insert(name_key(name));
  }
  ::closedir(dir);
  return names;
}

// Compares by name key, so an existing file that was replaced is not reported as new.
std::vector<std::string> new_entries(const std::string& folder, const NameSnapshot& snapshot) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == ".." || snapshot.count(name_key(name))) continue;
    out.push_back(display_path(join_path(folder, name, kStyle), kStyle));
  }
  ::closedir(dir);
  // readdir() promises no order; sorting makes the result repeatable.
  std::stable_sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> find_renamed_copy(const std::vector<std::string>& candidates, std::string_view stem,
                                           const std::optional<std::string>& extension, PathStyle style) {
  // For stem "report" and extension "pdf" the name must start with "report (" and end with
  // ").pdf", as "report (2).pdf" does. What stands between the brackets is not checked.
  const std::string prefix = name_key(stem, style) + " (";
  const std::string suffix = extension ? ")." + name_key(*extension, style) : ")";
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    const std::string name = name_key(file_name(c, style), style);
    if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix))
      out.push_back(c);
  }
  return out;
}

FileOperation default_file_operation() {
  return
      [](const std::vector<std::string>& sources, const std::string& destination, const ProgressFn& progress,
         bool moving) { return perform_file_operation(sources, destination, progress, moving); };
}

Result<TransferResult> run_transfer(const TransferJob& job, const FileOperation& operation) {
  auto destination = ensure_destination_dir(job.destination);
  if (!destination) return fail(destination.error());
  const std::string destination_key = path_key(destination->shown);

  // Every source is checked before the operation starts, so one folder going into itself refuses
  // the whole job with nothing copied yet.
  for (const auto& source : job.sources) {
    struct stat st {};
    if (has_embedded_nul(source) || ::stat(source.c_str(), &st) != 0) continue;  // the engine reports it
    if (S_ISDIR(st.st_mode) && goes_into_itself(source, st, *destination, destination_key))
      return fail(std::string(kIntoItselfText));
  }

  TransferResult result;
  result.moved = job.moving;
  // Counts all sources passed in, including those skipped below.
  result.count = job.sources.size();
  KeptSources kept = drop_sources_in_destination(job.sources, destination_key, job.skip_same_folder);
  result.skipped = kept.skipped;
  if (kept.kept.empty()) return result;

  const NameSnapshot snapshot = snapshot_names(destination->path);
  // Captures the bare reporter pointer, which may be null and must otherwise outlive the
  // operation.
  ProgressFn progress = [reporter = job.progress](std::uint64_t done, std::uint64_t total) {
    if (reporter) reporter->on_progress(done, total);
  };
  EngineOutcome outcome;
  try {
    outcome = operation(kept.kept, destination->path, progress, job.moving);
  } catch (const std::exception& e) {
    return fail(abnormal_end_text(e.what()));
  } catch (...) {
    return fail(abnormal_end_text("onbekende fout"));
  }
  // Filled before relocate(), which searches this list for renamed copies.
  result.created = new_entries(destination->path, snapshot);
  result.cancelled = outcome.cancelled;
  // Statuses follow every item that moved, also those moved before a failure.
  if (job.moving) relocate(job, kept.kept, outcome, *destination, snapshot, result);
  if (outcome.error) return fail(*outcome.error);
  return result;
}

Result<TransferResult> copy_into(const TransferServices& services, const std::vector<std::string>& paths,
                                 const std::string& destination, bool moving) {
  // exchange() sets the flag and answers its old value in one step, so of two simultaneous calls
  // only one gets through.
  if (services.busy->exchange(true)) return fail(std::string(kTransferBusyText));
  SlotRelease release{*services.busy};
  // Declared before the guard and the reporter, which may refer to it and are therefore destroyed
  // first.
  NullEvents none;
  EventSink& events = services.events ? *services.events : none;
  // Destroyed in reverse: the last event goes out before the slot is free again.
  ProgressGuard guard(events, moving);
  ProgressReporter reporter(events, moving, services.clock);
  return run_transfer({paths, destination, services.statuses, &reporter, moving, true}, services.operation);
}

Result<TransferResult> paste_files(const TransferServices& services, ClipboardBackend& clipboard,
                                   const std::string& destination) {
  if (services.busy->exchange(true)) return fail(std::string(kTransferBusyText));
  SlotRelease release{*services.busy};
  Result<ClipboardFiles> files = fail("Het klembord is niet te lezen");
  try {
    files = clipboard.read_files();
  } catch (const std::exception& e) {
    return fail(std::string("Het klembord is niet te lezen: ") + e.what());
  }
  if (!files) return fail(files.error());
  const bool cut = files->cut;
  NullEvents none;
  EventSink& events = services.events ? *services.events : none;
  // Created only after the clipboard was read, so a failed read involves neither the guard nor the
  // reporter.
  ProgressGuard guard(events, cut);
  ProgressReporter reporter(events, cut, services.clock);

  if (files->paths.empty()) {
    if (!clipboard.has_virtual_files()) return fail(std::string(kNoClipboardFilesText));
    auto dest = ensure_destination_dir(destination);
    if (!dest) return fail(dest.error());
    auto source = clipboard.virtual_files();
    if (!source) return fail(source.error());
    // virtual_files() can succeed and still hand over no source; that counts as an empty
    // clipboard.
    if (!*source) return fail(std::string(kNoClipboardFilesText));
    auto created = paste_virtual_files(
        dest->path, **source,
        [&reporter](std::uint64_t done, std::uint64_t total) { reporter.on_progress(done, total); });
    if (!created) return fail(created.error());
    TransferResult result;
    // There is no source list here, so the count is the number of files created.
    result.count = created->size();
    result.created = std::move(*created);
    return result;
  }

  // The last cut is skip_same_folder: cut files pasted into their own folder are skipped, while
  // copied ones still go to the operation.
  auto result =
      run_transfer({files->paths, destination, services.statuses, &reporter, cut, cut}, services.operation);
  // The list must not paste a second time once it moved something.
  if (result && cut && !result->relocated.empty()) {
    // The files have already moved, so a clipboard that cannot be cleared must not turn the result
    // into a failure. A cut that moved nothing leaves the clipboard as it was.
    try {
      clipboard.clear();
    } catch (...) {}
  }
  return result;
}

}  // namespace od::explorer
