#include "common/staged_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

#include "common/file_names.hpp"
#include "common/paths.hpp"

namespace od {

namespace {

constexpr std::size_t kMaxNameBytes = 255;

std::string random_part() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  for (int i = 0; i < 8; ++i) out += kDigits[gen() % 36];
  return out;
}

// The wanted name cut to fit beside the random part and the suffix, never inside a UTF-8 character.
std::string temporary_name(std::string_view name) {
  const std::size_t room = kMaxNameBytes - 2 - 8 - kStagedSuffix.size();
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  return "." + std::string(name) + "." + random_part() + std::string(kStagedSuffix);
}

void sync_folder_of(const std::string& path) {
  std::string folder(parent_path(path, kNativePathStyle).value_or("."));
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename has happened
  ::close(fd);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

int rename_without_replacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#else
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u) == 0) return 0;
#endif
  int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  // The file system cannot rename without replacing: a new link fails on an existing name just as well.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  err = errno;
  if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS) return err;
  // No links either (FAT and the like): look first. Two writers racing for one name here could clash.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  return 0;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int StagedFile::open(unsigned mode) {
  discard();
  if (has_embedded_nul(path_)) return EINVAL;
  std::string_view name = file_name(path_, kNativePathStyle);
  if (name.empty()) return EISDIR;
  if (name.size() > kMaxNameBytes) return ENAMETOOLONG;
  const std::string folder(parent_path(path_, kNativePathStyle).value_or(""));
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = join_path(folder, temporary_name(name), kNativePathStyle);
    int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    // A clean-up that took the file between its creation and our lock has unlinked it: start again. Where
    // the file system has no locks, the clean-up leaves such files alone, so writing on is safe.
    struct stat st {};
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    temp_ = std::move(temp);
    return 0;
  }
  return EEXIST;
}

int StagedFile::commit(bool durable, const timespec* modified) {
  if (fd_ < 0) return EBADF;
  if (durable && ::fsync(fd_) != 0) {
    int err = errno;
    discard();
    return err;
  }
  const std::string wanted = path_;
  for (int n = 2;; ++n) {
    int err = rename_without_replacing(temp_, path_);
    if (err == 0) break;
    if (err != EEXIST || n > 100000) {
      discard();
      return err;
    }
    path_ = numbered_candidate(wanted, n);
  }
  temp_.clear();  // it is the final file now
  // Only now: an old time on a file still being written would make it look like a leftover.
  if (modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, *modified};
    ::futimens(fd_, times);
  }
  int fd = fd_;
  fd_ = -1;
  // A late write error (a network file system reports them on close) means the file is not whole.
  if (::close(fd) != 0 && errno != EINTR) {
    int err = errno;
    ::unlink(path_.c_str());
    return err;
  }
  if (durable) sync_folder_of(path_);
  return 0;
}

bool is_own_temporary_name(std::string_view name) {
  return ends_with(name, kStagedSuffix) || ends_with(name, ".od-hernoemen");
}

bool remove_if_stale(const std::string& path, int min_age_seconds) {
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return false;
  const std::time_t now = std::time(nullptr);
  if (now - before.st_mtim.tv_sec < min_age_seconds) return false;
  // Opened for writing: network file systems lend an exclusive lock only to a writable descriptor.
  int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held {
  }, at_path{};
  // The lock says no writer has it open; the second look says the name still means this file.
  const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                       ::lstat(path.c_str(), &at_path) == 0 && held.st_ino == at_path.st_ino &&
                       held.st_dev == at_path.st_dev && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

std::vector<std::string> remove_stale_temporaries(const std::string& folder, int min_age_seconds) {
  std::vector<std::string> candidates;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* de = ::readdir(dir))
      if (is_own_temporary_name(de->d_name)) candidates.emplace_back(de->d_name);
    ::closedir(dir);
  }
  std::vector<std::string> removed;
  for (auto& name : candidates)
    if (remove_if_stale(join_path(folder, name, kNativePathStyle), min_age_seconds))
      removed.push_back(std::move(name));
  return removed;
}

}  // namespace od
