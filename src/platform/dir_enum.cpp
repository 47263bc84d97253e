/*
 * Walks one folder with readdir and hands each entry to a visitor. Every lookup goes through the
 * descriptor of the open folder, so the names need no joining to a path. Depending on the options,
 * an entry's type comes from the folder record or from a stat, and links may get a second stat.
 */
#include "platform/dir_enum.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace od::platform {

EnumOutcome enumerate_dir(const std::string& folder, const EnumOptions& options,
                          const std::function<bool(const DirEntryInfo&)>& visit) {
  EnumOutcome outcome;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    outcome.open_error = errno;
    return outcome;
  }
  const int fd = ::dirfd(dir);
  DirEntryInfo info;
  for (;;) {
    // readdir returns null both at the end and on an error; only a cleared errno tells them apart.
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (!d) {
      outcome.read_error = errno;
      break;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    if (name[0] == '.' && options.skip_hidden) continue;
    // Reset everything but the name's buffer, which the next name reuses.
    std::string buffer = std::move(info.name);
    info = DirEntryInfo{};
    info.name = std::move(buffer);
    info.name.assign(name);
    info.hidden = name[0] == '.';
    struct stat st;
    // Some file systems give no type in the record; those entries get a stat even when metadata
    // was not asked for.
    if (!options.read_metadata && d->d_type != DT_UNKNOWN) {
      info.is_link = d->d_type == DT_LNK;
      info.is_dir = d->d_type == DT_DIR;
    } else if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      info.has_metadata = true;
      info.is_link = S_ISLNK(st.st_mode);
      info.is_dir = S_ISDIR(st.st_mode);
      info.size = static_cast<std::uint64_t>(st.st_size);
      info.mtime_sec = st.st_mtim.tv_sec;
      info.mtime_nsec = st.st_mtim.tv_nsec;
      info.device = st.st_dev;
      info.inode = st.st_ino;
    } else if (errno == ENOENT) {
      continue;  // removed since readdir: it is no longer there to show
    } else {
      // No search permission on the folder: the record's type is all there is.
      info.is_link = d->d_type == DT_LNK;
      info.is_dir = d->d_type == DT_DIR;
    }
    if (info.is_link && options.follow_links_for_dir) {
      struct stat target;
      // This stat follows the link. A dangling one fails and counts as no folder.
      info.is_dir = ::fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    // The visitor must copy what it keeps: info is overwritten for the next entry. Stopping here
    // leaves both error fields at 0.
    if (!visit(info)) break;
  }
  ::closedir(dir);
  return outcome;
}

}  // namespace od::platform
