// A pool of worker threads with one queue. A thread starts when a job arrives and no thread is free, up to
// the pool's maximum, and ends after it has been idle for `keep_alive`: an idle program holds no more
// threads than it needs, and the allocator no more of their memory. When the last job anywhere in the
// process has ended and none followed for a few seconds, a worker returns the allocator's free memory to
// the system, so the peak of a large answer is not held for the rest of the day.
// The destructor runs the queued jobs and waits for them; at process exit the fast exit leaves running jobs.
#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace od {

class ThreadPool {
 public:
  // name: the threads' name as the system shows it (at most 15 bytes are kept).
  explicit ThreadPool(std::size_t max_threads, std::string name = "od-worker",
                      std::chrono::milliseconds keep_alive = std::chrono::seconds(10));
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Throws std::system_error only when no thread could be started and none is left to run the job.
  void post(std::function<void()> job);

  // Threads alive now, and those of them waiting for work.
  std::size_t threads() const;
  std::size_t idle_threads() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace od
