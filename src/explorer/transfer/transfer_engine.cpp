#include "explorer/transfer/transfer_engine.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"
#include "explorer/file_ops/names.hpp"
#include "platform/xattrs.hpp"

namespace od::explorer {
namespace {

constexpr auto kStyle = kNativePathStyle;
constexpr std::size_t kChunk = 8u << 20;   // one progress step of copy_file_range
constexpr std::size_t kBuffer = 1u << 20;  // the read/write fallback
// A batch of items is synced and named once it holds this much data or this many items (a file item keeps
// its temporary file open until then), so items appear as the work goes on and descriptors stay bounded.
constexpr std::uint64_t kBatchBytes = 1ull << 30;
constexpr std::size_t kBatchItems = 256;
// Files waiting for a worker; bounds the memory of a tree with millions of files.
constexpr std::size_t kQueueLimit = 4096;
// A worker takes up to this many files at once while they hold at most kTakeBytes together.
constexpr std::size_t kTakeAtOnce = 16;
constexpr std::uint64_t kTakeBytes = 1u << 20;
constexpr auto kReportEvery = std::chrono::milliseconds(50);
// Up to this many files and folders in a batch are synced one by one rather than with the file system.
constexpr std::size_t kSyncOneByOne = 64;
// A temporary item of another copy that nobody holds and that has not changed for this long is a leftover.
constexpr int kLeftoverSeconds = 120;

enum class Type { File, Folder, Link, Special };

Type type_of(mode_t mode) {
  if (S_ISREG(mode)) return Type::File;
  if (S_ISDIR(mode)) return Type::Folder;
  if (S_ISLNK(mode)) return Type::Link;
  return Type::Special;
}

// One item of a source tree as it was when the transfer started.
struct Node {
  std::string name;
  mode_t mode = 0;
  std::uint64_t size = 0;
  timespec atime{}, mtime{};
  std::vector<Node> children;
  Type type() const { return type_of(mode); }
};

struct Failure {
  int err = 0;
  std::string path;
};

int rename_noreplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
#else
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u) == 0) return 0;
#endif
  return errno;
}

std::optional<Failure> scan(const std::string& path, Node& node, std::uint64_t& bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Failure{errno, path};
  node.mode = st.st_mode;
  node.size = static_cast<std::uint64_t>(st.st_size);
  node.atime = st.st_atim;
  node.mtime = st.st_mtim;
  if (node.type() == Type::File) bytes += node.size;
  if (node.type() != Type::Folder) return std::nullopt;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return Failure{errno, path};
  std::unique_ptr<DIR, int (*)(DIR*)> closer(dir, ::closedir);
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (!e) {
      if (errno != 0) return Failure{errno, path};
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    Node child;
    child.name = name;
    std::string child_path = join_path(path, name, kStyle);
    if (auto f = scan(child_path, child, bytes)) {
      if (f->err == ENOENT && f->path == child_path) continue;  // gone between listing and reading it
      return f;
    }
    node.children.push_back(std::move(child));
  }
  return std::nullopt;
}

// Files and folders of an item, itself included.
std::size_t entries_of(const Node& node) {
  std::size_t n = 1;
  for (const auto& c : node.children) n += entries_of(c);
  return n;
}

// File systems whose syncfs(2) writes out and commits everything on this machine's disk. On a network or
// user-space file system it may only hand the data to a server or program, which a per-file fsync asks to
// keep it.
bool is_local_file_system(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x01021994:  // tmpfs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
    case 0x7366746E:  // ntfs3
    case 0x5346544E:  // ntfs
      return true;
    default:
      return false;
  }
}

std::uint64_t file_bytes(const Node& node) {
  std::uint64_t sum = node.type() == Type::File ? node.size : 0;
  for (const auto& c : node.children) sum += file_bytes(c);
  return sum;
}

// The process's file creation mask, read without changing it (umask(2) would, for every thread); -1 when
// this system does not tell.
int current_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Umask:")) return static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
  return -1;
}

