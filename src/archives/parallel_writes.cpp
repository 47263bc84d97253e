/*
 * Takes file contents from memory, spreads them over a fixed set of writer threads and hands back
 * what became of them. submit() picks a lane from a hash of the name family, run() empties one
 * lane in order on its own thread, and drain() waits until nothing is pending before it gives out
 * the outcomes. One mutex guards the queues, counters and flags, and it is released while a file
 * is written. A failure is permanent: jobs that have not started by then are dropped without an
 * outcome.
 */
#include "archives/parallel_writes.hpp"

#include <errno.h>

#include <algorithm>
#include <functional>

#include "common/file_io.hpp"
#include "common/paths.hpp"
#include "common/staged_file.hpp"

namespace od::archives {

namespace {

// At most this many jobs wait: their data is in memory.
constexpr std::size_t kMaxQueued = 256;

ParallelWrites::Outcome write_job(ParallelWrites::Job& job) {
  using Kind = ParallelWrites::Outcome::Kind;
  StagedFile file(std::move(job.path));
  int err = file.open(0666);
  if (err == 0) err = write_all(file.fd(), job.data.data(), job.data.size());
  if (err == 0) err = file.commit(false, job.modified ? &*job.modified : nullptr);
  if (err == 0) return {Kind::Written, file.path(), 0};
  // A numbered free name can outgrow what the file system holds: that entry is left out.
  return {err == ENAMETOOLONG ? Kind::NameTooLong : Kind::Failed, file.path(), err};
}

}  // namespace

std::string ParallelWrites::family(const std::string& path) {
  // "a/Foto (2).JPG" gives "a/foto.jpg": j stops on the closing bracket and i jumps there, so the
  // whole number is left out. "a/Foto ().JPG" keeps its brackets, as there is no digit between
  // them.
  std::string key;
  key.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // " (digits)" anywhere in the name: the numbers a free name adds.
    if (path[i] == ' ' && i + 2 < path.size() && path[i + 1] == '(') {
      std::size_t j = i + 2;
      while (j < path.size() && path[j] >= '0' && path[j] <= '9') ++j;
      if (j > i + 2 && j < path.size() && path[j] == ')') {
        i = j;
        continue;
      }
    }
    char c = path[i];
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

ParallelWrites::ParallelWrites(unsigned threads) : lanes_(std::max(1u, threads)) {
  for (auto& lane : lanes_) threads_.emplace_back([this, &lane] { run(lane); });
}

ParallelWrites::~ParallelWrites() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  for (auto& lane : lanes_) lane.wake.notify_all();
  for (auto& t : threads_) t.join();
}

void ParallelWrites::submit(Job job) {
  Lane& lane = lanes_[std::hash<std::string>{}(family(job.path)) % lanes_.size()];
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return queued_ < kMaxQueued || failed_; });
  if (failed_) return;
  lane.jobs.push_back(std::move(job));
  ++queued_;
  lane.wake.notify_one();
}

void ParallelWrites::run(Lane& lane) {
  std::unique_lock lock(mutex_);
  for (;;) {
    lane.wake.wait(lock, [&] { return stopping_ || !lane.jobs.empty(); });
    if (lane.jobs.empty()) return;  // stopping, and nothing left
    Job job = std::move(lane.jobs.front());
    lane.jobs.pop_front();
    ++busy_;
    std::size_t slot = job.slot;
    // Read under the lock, before the job starts. Jobs taken after a failure are still counted
    // off, otherwise drain() would wait forever for the queue to empty.
    bool skip = failed_;
    lock.unlock();
    Outcome outcome = skip ? Outcome{Outcome::Kind::Failed, job.path, ECANCELED} : write_job(job);
    lock.lock();
    --busy_;
    // Lowered only once the job is finished, not when it leaves its lane, so zero means that no
    // write is still under way.
    --queued_;
    if (!skip) {
      if (outcome.kind == Outcome::Kind::Failed) failed_ = true;
      if (outcome.kind == Outcome::Kind::Written) ++done_;
      outcomes_.emplace_back(slot, std::move(outcome));
    }
    room_.notify_all();
    if (queued_ == 0) idle_.notify_all();
  }
}

std::vector<std::pair<std::size_t, ParallelWrites::Outcome>> ParallelWrites::drain() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [&] { return queued_ == 0; });
  auto out = std::move(outcomes_);
  outcomes_.clear();
  done_ = 0;  // the caller counts what it took
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::size_t ParallelWrites::done() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool ParallelWrites::failed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

}  // namespace od::archives
