#include "explorer/transfer/transfer_engine.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/file_names.hpp"
#include "common/paths.hpp"
#include "explorer/file_ops/names.hpp"
#include "platform/xattrs.hpp"

namespace od::explorer {
namespace {

constexpr auto kStyle = kNativePathStyle;
constexpr std::size_t kChunk = 8u << 20;   // one progress step of copy_file_range
constexpr std::size_t kBuffer = 1u << 20;  // the read/write fallback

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
  struct stat st {};
  std::vector<Node> children;
  Type type() const { return type_of(st.st_mode); }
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
  if (::lstat(path.c_str(), &node.st) != 0) return Failure{errno, path};
  if (node.type() == Type::File) bytes += static_cast<std::uint64_t>(node.st.st_size);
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

std::uint64_t file_bytes(const Node& node) {
  std::uint64_t sum = node.type() == Type::File ? static_cast<std::uint64_t>(node.st.st_size) : 0;
  for (const auto& c : node.children) sum += file_bytes(c);
  return sum;
}

class Engine {
 public:
  Engine(const ProgressFn& progress, const EngineFaults& faults, bool moving)
      : progress_(progress), faults_(faults), moving_(moving) {}

  void set_total(std::uint64_t total) { total_ = total; }
  void report() {
    if (progress_) progress_(std::min(done_, total_), total_);
  }
  void finish() {
    if (progress_) progress_(total_, total_);
  }
  void add_done(std::uint64_t n) {
    done_ += n;
    report();
  }

  // Copies the item under the first free name in `folder`; answers that path.
  std::optional<Failure> copy_into(const std::string& source, const Node& node, const std::string& folder,
                                   std::string& placed) {
    made_.clear();
    auto failure = copy_top(source, node, join_path(folder, node.name, kStyle), placed);
    if (failure) undo();
    return failure;
  }

  std::optional<Failure> move_into(const std::string& source, const Node& node, const std::string& folder,
                                   std::string& placed) {
    const ClaimedName moved =
        claim_free_name(join_path(folder, node.name, kStyle), [&](const std::string& to) {
          const int err = faults_.rename ? faults_.rename(source, to) : rename_noreplace(source, to);
          return err == ENOTEMPTY ? EEXIST : err;
        });
    if (moved.error == 0) {
      placed = moved.path;
      add_done(file_bytes(node));
      return std::nullopt;
    }
    // Another file system, or one without a no-replace rename: copy, then remove what was copied.
    if (moved.error != EXDEV && moved.error != EINVAL) return Failure{moved.error, source};
    if (auto f = copy_into(source, node, folder, placed)) return f;
    return remove_copied(source, node);
  }

 private:
  std::optional<Failure> copy_top(const std::string& source, const Node& node, const std::string& wanted,
                                  std::string& placed) {
    std::optional<Failure> failure;
    placed = claim_free_name(wanted, [&](const std::string& target) {
               int claim_error = 0;
               failure = copy_node(source, node, target, claim_error);
               return claim_error == EEXIST ? EEXIST : 0;
             }).path;
    return failure;
  }

  // Makes `target` exclusively. `claim_error` receives the errno of that first create, so the caller can
  // move on to the next free name; any later failure comes back as the answer.
  std::optional<Failure> copy_node(const std::string& source, const Node& node, const std::string& target,
                                   int& claim_error) {
    switch (node.type()) {
      case Type::File:
        return copy_file(source, node, target, claim_error);
      case Type::Folder:
        return copy_folder(source, node, target, claim_error);
      case Type::Link:
        return copy_link(source, node, target, claim_error);
      case Type::Special:
        return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<Failure> copy_file(const std::string& source, const Node& node, const std::string& target,
                                   int& claim_error) {
    // Non-blocking open: a FIFO put in the file's place since the scan must not hang us.
    Fd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0) return Failure{errno, source};
    struct stat now {};
    if (::fstat(in.get(), &now) != 0) return Failure{errno, source};
    if (!S_ISREG(now.st_mode)) return Failure{EINVAL, source};
    ::fcntl(in.get(), F_SETFL, O_RDONLY);
    Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.get() < 0) {
      claim_error = errno;
      return Failure{claim_error, target};
    }
    made_.push_back({target, false});
    if (int err = copy_data(in.get(), out.get(), target)) return Failure{err, target};
    if (int err = copy_streams(in.get(), out.get())) return Failure{err, target};
    if (::fchmod(out.get(), node.st.st_mode & 07777) != 0) return Failure{errno, target};
    const timespec times[2] = {node.st.st_atim, node.st.st_mtim};
    if (::futimens(out.get(), times) != 0) return Failure{errno, target};
    if (int err = out.close()) return Failure{err, target};
    return std::nullopt;
  }