// Removes name below the open folder `parent` with everything in it, following no link. Folders made
// read-only are opened up first. Failures are silent: this clears our own unfinished work.
void remove_tree(int parent, const char* name) {
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  ::fchmod(fd, 0700);
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (dirent* e = ::readdir(dir)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") remove_tree(::dirfd(dir), e->d_name);
  }
  ::closedir(dir);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// What copies killed before they finished left in `folder`: only our own temporary items, only when no
// writer holds them, and only when they have not changed for a while (a writer on another machine holds no
// lock we can see).
void remove_leftovers(const std::string& folder) {
  Fd dir_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir_fd.valid()) return;
  std::vector<std::pair<std::string, bool>> found;  // name, may be a folder
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (is_own_temporary_name(e->d_name))
        found.emplace_back(e->d_name, e->d_type == DT_DIR || e->d_type == DT_UNKNOWN);
    ::closedir(dir);
  }
  const std::time_t now = std::time(nullptr);
  for (const auto& [name, folderish] : found) {
    Fd fd(folderish ? ::openat(dir_fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1);
    if (!fd.valid()) {
      remove_if_stale(join_path(folder, name, kStyle), kLeftoverSeconds);
      continue;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || now - st.st_mtim.tv_sec < kLeftoverSeconds) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) remove_tree(dir_fd.get(), name.c_str());
  }
}

// One source item on its way to the destination.
struct Item {
  std::size_t index = 0;
  std::string source;  // as read
  const Node* node = nullptr;
  std::string wanted;                // destination/name: the name it gets when that is free
  std::string staged;                // a folder's or link's hidden temporary path while it is written
  std::unique_ptr<StagedFile> file;  // a file's temporary file, open until it is named
  Fd lock;                           // a folder's lock against the clean-up of leftovers
  std::vector<std::pair<std::string, const Node*>> folders;  // relative path and node, parents first
  std::optional<Failure> failure;                            // guarded by the copier's mutex
  bool abandoned = false;  // work of it was skipped after another item failed
  std::optional<std::string> placed;
};

// A file (or link) of an item to copy, or a file or folder of it to sync: the path below the item's root,
// empty for the item itself.
struct Job {
  Item* item = nullptr;
  const Node* node = nullptr;
  std::string relative;
  bool sync = false;
};

std::string below(const std::string& root, const std::string& relative) {
  return relative.empty() ? root : join_path(root, relative, kStyle);
}

class Copier {
 public:
  Copier(const std::string& destination, const ProgressFn& progress, const EngineFaults& faults, bool moving,
         std::uint64_t total)
      : destination_(destination),
        progress_(progress),
        faults_(faults),
        moving_(moving),
        total_(total),
        umask_(current_umask()) {
    dir_fd_.reset(::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    whole_sync_fits_ = dir_fd_.valid() && is_local_file_system(dir_fd_.get());
    workers_ = faults.workers;
    if (workers_ == 0) workers_ = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u);
    for (unsigned i = 0; i < workers_; ++i) threads_.emplace_back([this] { work(); });
  }
  Copier(const Copier&) = delete;
  Copier& operator=(const Copier&) = delete;
  ~Copier() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    work_cv_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void add_done(std::uint64_t n) { done_ += n; }
  // At most one report per kReportEvery: whoever listens need not throttle a stream of finished syncs.
  void report() {
    const auto now = std::chrono::steady_clock::now();
    if (!progress_ || now - last_report_ < kReportEvery) return;
    last_report_ = now;
    progress_(std::min(done_.load(), total_), total_);
  }
  void finish() {
    if (progress_) progress_(total_, total_);
  }
  bool stopped() const { return stop_; }

  // Starts the copy of one source item; it is named with the batch it belongs to.
  void add(std::size_t index, const std::string& source, const Node& node) {
    if (stop_ || node.type() == Type::Special) return;  // a copy skips special files
    auto& item = batch_.emplace_back();
    item.index = index;
    item.source = source;
    item.node = &node;
    item.wanted = join_path(destination_, node.name, kStyle);
    if (auto f = prepare(item)) fail(item, std::move(*f));
    batch_bytes_ += file_bytes(node);
    if (batch_.size() >= kBatchItems || batch_bytes_ >= kBatchBytes) flush();
  }

