#include "common/thread_pool.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace od {

using Clock = std::chrono::steady_clock;

namespace {

// Returning memory costs a pass over the allocator's free lists and, later, the page faults of taking it
// back: a busy program keeps it for its next job; a program that rested for a few seconds gives back what
// it grew by, when that is noticeable.
constexpr auto kQuietBeforeRelease = std::chrono::seconds(5);
constexpr long kGrowthBeforeRelease = 64l << 20;

// The pools of the whole process: jobs running now, when the last one ended, whether any ran since memory
// was last looked at, and the resident size right after the last release.
std::atomic<int> g_running{0};
std::atomic<Clock::rep> g_last_end{0};
std::atomic<bool> g_worked{false};
std::mutex g_release_mutex;
long g_floor = 0;

long resident_bytes() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[128] = {};
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  char* end = nullptr;
  std::strtol(buf, &end, 10);  // total size; the resident pages follow
  return std::strtol(end, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
}

void release_free_memory() {
  if (!g_worked.exchange(false)) return;
  std::lock_guard lock(g_release_mutex);
  if (resident_bytes() <= g_floor + kGrowthBeforeRelease) return;
#ifdef __GLIBC__
  malloc_trim(0);
#endif
  g_floor = resident_bytes();
}

void run_job(std::function<void()>& job) {
  ++g_running;
  // A job's exception must not end the process; the dispatcher answers its own, so one that arrives here
  // had nobody to tell.
  try {
    job();
  } catch (...) {
    std::fputs("thread pool: a job ended with an exception\n", stderr);
  }
  job = nullptr;  // its captures go before the job counts as ended
  g_last_end = Clock::now().time_since_epoch().count();
  g_worked = true;
  --g_running;
}

}  // namespace

struct ThreadPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;   // idle threads: a job was handed to them, or the pool stops
  std::condition_variable ended;  // a thread ended: the destructor waits for the last one
  std::deque<std::function<void()>> jobs;
  std::size_t max = 1;
  std::string name;
  std::chrono::milliseconds keep_alive{};
  std::size_t live = 0;
  std::size_t idle = 0;      // waiting and not yet handed a job
  std::size_t notified = 0;  // jobs handed to idle threads that no thread has woken for yet
  bool stopping = false;
};

namespace {

// Waits until a job is handed over (true) or the thread should end (false), returning free memory once
// the process has rested for a few seconds. Called and returns locked.
bool wait_for_job(ThreadPool::Shared& s, std::unique_lock<std::mutex>& lock) {
  ++s.idle;
  const auto until = Clock::now() + s.keep_alive;
  for (;;) {
    if (s.notified > 0) {
      --s.notified;
      return true;
    }
    const auto now = Clock::now();
    if (s.stopping || now >= until) {
      --s.idle;
      return false;
    }
    auto wake_at = until;
    if (g_worked && g_running == 0) {
      const auto quiet_at = Clock::time_point(Clock::duration(g_last_end.load())) + kQuietBeforeRelease;
      if (now >= quiet_at) {
        // Not free meanwhile: a job arriving now goes to another thread instead of waiting for this one.
        --s.idle;
        lock.unlock();
        release_free_memory();
        lock.lock();
        if (!s.jobs.empty()) return true;  // queued while this thread was not counted as free
        ++s.idle;
        continue;
      }
      wake_at = std::min(wake_at, quiet_at);
    }
    s.wake.wait_until(lock, wake_at);
  }
}

void work(std::shared_ptr<ThreadPool::Shared> s) {
  pthread_setname_np(pthread_self(), s->name.substr(0, 15).c_str());
  std::unique_lock lock(s->mutex);
  for (;;) {
    if (!s->jobs.empty()) {
      std::function<void()> job = std::move(s->jobs.front());
      s->jobs.pop_front();
      lock.unlock();
      run_job(job);
      lock.lock();
      continue;
    }
    // A handed-over job may already have been taken by a thread that finished its own: look again.
    if (!wait_for_job(*s, lock)) break;
  }
  --s->live;
  s->ended.notify_all();
}

}  // namespace

ThreadPool::ThreadPool(std::size_t max_threads, std::string name, std::chrono::milliseconds keep_alive)
    : shared_(std::make_shared<Shared>()) {
  shared_->max = max_threads > 0 ? max_threads : 1;
  shared_->name = std::move(name);
  shared_->keep_alive = keep_alive;
}

ThreadPool::~ThreadPool() {
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->wake.notify_all();
  shared_->ended.wait(lock, [&] { return shared_->live == 0; });
}

void ThreadPool::post(std::function<void()> job) {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  s.jobs.push_back(std::move(job));
  if (s.idle > 0) {
    --s.idle;
    ++s.notified;
    s.wake.notify_one();
    return;
  }
  if (s.live >= s.max) return;  // a busy thread takes it when done
  ++s.live;
  try {
    std::thread(work, shared_).detach();
  } catch (const std::system_error&) {
    --s.live;
    if (s.live > 0) return;
    s.jobs.pop_back();
    throw;
  }
}

std::size_t ThreadPool::threads() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->live;
}

std::size_t ThreadPool::idle_threads() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->idle;
}

}  // namespace od
