// A window host for tests: no windows, jobs run at once on the caller's thread, events dropped. Tests
// override what they look at.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "webview/host.hpp"

namespace od::shell::testing {

class TestHost : public webview::Host {
 public:
  void post(std::function<void()> fn) override { fn(); }
  Result<void> open_window(const webview::WindowSpec&) override { return ok(); }
  std::vector<webview::WindowState> windows() override { return {}; }
  bool has_window(const std::string&) override { return false; }
  bool set_title(const std::string&, const std::string&) override { return false; }
  int run(std::function<void()> ready) override {
    ready();
    return 0;
  }
  void quit(int) override {}
  std::string transport() const override { return "test"; }
  void emit(std::string_view, const Json&) override {}
};

}  // namespace od::shell::testing
