// What the archive commands answer: the summary, the capped listing, the throttled progress and the
// extraction into a private drag folder.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archives/extract.hpp"
#include "common/json.hpp"
#include "common/result.hpp"

namespace od::archives {

inline constexpr std::size_t kMaxListedEntries = 5000;

Result<Json> archive_info(const std::string& path, const std::optional<std::string>& password);
Result<Json> archive_entries(const std::string& path, const std::optional<std::string>& password);

// Reads ExtractOptions from the command's object; an argument error text when a key is missing or mistyped.
Result<ExtractOptions> extract_options_from_json(const Json& options);

// Sends when done == total, or when strictly more than 150 ms passed since the last send (a clock that went
// back counts as no time).
class ProgressThrottle {
 public:
  using Clock = std::function<std::int64_t()>;  // monotonic nanoseconds
  using Send = std::function<void(std::uint64_t done, std::uint64_t total)>;
  ProgressThrottle(Clock clock, Send send)
      : clock_(std::move(clock)), send_(std::move(send)), last_(clock_()) {}
  void operator()(std::uint64_t done, std::uint64_t total);

 private:
  Clock clock_;
  Send send_;
  std::int64_t last_;
};
std::int64_t monotonic_ns();

// The drag root: a private folder (0700, owned by us, no link) below $XDG_RUNTIME_DIR or the temp folder.
Result<std::string> drag_root();
// Removes sub-folders whose last change is strictly more than a day old; every failure is silent.
void clean_drag_root(const std::string& root, std::int64_t now_seconds);
Result<std::vector<std::string>> extract_for_drag(const std::string& path,
                                                  const std::vector<std::string>& only,
                                                  const std::optional<std::string>& password);
// The same below a given root (tests).
Result<std::vector<std::string>> extract_for_drag_in(const std::string& root, const std::string& path,
                                                     const std::vector<std::string>& only,
                                                     const std::optional<std::string>& password);

}  // namespace od::archives
