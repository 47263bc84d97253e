// The worker pool: threads start only when no thread is free, never beyond the maximum, end when idle,
// carry the pool's name, and every posted job runs, also those still queued when the pool goes.
#include "common/thread_pool.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <thread>

namespace od {
namespace {

using namespace std::chrono_literals;

// Jobs that wait until released, counting how many have started.
class Gate {
 public:
  std::function<void()> job() {
    return [this] {
      std::unique_lock lock(m_);
      ++started_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return open_; });
    };
  }
  void wait_started(int n) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return started_ >= n; });
  }
  int started() {
    std::lock_guard lock(m_);
    return started_;
  }
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int started_ = 0;
  bool open_ = false;
};

// Runs a job and waits until its thread is free again; gives the thread it ran on.
pthread_t run_and_wait(ThreadPool& pool) {
  std::promise<pthread_t> ran;
  auto done = ran.get_future();
  const std::size_t idle_before = pool.idle_threads();
  pool.post([&] { ran.set_value(pthread_self()); });
  pthread_t thread = done.get();
  while (pool.idle_threads() < std::max<std::size_t>(idle_before, 1)) std::this_thread::yield();
  return thread;
}

TEST(ThreadPool, StartsThreadsOnlyWhenNoneIsFreeAndNeverBeyondTheMaximum) {
  ThreadPool pool(3, "od-test");
  EXPECT_EQ(pool.threads(), 0u);

  // One job at a time: the idle thread takes the next one.
  std::set<pthread_t> used;
  for (int i = 0; i < 5; ++i) used.insert(run_and_wait(pool));
  EXPECT_EQ(used.size(), 1u);
  EXPECT_EQ(pool.threads(), 1u);

  // Five jobs that wait: three run, two wait in the queue for a free thread.
  Gate gate;
  std::atomic<int> finished = 0;
  for (int i = 0; i < 5; ++i)
    pool.post([&, job = gate.job()] {
      job();
      ++finished;
    });
  gate.wait_started(3);
  EXPECT_EQ(pool.threads(), 3u);
  EXPECT_EQ(gate.started(), 3);
  gate.open();
  gate.wait_started(5);
  while (finished < 5) std::this_thread::yield();
  EXPECT_EQ(pool.threads(), 3u);
}

TEST(ThreadPool, IdleThreadsEnd) {
  ThreadPool pool(2, "od-test", 20ms);
  Gate gate;
  pool.post(gate.job());
  pool.post(gate.job());
  gate.wait_started(2);
  EXPECT_EQ(pool.threads(), 2u);
  gate.open();
  // Bounded only to fail instead of hanging; the threads end 20 ms after their last job.
  for (int i = 0; i < 1000 && pool.threads() > 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool.threads(), 0u);
  // A new job starts a thread again.
  std::promise<void> ran;
  pool.post([&] { ran.set_value(); });
  ran.get_future().get();
}

TEST(ThreadPool, ThreadsCarryThePoolsName) {
  ThreadPool pool(1, "od-blokkerend-lang");
  std::promise<std::string> name;
  pool.post([&] {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name.set_value(buf);
  });
  EXPECT_EQ(name.get_future().get(), "od-blokkerend-l");  // the system keeps 15 bytes
}

TEST(ThreadPool, QueuedJobsRunBeforeThePoolGoes) {
  std::atomic<int> ran = 0;
  Gate gate;  // outlives the pool, whose end waits for the jobs inside it
  {
    ThreadPool pool(2, "od-test");
    pool.post(gate.job());
    pool.post(gate.job());
    for (int i = 0; i < 20; ++i) pool.post([&] { ++ran; });
    gate.wait_started(2);
    gate.open();
  }
  EXPECT_EQ(ran, 20);
}

// A job that throws (also std::bad_alloc) costs neither the process nor the worker.
TEST(ThreadPool, KeepsWorkingAfterAJobThrows) {
  ThreadPool pool(1, "od-test");
  pool.post([] { throw std::bad_alloc(); });
  pool.post([] { throw std::runtime_error("kapot"); });
  pool.post([] { throw 42; });
  std::promise<int> done;
  pool.post([&done] { done.set_value(7); });
  EXPECT_EQ(done.get_future().get(), 7);
}

}  // namespace
}  // namespace od
