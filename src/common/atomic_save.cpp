#include "common/atomic_save.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"

namespace od {

namespace {

std::error_code last_error() { return std::error_code(errno, std::system_category()); }

std::error_code create_folders(std::string_view folder) {
  if (folder.empty()) return {};
  std::string path(folder);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::error_code(ENOTDIR, std::system_category());
  }
  if (auto parent = parent_path(path, kNativePathStyle)) {
    if (auto ec = create_folders(*parent)) return ec;
  }
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return last_error();
  return {};
}

void sync_folder(std::string_view folder) {
  int fd = ::open(folder.empty() ? "." : std::string(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already succeeded
  ::close(fd);
}

}  // namespace

std::string temporary_path_for(std::string_view target) {
  std::string_view name = file_name(target, kNativePathStyle);
  if (name.empty()) return std::string(target) + ".json.tmp";
  std::string base(target.substr(0, static_cast<size_t>(name.data() - target.data()) + name.size()));
  StemAndExtension parts = split_stem_extension(name);
  if (parts.extension) base.resize(base.size() - parts.extension->size());  // keeps the dot
  else base += '.';
  return base + "json.tmp";
}

std::error_code save_file_atomically(const std::string& target, std::string_view text) {
  if (has_embedded_nul(target)) return std::error_code(EINVAL, std::system_category());
  std::string_view folder = parent_path(target, kNativePathStyle).value_or(std::string_view());
  if (auto ec = create_folders(folder)) return ec;
  std::string tmp = temporary_path_for(target);
  Fd file(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.valid()) return last_error();
  // Held until it is closed, so that the start-up clean-up of a leftover never takes a file being written.
  ::flock(file.get(), LOCK_EX);
  int err = write_all(file.get(), text);
  if (err == 0 && ::fsync(file.get()) != 0) err = errno;
  if (const int closed = file.close(); err == 0) err = closed;
  if (err != 0) return std::error_code(err, std::system_category());
  if (::rename(tmp.c_str(), target.c_str()) != 0) return last_error();
  sync_folder(folder);
  return {};
}

std::error_code move_aside_as_bad(const std::string& path, std::string* moved_to) {
  // RENAME_NOREPLACE: an earlier .bad file is never replaced.
  ClaimedName aside = claim_free_name(path + ".bad", [&](const std::string& candidate) {
    return ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                   : errno;
  });
  if (aside.error != 0) return std::error_code(aside.error, std::system_category());
  if (moved_to) *moved_to = aside.path;
  return {};
}

std::optional<std::string> JsonStateFile::load_text() {
  set_aside_pending_ = false;
  // A temporary file left by a save that was cut off holds nothing the target lacks.
  remove_if_stale(temporary_path_for(path_), 0);
  std::string text;
  const ReadOutcome read = read_whole_file(path_, UINT64_MAX, text);
  if (!read) {
    // Missing is normal (first start); present but unreadable is damage to keep.
    if (read.problem != ReadOutcome::Problem::CannotOpen || read.error != ENOENT) set_aside_pending_ = true;
    return std::nullopt;
  }
  return text;
}

std::optional<Json> JsonStateFile::load() {
  std::optional<std::string> text = load_text();
  if (!text) return std::nullopt;
  // Strict parse: trailing text other than whitespace is an error, and so is invalid UTF-8.
  Json value = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    set_aside_pending_ = true;
    return std::nullopt;
  }
  return value;
}

std::error_code JsonStateFile::save(std::string_view text) {
  if (set_aside_pending_) {
    std::error_code ec = move_aside_as_bad(path_);
    // Already gone is fine; anything else must not let the save destroy the damaged file.
    if (ec && ec.value() != ENOENT) return ec;
    set_aside_pending_ = false;
  }
  return save_file_atomically(path_, text);
}

}  // namespace od
