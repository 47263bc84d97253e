// A case in its own mount namespace, so a test can mount a small or read-only tmpfs (root ignores file
// permissions; a real mount does not). nullopt when this machine allows no private mounts.
#pragma once
#include <sched.h>
#include <sys/mount.h>

#include <optional>
#include <string>

#include "common/child_process.hpp"

namespace od::test {

template <class Fn>
std::optional<std::string> in_private_mounts(Fn fn) {
  return in_child(
      [] {
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      },
      fn);
}

// A tmpfs of `kib` KiB on `folder`, read-only when asked.
inline bool mount_tmpfs(const std::string& folder, int kib, bool read_only = false) {
  const std::string options = "size=" + std::to_string(kib) + "k";
  return ::mount("tmpfs", folder.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, options.c_str()) == 0;
}

}  // namespace od::test
