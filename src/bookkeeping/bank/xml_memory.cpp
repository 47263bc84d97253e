#include "bookkeeping/bank/xml_memory.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <pugixml.hpp>

namespace od::bookkeeping::bank {

namespace {

constexpr std::size_t kRegionSize = std::size_t{2} << 20;  // one huge page
constexpr std::size_t kLargestCut = kRegionSize / 8;       // larger blocks get a mapping of their own
constexpr std::size_t kAlign = 16;
constexpr std::size_t kLargestBlock = std::size_t{1} << 40;  // keeps the rounding below from wrapping

struct Region {
  std::uintptr_t base = 0;
  std::size_t size = 0;
  std::size_t used = 0;
  std::size_t live = 0;
};

class Regions {
 public:
  void* allocate(std::size_t size) {
    if (size > kLargestBlock) return nullptr;  // pugixml reports it as out of memory
    size = (size + kAlign - 1) / kAlign * kAlign;
    std::lock_guard lock(mutex_);
    if (size > kLargestCut) {
      const std::size_t length = (size + 4095) / 4096 * 4096;
      void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) return nullptr;
      insert({reinterpret_cast<std::uintptr_t>(p), length, length, 1});
      return p;
    }
    Region* current = current_ ? find(current_) : nullptr;
    if (!current || current->size - current->used < size) {
      const auto base = map_region();
      if (!base) return nullptr;
      insert({base, kRegionSize, 0, 0});
      current_ = base;
      current = find(base);
    }
    void* p = reinterpret_cast<void*>(current->base + current->used);
    current->used += size;
    ++current->live;
    return p;
  }

  // False when the block is not ours.
  bool deallocate(void* block) {
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    std::lock_guard lock(mutex_);
    auto it = std::upper_bound(regions_.begin(), regions_.end(), at,
                               [](std::uintptr_t a, const Region& r) { return a < r.base; });
    if (it == regions_.begin()) return false;
    --it;
    if (at >= it->base + it->size) return false;
    if (--it->live > 0) return true;
    if (it->base == current_) {
      it->used = 0;  // the region being filled starts over; its memory is already there
      return true;
    }
    ::munmap(reinterpret_cast<void*>(it->base), it->size);
    regions_.erase(it);
    return true;
  }

 private:
  // A 2 MiB-aligned mapping, so the whole region can be one huge page.
  static std::uintptr_t map_region() {
    void* p = ::mmap(nullptr, kRegionSize * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return 0;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const auto base = (start + kRegionSize - 1) & ~(kRegionSize - 1);
    if (base > start) ::munmap(p, base - start);
    if (const auto end = start + kRegionSize * 2; end > base + kRegionSize)
      ::munmap(reinterpret_cast<void*>(base + kRegionSize), end - (base + kRegionSize));
    ::madvise(reinterpret_cast<void*>(base), kRegionSize, MADV_HUGEPAGE);
    return base;
  }

  void insert(const Region& r) {
    auto it = std::upper_bound(regions_.begin(), regions_.end(), r.base,
                               [](std::uintptr_t a, const Region& x) { return a < x.base; });
    regions_.insert(it, r);
  }

  Region* find(std::uintptr_t base) {
    auto it = std::lower_bound(regions_.begin(), regions_.end(), base,
                               [](const Region& x, std::uintptr_t a) { return x.base < a; });
    return it != regions_.end() && it->base == base ? &*it : nullptr;
  }

  std::mutex mutex_;
  std::vector<Region> regions_;  // sorted by base
  std::uintptr_t current_ = 0;   // base of the region being filled
};

Regions& regions() {
  static auto* r = new Regions;  // never destroyed: documents may outlive static destruction
  return *r;
}

}  // namespace

void* xml_allocate(std::size_t size) { return regions().allocate(size); }

void xml_deallocate(void* block) {
  if (block && !regions().deallocate(block)) std::free(block);
}

void install_xml_memory() {
  static std::once_flag once;
  std::call_once(once, [] { pugi::set_memory_management_functions(xml_allocate, xml_deallocate); });
}

namespace {
// Before main, while no other thread can be inside pugixml.
[[maybe_unused]] const bool kInstalledAtStart = (install_xml_memory(), true);
}  // namespace

}  // namespace od::bookkeeping::bank
