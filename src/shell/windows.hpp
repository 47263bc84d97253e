// Further windows: labels from a counter, the page address with the start location, and placement.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace od::shell {

// "index.html" or "index.html?map=" + the location's UTF-8 bytes percent-encoded (unreserved bytes stay).
std::string window_address(std::optional<std::string_view> location);

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// What the window host reports of one window; a failed query is an empty optional.
struct WindowReport {
  std::string label;
  std::optional<bool> focused;
  std::optional<double> scale;
  std::optional<Point> outer_position;  // physical pixels
};

// Logical position 32 pixels right of and below the first focused window, or nullopt to centre.
std::optional<Point> place_new_window(const std::vector<WindowReport>& windows);

// The next free "venster-N" label: the counter is advanced first, labels in use are skipped.
std::string next_window_label(std::atomic<std::uint32_t>& counter,
                              const std::function<bool(const std::string&)>& in_use);

}  // namespace od::shell
