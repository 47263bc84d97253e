#include "platform/replace_file.hpp"

#include "common/fd.hpp"
#include "common/file_io.hpp"
#include "common/staged_file.hpp"
#include "platform/xattrs.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace od::platform {

namespace {

class ReplaceCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "od.replace"; }
  std::string message(int value) const override {
    switch (static_cast<ReplaceErrc>(value)) {
      case ReplaceErrc::changed:
        return "file changed while it was being updated";
      case ReplaceErrc::multiple_links:
        return "file has several hard links";
    }
    return "replace error";
  }
};

std::error_code last_error() { return {errno, std::generic_category()}; }

// Carries the user.* attributes and the access ACL over, as ReplaceFileW
// keeps named streams and ACLs. A failure here fails the swap, so nothing
// the user had on the file is silently dropped.
std::error_code copy_xattrs(int from, int to, const std::vector<std::string>& skip) {
  for (const auto& name : xattr_names(from)) {
    bool wanted = name.rfind("user.", 0) == 0 || name == "system.posix_acl_access";
    if (!wanted || std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
    auto value = read_xattr(from, name);
    if (!value) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return last_error();
    }
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return last_error();
  }
  return {};
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

const std::error_category& replace_category() {
  static const ReplaceCategory kCategory;
  return kCategory;
}

std::error_code make_error_code(ReplaceErrc e) { return {static_cast<int>(e), replace_category()}; }

std::error_code replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options) {
  // A symlink stays a link: the file it points to is the one replaced.
  char resolved_buffer[PATH_MAX];
  if (::realpath(path.c_str(), resolved_buffer) == nullptr) return last_error();
  const std::string target = resolved_buffer;

  Fd original(::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (original.get() < 0) return last_error();
  struct stat old_stat {};
  if (::fstat(original.get(), &old_stat) != 0) return last_error();
  if (!S_ISREG(old_stat.st_mode)) return std::make_error_code(std::errc::invalid_argument);
  if (old_stat.st_nlink > 1) return ReplaceErrc::multiple_links;

  // Written unnamed or under a hidden name of our own, locked while it is written, so that a clean-up of
  // leftovers in this folder leaves it alone and a crash leaves nothing a user would see.
  StagedFile staged(target);
  if (int err = staged.open(0600)) return {err, std::generic_category()};
  const int out = staged.fd();

  auto fail = [&](std::error_code error) {
    staged.discard();
    return error;
  };

  // Owner first: fchown clears set-id bits, fchmod then puts the mode back.
  if (::fchown(out, old_stat.st_uid, old_stat.st_gid) != 0 && errno != EPERM) return fail(last_error());
  if (::fchmod(out, old_stat.st_mode & 07777) != 0) return fail(last_error());
  if (auto error = copy_xattrs(original.get(), out, options.skip_xattrs)) return fail(error);
  if (int err = write_all(out, bytes)) return fail({err, std::generic_category()});

  // Someone else may have saved the file since it was read.
  struct stat now {};
  if (::fstat(original.get(), &now) != 0) return fail(last_error());
  struct stat at_path {};
  if (::lstat(target.c_str(), &at_path) != 0) return fail(last_error());
  bool changed = at_path.st_ino != old_stat.st_ino || at_path.st_dev != old_stat.st_dev;
  if (options.expected_size && static_cast<std::uint64_t>(now.st_size) != *options.expected_size)
    changed = true;
  if (options.expected_mtime && !same_time(now.st_mtim, *options.expected_mtime)) changed = true;
  if (changed) return fail(ReplaceErrc::changed);

  // Synced, then renamed over the target, then the folder synced (a failure of that last step only makes
  // the swap durable later, so it is not reported).
  if (int err = staged.commit_replacing(true)) return {err, std::generic_category()};
  return {};
}

}  // namespace od::platform
