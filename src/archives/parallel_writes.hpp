// Small entries of an extraction written by a few threads at once: the reader decodes, the writers create,
// fill and name the files, each staged as ever. Entries whose free names could meet (one folder, the same
// name apart from numbers " (n)" and case) go to the same writer in archive order, so every entry gets the
// name a one-by-one extraction gives it.
#pragma once
#include <time.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace od::archives {

class ParallelWrites {
 public:
  struct Job {
    std::string path;  // the wanted name
    std::vector<std::uint8_t> data;
    std::optional<timespec> modified;
    std::size_t slot = 0;  // the caller's number for the outcome
  };
  struct Outcome {
    enum class Kind { Written, NameTooLong, Failed } kind = Kind::Written;
    std::string path;  // the name taken
    int error = 0;     // for Failed: the errno of the path
  };

  explicit ParallelWrites(unsigned threads);
  ~ParallelWrites();  // finishes the queued jobs
  ParallelWrites(const ParallelWrites&) = delete;
  ParallelWrites& operator=(const ParallelWrites&) = delete;

  // Queues the job behind the others of its name family; waits while many are queued. After a failure,
  // nothing more is written.
  void submit(Job job);
  // Waits until every queued job is done and answers their outcomes by slot order, taking them.
  std::vector<std::pair<std::size_t, Outcome>> drain();
  // Files written since the last drain.
  std::size_t done() const;
  bool failed() const;

  // The key of the names a file could end up under: folder and name, numbers " (n)" left out, ASCII case
  // folded.
  static std::string family(const std::string& path);

 private:
  struct Lane {
    std::deque<Job> jobs;
    std::condition_variable wake;
  };
  void run(Lane& lane);

  mutable std::mutex mutex_;
  std::condition_variable room_, idle_;
  std::vector<Lane> lanes_;
  std::vector<std::thread> threads_;
  std::vector<std::pair<std::size_t, Outcome>> outcomes_;
  std::size_t queued_ = 0, busy_ = 0, done_ = 0;
  bool failed_ = false, stopping_ = false;
};

}  // namespace od::archives
