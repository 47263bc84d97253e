/*
 * Shares out a fixed amount of memory by ticket. reserve() takes the next number and sleeps until
 * it is served and its bytes fit; the Lease it returns gives them back and wakes the waiters. A
 * lease must not outlive its budget.
 */
#include "common/memory_budget.hpp"

#include <unistd.h>

#include <algorithm>

namespace od {

MemoryBudget::Lease& MemoryBudget::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = other.budget_;
    bytes_ = other.bytes_;
    other.budget_ = nullptr;
  }
  return *this;
}

void MemoryBudget::Lease::release() {
  if (budget_) budget_->give_back(bytes_);
  budget_ = nullptr;
}

MemoryBudget::Lease MemoryBudget::reserve(std::uint64_t bytes) {
  // A larger request could never fit and would block everyone behind it.
  bytes = std::min(bytes, total_);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  // First come, first served: a large job is not starved by a stream of small ones.
  changed_.wait(lock, [&] { return serving_ == ticket && held_ + bytes <= total_; });
  held_ += bytes;
  ++serving_;
  lock.unlock();
  // The next ticket may fit as well, and notify_one could wake a different waiter.
  changed_.notify_all();
  return Lease(this, bytes);
}

std::uint64_t MemoryBudget::held() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::uint64_t MemoryBudget::waiting() const {
  std::lock_guard lock(mutex_);
  return next_ticket_ - serving_;
}

void MemoryBudget::give_back(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ -= bytes;
  }
  changed_.notify_all();
}

MemoryBudget& job_memory() {
  static MemoryBudget budget([] {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t physical = pages > 0 && page > 0 ? std::uint64_t(pages) * std::uint64_t(page) : 0;
    // With 4 GiB the budget is 512 MiB; an unknown size counts as 0 and gives 256 MiB.
    return std::clamp<std::uint64_t>(physical / 8, 256ull << 20, 1ull << 30);
  }());
  return budget;
}

}  // namespace od
