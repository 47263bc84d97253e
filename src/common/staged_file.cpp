#include "common/staged_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <utility>

#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/io_error.hpp"
#include "common/paths.hpp"

namespace od {

namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kRandomChars = 8, kCheckChars = 4, kTagChars = kRandomChars + kCheckChars;
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::atomic<bool> named_only{false};

std::string random_part() {
  static thread_local std::mt19937_64 gen{std::random_device{}()};
  std::string out;
  for (std::size_t i = 0; i < kRandomChars; ++i) out += kDigits[gen() % 36];
  return out;
}

// The check that tells our names from a user's: FNV-1a over the name and the random part, keyed with a
// text of our own, as four base-36 digits.
std::string check_part(std::string_view name, std::string_view random) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&](std::string_view text) {
    for (unsigned char c : text) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
  };
  mix("orvalde-tijdelijk/");
  mix(name);
  mix("/");
  mix(random);
  std::string out;
  for (std::size_t i = 0; i < kCheckChars; ++i) {
    out += kDigits[h % 36];
    h /= 36;
  }
  return out;
}

bool is_tag_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

void sync_folder_of(const std::string& path) {
  std::string folder(parent_path(path, kNativePathStyle).value_or("."));
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename has happened
  ::close(fd);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Gives an unnamed file (O_TMPFILE) the name `to`; fails with EEXIST when something is there.
int link_unnamed(int fd, const std::string& to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int err = errno;
  if (err == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    // No /proc here: the descriptor itself, which needs a privilege the program may have.
    if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
    err = errno;
  }
  return err;
}

// Closes fd; a late write error (a network file system reports them on close) means the file is not whole.
int close_checked(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

// Hidden names are left only where a writer was cut off in a folder without unnamed files (shares, mostly):
// their leftovers go at the next write there, looked for at most every few minutes per folder.
void clear_leftovers_once(const std::string& folder) {
  static std::mutex mutex;
  static std::map<std::string, std::time_t> cleared;
  const std::time_t now = std::time(nullptr);
  {
    std::lock_guard lock(mutex);
    auto it = cleared.find(folder);
    if (it != cleared.end() && now - it->second < 300) return;
    if (cleared.size() >= 256) cleared.clear();
    cleared[folder] = now;
  }
  remove_stale_temporaries(folder);
}

}  // namespace

std::string staged_temporary_name(std::string_view name) {
  const std::size_t room = kMaxNameBytes - 2 - kTagChars - kStagedSuffix.size();
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  const std::string random = random_part();
  return "." + std::string(name) + "." + random + check_part(name, random) + std::string(kStagedSuffix);
}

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

void StagedFile::use_named_temporaries(bool named) { named_only = named; }

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  unnamed_ = false;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int StagedFile::open(unsigned mode) {
  discard();
  if (has_embedded_nul(path_)) return EINVAL;
  std::string_view name = file_name(path_, kNativePathStyle);
  if (name.empty()) return EISDIR;
  if (name.size() > kMaxNameBytes) return ENAMETOOLONG;
  std::string folder(parent_path(path_, kNativePathStyle).value_or(""));
  if (!named_only) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                    static_cast<mode_t>(mode));
    if (fd >= 0) {
      fd_ = fd;
      unnamed_ = true;
      return 0;
    }
    // Without unnamed files here (an old kernel says EISDIR, some file systems EOPNOTSUPP): a hidden name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return open_named(folder, name, mode);
}

int StagedFile::open_named(const std::string& folder, std::string_view name, unsigned mode) {
  clear_leftovers_once(folder.empty() ? "." : folder);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = join_path(folder, staged_temporary_name(name), kNativePathStyle);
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

int StagedFile::name_unnamed() {
  const std::string folder(parent_path(path_, kNativePathStyle).value_or(""));
  const std::string_view name = file_name(path_, kNativePathStyle);
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string temp = join_path(folder, staged_temporary_name(name), kNativePathStyle);
    int err = link_unnamed(fd_, temp);
    if (err == EEXIST) continue;
    if (err != 0) return err;
    temp_ = std::move(temp);
    unnamed_ = false;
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
    int err = unnamed_ ? link_unnamed(fd_, path_) : rename_without_replacing(temp_, path_);
    if (err == 0) break;
    if (err != EEXIST || n > 100000) {
      discard();
      return err;
    }
    path_ = numbered_candidate(wanted, n);
  }
  temp_.clear();  // it is the final file now
  unnamed_ = false;
  // Only now: an old time on a file still being written would make it look like a leftover.
  if (modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, *modified};
    ::futimens(fd_, times);
  }
  int fd = std::exchange(fd_, -1);
  if (int err = close_checked(fd)) {
    ::unlink(path_.c_str());
    return err;
  }
  if (durable) sync_folder_of(path_);
  return 0;
}

int StagedFile::commit_replacing(bool durable) {
  if (fd_ < 0) return EBADF;
  int err = durable && ::fsync(fd_) != 0 ? errno : 0;
  if (err == 0 && unnamed_) err = name_unnamed();
  if (err == 0) err = close_checked(std::exchange(fd_, -1));
  if (err == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) err = errno;
  if (err != 0) {
    discard();
    return err;
  }
  temp_.clear();
  if (durable) sync_folder_of(path_);
  return 0;
}

int UniqueFile::write(std::string_view bytes) { return open_ ? write_all(file_->fd(), bytes) : EBADF; }

int UniqueFile::keep() {
  if (!open_) return EBADF;
  open_ = false;
  return file_->commit(true);
}

void UniqueFile::discard() noexcept {
  if (!open_) return;
  open_ = false;
  file_->discard();
}

Result<UniqueFile> create_unique_file(std::string_view path, unsigned mode, const CreateErrorText& describe) {
  auto file = std::make_unique<StagedFile>(std::string(path));
  if (int err = file->open(mode))
    return fail(describe ? describe(file->path(), err) : describe_io_error(display_path(file->path()), err));
  return UniqueFile(std::move(file));
}

bool is_own_temporary_name(std::string_view name) {
  if (name.size() < 2 + 1 + kTagChars + kStagedSuffix.size() || name.front() != '.' ||
      !ends_with(name, kStagedSuffix))
    return false;
  std::string_view body = name.substr(1, name.size() - 1 - kStagedSuffix.size());
  std::string_view tag = body.substr(body.size() - kTagChars);
  std::string_view wanted = body.substr(0, body.size() - kTagChars - 1);
  if (body[body.size() - kTagChars - 1] != '.' || !std::all_of(tag.begin(), tag.end(), is_tag_digit))
    return false;
  return tag.substr(kRandomChars) == check_part(wanted, tag.substr(0, kRandomChars));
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
