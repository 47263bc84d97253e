#include "explorer/transfer/transfer_progress.hpp"

namespace od::explorer {

void to_json(Json& j, const TransferProgress& p) {
  j = Json{{"active", p.active}, {"moving", p.moving}, {"done", p.done}, {"total", p.total}};
}

void emit_transfer_progress(EventSink& events, const TransferProgress& progress) {
  events.emit(kTransferProgressEvent, Json(progress));
}

SteadyClock system_steady_clock() {
  return [] { return std::chrono::steady_clock::now(); };
}

ProgressReporter::ProgressReporter(EventSink& events, bool moving, SteadyClock clock)
    : events_(events),
      moving_(moving),
      clock_(std::move(clock)),
      last_emit_(clock_() - std::chrono::seconds(1)) {}

void ProgressReporter::on_progress(std::uint64_t done, std::uint64_t total) {
  std::lock_guard lock(mutex_);
  const auto now = clock_();
  // A clock that reads earlier than the last send counts as too short a gap.
  const bool due = done >= total || (now >= last_emit_ && now - last_emit_ >= std::chrono::milliseconds(100));
  if (!due) return;
  last_emit_ = now;
  emit_transfer_progress(events_, {true, moving_, done, total});
}

ProgressGuard::ProgressGuard(EventSink& events, bool moving) : events_(events), moving_(moving) {
  emit_transfer_progress(events_, {true, moving_, 0, 0});
}

ProgressGuard::~ProgressGuard() { emit_transfer_progress(events_, {false, moving_, 0, 0}); }

}  // namespace od::explorer