  // Waits for the batch's copies, syncs what finished and names it, and removes what did not; a move then
  // removes the sources of the items it named.
  void flush() {
    if (batch_.empty()) return;
    wait_idle();
    for (auto& item : batch_)
      if (good(item))
        if (auto f = finish_folders(item)) fail(item, std::move(*f));
    sync_batch();
    for (auto& item : batch_) {
      if (good(item)) name(item);
      if (!item.placed) discard(item);
    }
    if (dir_fd_.valid()) ::fsync(dir_fd_.get());  // the new names themselves
    for (auto& item : batch_) {
      if (!item.placed) continue;
      placed_.emplace_back(item.index, *item.placed);
      // Each moved item is whole at its new place before its source goes.
      if (moving_)
        if (auto f = remove_copied(item.source, *item.node); f && !first_failure_)
          first_failure_ = std::move(f);
    }
    batch_.clear();
    batch_bytes_ = 0;
  }

  const std::vector<std::pair<std::size_t, std::string>>& placed() const { return placed_; }
  const std::optional<Failure>& failure() const { return first_failure_; }

 private:
  // Every file's data and every folder's entries reach the disk before any item gets its real name. Many
  // files go fastest with one sync of the whole file system, which writes them out in one sweep and
  // commits the journal once; it also waits for other programs' writes there, so a few files are synced one
  // by one. A network or user-space file system learns of a sync only file by file.
  void sync_batch() {
    std::size_t files = 0;
    for (const auto& item : batch_)
      if (good(item)) files += entries_of(*item.node);
    if (files == 0) return;
    if (files > kSyncOneByOne && whole_sync_fits_) {
      if (::syncfs(dir_fd_.get()) == 0) return;
      const int err = errno;
      for (auto& item : batch_)
        if (good(item)) fail(item, {err, item.wanted});
      return;
    }
    for (auto& item : batch_)
      if (good(item)) queue_syncs(item, *item.node, std::string());
    wait_idle();
  }

  bool good(const Item& item) const { return !item.failure && !item.abandoned && !item.placed; }

  void fail(Item& item, Failure f) {
    std::lock_guard lock(mutex_);
    if (!item.failure) item.failure = f;
    if (!first_failure_) first_failure_ = std::move(f);
    stop_ = true;
  }

