// Events to the pages. emit() may be called from any thread; a failed delivery is ignored.
#pragma once
#include <string_view>

#include "common/json.hpp"

namespace od {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // To every window.
  virtual void emit(std::string_view event, const Json& payload) = 0;
};

// Used where no window exists (tests, tools).
class NullEvents final : public EventSink {
 public:
  void emit(std::string_view, const Json&) override {}
};

}  // namespace od
