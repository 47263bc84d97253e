// One budget of memory for the jobs that can each need a lot of it (decoding an image, converting a
// statement, listing an archive): a job reserves its estimate before the large allocations and waits,
// first come first served, while other jobs hold the budget. Two hundred requests at once then take turns
// instead of taking the machine's memory together.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace od {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t total) : total_(total ? total : 1) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // What a job holds until it goes.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
    Lease& operator=(Lease&& other) noexcept;
    ~Lease() { release(); }
    std::uint64_t bytes() const { return bytes_; }
    void release();

   private:
    friend class MemoryBudget;
    Lease(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  // Waits until `bytes` fit beside what others hold, in the order of asking. A job larger than the whole
  // budget gets all of it, once it is alone.
  Lease reserve(std::uint64_t bytes);

  std::uint64_t total() const { return total_; }
  std::uint64_t held() const;
  // Requests still waiting for their turn.
  std::uint64_t waiting() const;

 private:
  void give_back(std::uint64_t bytes);

  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t held_ = 0;
  std::uint64_t next_ticket_ = 0;  // handed to each new request
  std::uint64_t serving_ = 0;      // the oldest request still waiting
};

// The program's budget for large jobs: an eighth of the machine's memory, between 256 MiB and 1 GiB.
MemoryBudget& job_memory();

}  // namespace od