  // Makes the item's temporary root (and a folder's subfolders) and hands its files to the workers. A link
  // is made at once under its free name: it appears whole or not at all.
  std::optional<Failure> prepare(Item& item) {
    const Node& node = *item.node;
    switch (node.type()) {
      case Type::Special:
        return std::nullopt;
      case Type::Link: {
        std::optional<Failure> failure;
        auto claimed = claim_free_name(item.wanted, [&](const std::string& target) {
          int claim_error = 0;
          failure = copy_link(item.source, node, target, target, claim_error);
          return claim_error == EEXIST ? EEXIST : 0;
        });
        if (!failure) item.placed = claimed.path;
        return failure;
      }
      case Type::File: {
        item.file = std::make_unique<StagedFile>(item.wanted);
        if (int err = item.file->open(node.mode & 0777)) return Failure{err, item.wanted};
        queue({&item, &node, {}});
        return std::nullopt;
      }
      case Type::Folder:
        for (int attempt = 0;; ++attempt) {
          item.staged = join_path(destination_, staged_temporary_name(node.name), kStyle);
          if (::mkdir(item.staged.c_str(), 0700) == 0) break;
          if (errno != EEXIST || attempt == 16) {
            const int err = errno;
            item.staged.clear();
            return Failure{err, item.wanted};
          }
        }
        item.lock.reset(::open(item.staged.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (item.lock.valid()) ::flock(item.lock.get(), LOCK_EX);
        item.folders.emplace_back(std::string(), &node);
        return make_folder_contents(item, node, std::string());
    }
    return std::nullopt;
  }

  // Syncs run also after another item failed: what finished is kept, so it must be on the disk.
  void queue_syncs(Item& item, const Node& node, const std::string& relative) {
    if (node.type() == Type::Link || node.type() == Type::Special) return;
    queue({&item, &node, relative, true});
    for (const auto& child : node.children)
      queue_syncs(item, child, relative.empty() ? child.name : join_path(relative, child.name, kStyle));
  }

  std::optional<Failure> sync_job(const Job& job) {
    const Item& item = *job.item;
    if (job.relative.empty() && item.file) {
      if (::fsync(item.file->fd()) != 0) return Failure{errno, item.wanted};
      return std::nullopt;
    }
    const bool folder = job.node->type() == Type::Folder;
    Fd fd(::open(below(item.staged, job.relative).c_str(),
                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (folder ? O_DIRECTORY : 0)));
    if (!fd.valid() || ::fsync(fd.get()) != 0) return Failure{errno, below(item.wanted, job.relative)};
    return std::nullopt;
  }

  // A folder's files go to the workers in one hand-over, before its subfolders are made.
  std::optional<Failure> make_folder_contents(Item& item, const Node& folder, const std::string& relative) {
    auto path_of = [&](const Node& child) {
      return relative.empty() ? child.name : join_path(relative, child.name, kStyle);
    };
    std::vector<Job> files;
    for (const auto& child : folder.children)
      if (child.type() == Type::File || child.type() == Type::Link)
        files.push_back({&item, &child, path_of(child)});
    queue(std::move(files));
    for (const auto& child : folder.children) {
      if (stop_) return std::nullopt;
      if (child.type() != Type::Folder) continue;
      const std::string rel = path_of(child);
      if (::mkdir(below(item.staged, rel).c_str(), 0700) != 0) return Failure{errno, below(item.wanted, rel)};
      item.folders.emplace_back(rel, &child);
      if (auto f = make_folder_contents(item, child, rel)) return f;
    }
    return std::nullopt;
  }

  void queue(Job job) {
    std::vector<Job> one;
    one.push_back(std::move(job));
    queue(std::move(one));
  }

  // Hands jobs to the workers, waking them once for all; waits while the queue is full.
  void queue(std::vector<Job> jobs) {
    if (jobs.empty()) return;
    std::unique_lock lock(mutex_);
    outstanding_ += jobs.size();
    for (auto& job : jobs) {
      while (queue_.size() >= kQueueLimit) {
        lock.unlock();
        work_cv_.notify_all();
        report();
        lock.lock();
        done_cv_.wait_for(lock, kReportEvery, [&] { return queue_.size() < kQueueLimit; });
      }
      queue_.push_back(std::move(job));
    }
    lock.unlock();
    if (jobs.size() == 1) work_cv_.notify_one();
    else work_cv_.notify_all();
  }

  void wait_idle() {
    std::unique_lock lock(mutex_);
    while (outstanding_ > 0) {
      lock.unlock();
      report();
      lock.lock();
      done_cv_.wait_for(lock, kReportEvery, [&] { return outstanding_ == 0; });
    }
  }

  // Takes small files a few at a time, so handing them over costs less than copying them; a large file
  // alone, so the others are not left waiting behind it.
  void work() {
    std::vector<Job> taken;
    for (;;) {
      taken.clear();
      {
        std::unique_lock lock(mutex_);
        work_cv_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;
        const std::size_t share = std::max<std::size_t>(1, queue_.size() / workers_);
        std::uint64_t bytes = 0;
        while (!queue_.empty() && taken.size() < std::min(share, kTakeAtOnce) &&
               (taken.empty() || bytes + queue_.front().node->size <= kTakeBytes)) {
          bytes += queue_.front().node->size;
          taken.push_back(std::move(queue_.front()));
          queue_.pop_front();
        }
      }
      for (const Job& job : taken) {
        Item& item = *job.item;
        if (stop_ && !job.sync) {
          std::lock_guard lock(mutex_);
          item.abandoned = true;
        } else if (auto f = job.sync ? sync_job(job) : copy_job(job)) {
          fail(item, std::move(*f));
        }
      }
      {
        std::lock_guard lock(mutex_);
        outstanding_ -= taken.size();
      }
      done_cv_.notify_all();
    }
  }

  std::optional<Failure> copy_job(const Job& job) {
    const Item& item = *job.item;
    const std::string source = below(item.source, job.relative);
    const std::string shown = below(item.wanted, job.relative);
    if (job.node->type() == Type::Link) {
      int ignored = 0;
      return copy_link(source, *job.node, below(item.staged, job.relative), shown, ignored);
    }
    if (job.relative.empty()) return copy_file(source, *job.node, item.file->fd(), shown, false);
    const std::string target = below(item.staged, job.relative);
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, job.node->mode & 0777));
    if (!out.valid()) return Failure{errno, shown};
    if (auto f = copy_file(source, *job.node, out.get(), shown, true)) return f;
    if (int err = out.close()) return Failure{err, shown};
    return std::nullopt;
  }

