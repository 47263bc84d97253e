#include "shell/allocator_limits.hpp"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace od::shell {

void limit_allocator() {
#ifdef __GLIBC__
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  auto chosen = [&](const char* variable, const char* tunable) {
    return std::getenv(variable) || (tunables && std::strstr(tunables, tunable));
  };
  if (!chosen("MALLOC_ARENA_MAX", "arena_max")) mallopt(M_ARENA_MAX, 2);
  // Setting either threshold ends glibc's own adjustment of both, so both are set.
  if (!chosen("MALLOC_MMAP_THRESHOLD_", "mmap_threshold")) mallopt(M_MMAP_THRESHOLD, 32 << 20);
  if (!chosen("MALLOC_TRIM_THRESHOLD_", "trim_threshold")) mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace od::shell