  int copy_data(int in, int out, const std::string& target) {
    bool kernel_copy = true;
    std::uint64_t written = 0;
    for (;;) {
      if (faults_.before_write)
        if (int err = faults_.before_write(target, written)) return err;
      ssize_t n;
      if (kernel_copy) {
        n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                      errno == EBADF || errno == EPERM)) {
          kernel_copy = false;
          continue;
        }
      } else {
        if (!buffer_) buffer_ = std::make_unique<char[]>(kBuffer);
        n = ::read(in, buffer_.get(), kBuffer);
        if (n > 0)
          if (int err = write_all(out, buffer_.get(), static_cast<std::size_t>(n))) return err;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return 0;
      written += static_cast<std::uint64_t>(n);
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

  std::optional<Failure> copy_folder(const std::string& source, const Node& node, const std::string& target,
                                     int& claim_error) {
    if (::mkdir(target.c_str(), 0700) != 0) {
      claim_error = errno;
      return Failure{claim_error, target};
    }
    made_.push_back({target, true});
    for (const auto& child : node.children) {
      int ignored = 0;
      if (auto f = copy_node(join_path(source, child.name, kStyle), child,
                             join_path(target, child.name, kStyle), ignored))
        return f;
    }
    {
      Fd from(::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      Fd to(::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (from.get() < 0) return Failure{errno, source};
      if (to.get() < 0) return Failure{errno, target};
      if (int err = copy_streams(from.get(), to.get())) return Failure{err, target};
    }
    // Mode and times last: the entries just made changed the time, and a read-only mode would stop them.
    if (::chmod(target.c_str(), node.st.st_mode & 07777) != 0) return Failure{errno, target};
    const timespec times[2] = {node.st.st_atim, node.st.st_mtim};
    if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0) return Failure{errno, target};
    return std::nullopt;
  }

  std::optional<Failure> copy_link(const std::string& source, const Node& node, const std::string& target,
                                   int& claim_error) {
    std::string to(static_cast<std::size_t>(node.st.st_size) + 1, '\0');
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
      return Failure{claim_error, target};
    }
    made_.push_back({target, false});
    const timespec times[2] = {node.st.st_atim, node.st.st_mtim};
    // Some file systems keep no times on links; the link itself is what matters.
    ::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return std::nullopt;
  }

  // Removes what this item's copy made, newest first, so no half-written copy stays under a real name.
  void undo() {
    // A finished subfolder may already carry a read-only mode; open them all up first.
    for (const auto& [path, folder] : made_)
      if (folder) ::chmod(path.c_str(), 0700);
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (it->second) ::rmdir(it->first.c_str());
      else ::unlink(it->first.c_str());
    }
    made_.clear();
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

  const ProgressFn& progress_;
  const EngineFaults& faults_;
  const bool moving_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  std::vector<std::pair<std::string, bool>> made_;  // path, is a folder
  std::unique_ptr<char[]> buffer_;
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

  Engine engine(progress, faults, moving);
  engine.set_total(total);
  engine.report();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const Node& node = trees[i];
    // A special file is skipped by a copy; a move only renames it, which never reads it.
    if (node.type() == Type::Special && !moving) continue;
    std::string placed;
    auto f = moving ? engine.move_into(paths[i], node, destination, placed)
                    : engine.copy_into(paths[i], node, destination, placed);
    if (!placed.empty() && (!f || moving)) {
      struct stat st {};
      if (::lstat(placed.c_str(), &st) == 0) out.placed[i] = placed;
    }
    if (f) return failed(*f);
  }
  engine.finish();
  return out;
}

}  // namespace od::explorer