  // Data, named streams, mode and (with `times`) times of one file into the open `out`.
  std::optional<Failure> copy_file(const std::string& source, const Node& node, int out,
                                   const std::string& shown, bool times) {
    // Non-blocking open: a FIFO put in the file's place since the scan must not hang us. On a regular file
    // the flag changes nothing.
    Fd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!in.valid()) return Failure{errno, source};
    bool not_a_file = false;
    if (int err = copy_data(in.get(), out, shown, not_a_file))
      return Failure{err, not_a_file ? source : shown};
    if (int err = copy_streams(in.get(), out)) return Failure{err, shown};
    // The create already gave the mode unless the mask took bits away or special bits are asked for.
    const mode_t mode = node.mode & 07777;
    if ((umask_ < 0 || mode != (mode & 0777 & ~static_cast<mode_t>(umask_))) && ::fchmod(out, mode) != 0)
      return Failure{errno, shown};
    if (times) {
      const timespec both[2] = {node.atime, node.mtime};
      if (::futimens(out, both) != 0) return Failure{errno, shown};
    }
    return std::nullopt;
  }

  // Sets not_a_file when the source turns out not to be a regular file (answering EINVAL).
  int copy_data(int in, int out, const std::string& shown, bool& not_a_file) {
    bool kernel_copy = true;
    std::unique_ptr<char[]> buffer;
    std::uint64_t written = 0, handed = 0;
    // The disk starts on each piece as soon as it is written, so the sync before naming finds little left
    // and writing overlaps copying. Only a start: the sync is what makes the data safe.
    auto start_writeback = [&](std::uint64_t upto) {
      if (upto > handed)
        ::sync_file_range(out, static_cast<off_t>(handed), static_cast<off_t>(upto - handed),
                          SYNC_FILE_RANGE_WRITE);
      handed = upto;
    };
    for (;;) {
      if (faults_.before_write)
        if (int err = faults_.before_write(shown, written)) return err;
      ssize_t n;
      if (kernel_copy) {
        n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
        if (n < 0 && errno != EINTR) {
          // The kernel refuses what is not a regular file (a FIFO or folder put in the file's place since
          // the scan, which must neither hang us nor be read as data), and copies between some file
          // systems; only a regular file goes on by reading and writing.
          const int err = errno;
          struct stat now {};
          if (::fstat(in, &now) != 0) return errno;
          if (!S_ISREG(now.st_mode)) {
            not_a_file = true;
            return EINVAL;
          }
          if (err != EXDEV && err != ENOSYS && err != EINVAL && err != EOPNOTSUPP && err != EBADF &&
              err != EPERM)
            return err;
          kernel_copy = false;
          continue;
        }
      } else {
        if (!buffer) buffer = std::make_unique<char[]>(kBuffer);
        n = ::read(in, buffer.get(), kBuffer);
        if (n > 0)
          if (int err = write_all(out, buffer.get(), static_cast<std::size_t>(n))) return err;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) {
        start_writeback(written);
        return 0;
      }
      written += static_cast<std::uint64_t>(n);
      if (written - handed >= kChunk) start_writeback(written);
      add_done(static_cast<std::uint64_t>(n));
    }
  }

  // The user.* attributes stand in for a file's named streams (VAT data among them), which a copy keeps.
  // A target that cannot hold them fails a move, whose source would lose them, but not a copy.
  int copy_streams(int from, int to) {
    for (const auto& name : platform::xattr_names(from)) {
      if (!name.starts_with("user.")) continue;
      auto value = platform::read_xattr(from, name);
      if (!value) {
        if (errno == ENODATA) continue;  // removed meanwhile
        return errno;
      }
      if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) == 0) continue;
      if ((errno == ENOTSUP || errno == EOPNOTSUPP) && !moving_) continue;
      return errno;
    }
    return 0;
  }

  std::optional<Failure> copy_link(const std::string& source, const Node& node, const std::string& target,
                                   const std::string& shown, int& claim_error) {
    std::string to(static_cast<std::size_t>(node.size) + 1, '\0');
    for (;;) {
      ssize_t n = ::readlink(source.c_str(), to.data(), to.size());
      if (n < 0) return Failure{errno, source};
      if (static_cast<std::size_t>(n) < to.size()) {
        to.resize(static_cast<std::size_t>(n));
        break;
      }
      to.resize(to.size() * 2);
    }
    if (::symlink(to.c_str(), target.c_str()) != 0) {
      claim_error = errno;
      return Failure{claim_error, shown};
    }
    const timespec times[2] = {node.atime, node.mtime};
    // Some file systems keep no times on links; the link itself is what matters.
    ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return std::nullopt;
  }

  // Named streams, mode and times of a finished folder item's folders, deepest first: the entries made in
  // a folder change its time, and a read-only mode would have stopped them.
  std::optional<Failure> finish_folders(Item& item) {
    for (auto it = item.folders.rbegin(); it != item.folders.rend(); ++it) {
      const std::string source = below(item.source, it->first);
      const std::string target = below(item.staged, it->first);
      const std::string shown = below(item.wanted, it->first);
      Fd from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      Fd to(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!from.valid()) return Failure{errno, source};
      if (!to.valid()) return Failure{errno, shown};
      if (int err = copy_streams(from.get(), to.get())) return Failure{err, shown};
      if (::fchmod(to.get(), it->second->mode & 07777) != 0) return Failure{errno, shown};
      const timespec times[2] = {it->second->atime, it->second->mtime};
      if (::futimens(to.get(), times) != 0) return Failure{errno, shown};
    }
    return std::nullopt;
  }

  // Gives a synced item its free name.
  void name(Item& item) {
    if (item.file) {
      if (int err = item.file->commit(false, &item.node->mtime)) fail(item, {err, item.file->path()});
      else item.placed = item.file->path();
      item.file.reset();
      return;
    }
    auto claimed = claim_free_name(
        item.wanted, [&](const std::string& to) { return rename_without_replacing(item.staged, to); });
    if (claimed.error != 0) return fail(item, {claimed.error, claimed.path});
    item.placed = claimed.path;
    item.lock.reset();
  }

  // Removes what an item that did not finish made, so nothing half-written stays behind.
  void discard(Item& item) {
    item.file.reset();  // removes its temporary file
    item.lock.reset();
    if (!item.staged.empty() && dir_fd_.valid())
      remove_tree(dir_fd_.get(), std::string(file_name(item.staged, kStyle)).c_str());
  }

  // After a copy across file systems: removes exactly what was copied. Skipped special files and entries
  // that appeared since the scan stay, and with them their folders.
  std::optional<Failure> remove_copied(const std::string& path, const Node& node) {
    switch (node.type()) {
      case Type::Special:
        return std::nullopt;
      case Type::Folder:
        for (const auto& child : node.children)
          if (auto f = remove_copied(join_path(path, child.name, kStyle), child)) return f;
        if (::rmdir(path.c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST) return Failure{errno, path};
        return std::nullopt;
      default:
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failure{errno, path};
        return std::nullopt;
    }
  }

  const std::string destination_;
  const ProgressFn& progress_;
  const EngineFaults& faults_;
  const bool moving_;
  const std::uint64_t total_;
  const int umask_;
  Fd dir_fd_;
  bool whole_sync_fits_ = false;  // a local file system, where one syncfs covers the batch
  std::chrono::steady_clock::time_point last_report_{};  // the main thread's last report
  std::atomic<std::uint64_t> done_{0};
  std::atomic<bool> stop_{false};  // a failure: no new work starts

  std::deque<Item> batch_;  // stable addresses for the workers
  std::uint64_t batch_bytes_ = 0;
  std::vector<std::pair<std::size_t, std::string>> placed_;

  std::mutex mutex_;  // guards the queue, the counts and the failures
  std::condition_variable work_cv_, done_cv_;
  std::deque<Job> queue_;
  std::size_t outstanding_ = 0;  // queued or running jobs
  bool closing_ = false;
  std::optional<Failure> first_failure_;
  unsigned workers_ = 1;
  std::vector<std::thread> threads_;  // last: they start once everything else is ready
};

}  // namespace

