/*
 * Works out the page address, position and label of a further window from the reports, counter and
 * callback its caller hands in.
 */
#include "shell/windows.hpp"

namespace od::shell {

std::string window_address(std::optional<std::string_view> location) {
  if (!location || location->empty()) return "index.html";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "index.html?map=";
  for (unsigned char c : *location) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<Point> place_new_window(const std::vector<WindowReport>& windows) {
  for (const auto& w : windows) {
    if (!w.focused.value_or(false)) continue;
    // The first focused window decides alone: if its scale or position is missing, later windows
    // are not tried. An outer x of 300 at scale 1.5 gives 200 + 32 = 232.
    if (!w.scale || *w.scale <= 0 || !w.outer_position) return std::nullopt;
    return Point{w.outer_position->x / *w.scale + 32, w.outer_position->y / *w.scale + 32};
  }
  return std::nullopt;
}

std::string next_window_label(std::atomic<std::uint32_t>& counter,
                              const std::function<bool(const std::string&)>& in_use) {
  for (;;) {
    // fetch_add returns the old value, so two threads sharing the counter do not draw the same
    // number.
    std::string label = "venster-" + std::to_string(counter.fetch_add(1));
    if (!in_use(label)) return label;
  }
}

}  // namespace od::shell
