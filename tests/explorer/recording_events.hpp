// An event sink that keeps what was sent, for tests.
#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/events.hpp"

namespace od::test {

class RecordingEvents final : public EventSink {
 public:
  void emit(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    // The name is copied, since the view may not outlive the call.
    sent_.emplace_back(std::string(event), payload);
  }
  void clear() {
    std::lock_guard lock(mutex_);
    sent_.clear();
  }
  // Returns a copy made under the lock, so a test can walk it while other threads still emit.
  std::vector<std::pair<std::string, Json>> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> sent_;
};

}  // namespace od::test