std::string transfer_failed_text(bool moving, const std::string& what) {
  return std::string(moving ? "Verplaatsen" : "Kopi\xC3\xABren") + " mislukt: " + what +
         ". Is een bestand nog geopend in een ander programma?";
}

std::string describe_transfer_error(int err, const std::string& path) {
  if (err == ENOSPC || err == EDQUOT) return "Niet genoeg vrije ruimte voor " + display_path(path);
  if (err == EINVAL) return "Dit soort bestand kan niet worden gekopieerd: " + display_path(path);
  if (err == ENOTSUP || err == EOPNOTSUPP)
    return "De bestemming kan de extra gegevens van dit bestand (zoals btw-gegevens) niet bewaren: " +
           display_path(path);
  return describe_os_error(err, path);
}

EngineOutcome perform_file_operation(const std::vector<std::string>& sources, const std::string& destination,
                                     const ProgressFn& progress, bool moving, const EngineFaults& faults) {
  EngineOutcome out;
  out.placed.resize(sources.size());
  auto failed = [&](const Failure& f) {
    out.error = transfer_failed_text(moving, describe_transfer_error(f.err, f.path));
    return out;
  };

  // Every source is read before anything is made: a missing one stops the work with nothing done.
  std::vector<Node> trees(sources.size());
  std::vector<std::string> paths(sources.size());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::string_view trimmed = trim_trailing_separators(sources[i], kStyle);
    paths[i] = trimmed.empty() ? sources[i] : std::string(trimmed);
    trees[i].name = std::string(file_name(paths[i], kStyle));
    if (has_embedded_nul(paths[i]) || trees[i].name.empty()) return failed({EINVAL, sources[i]});
    if (auto f = scan(paths[i], trees[i], total)) return failed(*f);
  }

  remove_leftovers(destination);
  std::optional<Failure> failure;
  {
    Copier copier(destination, progress, faults, moving, total);
    copier.report();
    for (std::size_t i = 0; i < sources.size() && !copier.stopped(); ++i) {
      const Node& node = trees[i];
      if (moving) {
        // A move renames; only across file systems (or where no-replace renames are missing) it copies.
        const ClaimedName moved =
            claim_free_name(join_path(destination, node.name, kStyle), [&](const std::string& to) {
              const int err = faults.rename ? faults.rename(paths[i], to) : rename_noreplace(paths[i], to);
              return err == ENOTEMPTY ? EEXIST : err;
            });
        if (moved.error == 0) {
          out.placed[i] = moved.path;
          copier.add_done(file_bytes(node));
          continue;
        }
        if (moved.error != EXDEV && moved.error != EINVAL) {
          failure = Failure{moved.error, paths[i]};
          break;
        }
        if (node.type() == Type::Special) continue;  // a move only renames it, which never reads it
      }
      copier.add(i, paths[i], node);
    }
    copier.flush();
    for (const auto& [index, path] : copier.placed()) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) out.placed[index] = path;
    }
    if (!failure) failure = copier.failure();
    if (!failure) copier.finish();
  }
  if (failure) return failed(*failure);
  return out;
}

}  // namespace od::explorer
