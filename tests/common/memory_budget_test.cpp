#include "common/memory_budget.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace od {
namespace {

// Waits (without a clock) until `n` requests are queued.
void until_waiting(const MemoryBudget& budget, std::uint64_t n) {
  while (budget.waiting() != n) std::this_thread::yield();
}

TEST(MemoryBudget, JobsTakeTurnsInTheOrderTheyAsked) {
  MemoryBudget budget(1000);
  std::mutex mutex;
  std::vector<std::string> order;
  auto job = [&](const char* name, std::uint64_t bytes) {
    return std::thread([&, name, bytes] {
      MemoryBudget::Lease lease = budget.reserve(bytes);
      std::lock_guard lock(mutex);
      order.push_back(name);
    });
  };
  MemoryBudget::Lease first = budget.reserve(500);
  std::thread big = job("groot", 600);
  until_waiting(budget, 1);
  // It would fit now, but waits behind the larger request that came first; once that one runs it no
  // longer fits, so the two cannot finish in either order.
  std::thread small = job("klein", 450);
  until_waiting(budget, 2);
  EXPECT_EQ(budget.held(), 500u);
  first.release();
  big.join();
  small.join();
  EXPECT_EQ(order, (std::vector<std::string>{"groot", "klein"}));
  EXPECT_EQ(budget.held(), 0u);

  // More than the whole budget: all of it, once alone.
  MemoryBudget::Lease huge = budget.reserve(5000);
  EXPECT_EQ(huge.bytes(), 1000u);
  MemoryBudget::Lease moved = std::move(huge);
  EXPECT_EQ(budget.held(), 1000u);
  moved = MemoryBudget::Lease();
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace od
