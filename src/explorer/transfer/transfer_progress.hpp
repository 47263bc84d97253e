// The "transfer-progress" event: one first event, throttled updates while the work runs, and one last
// event whatever way the transfer ends.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "common/events.hpp"
#include "common/json.hpp"

namespace od::explorer {

inline constexpr std::string_view kTransferProgressEvent = "transfer-progress";

struct TransferProgress {
  bool active = false;
  bool moving = false;
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};

void to_json(Json& j, const TransferProgress& p);

// A failed delivery is ignored by the sink itself.
void emit_transfer_progress(EventSink& events, const TransferProgress& progress);

using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
SteadyClock system_steady_clock();

// Shared by the command and the engine's thread. At most one update per 100 ms reaches the pages, except
// that every update reporting completion goes out. The first update always goes out: the last send is
// taken to be one second before the reporter was made.
class ProgressReporter {
 public:
  ProgressReporter(EventSink& events, bool moving, SteadyClock clock = system_steady_clock());

  void on_progress(std::uint64_t done, std::uint64_t total);
  bool moving() const { return moving_; }

 private:
  EventSink& events_;
  bool moving_;
  SteadyClock clock_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_emit_;
};

// Sends the first event when made and the last one { active: false, done: 0, total: 0 } when it ends.
class ProgressGuard {
 public:
  ProgressGuard(EventSink& events, bool moving);
  ~ProgressGuard();
  ProgressGuard(const ProgressGuard&) = delete;
  ProgressGuard& operator=(const ProgressGuard&) = delete;

 private:
  EventSink& events_;
  bool moving_;
};

}  // namespace od::explorer
