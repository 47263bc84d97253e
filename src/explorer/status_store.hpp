// The processing status of files ("geboekt", "vraag", ...): one shared map from path key to status text,
// persisted whole to "statuses.json" after every change. The key is the path as passed; in Windows style
// it is lower-cased (full Unicode mapping), in POSIX style it keeps its exact case because the file system
// tells "A.pdf" and "a.pdf" apart.
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "common/atomic_save.hpp"
#include "common/events.hpp"
#include "common/paths.hpp"
#include "common/result.hpp"

namespace od::explorer {

inline constexpr std::string_view kStatusesChangedEvent = "statussen-gewijzigd";
inline constexpr std::string_view kPoisonedText = "poisoned lock: another task failed inside";
// A status is a short word; a longer text would make every save rewrite a store out of proportion.
inline constexpr std::size_t kMaxStatusLength = 100;
inline constexpr std::string_view kStatusTooLongText = "Een status is hoogstens 100 tekens lang";

class StatusStore {
 public:
  using Map = std::unordered_map<std::string, std::string>;
  // Writes the serialised store; replaceable so tests can count or fail saves.
  using Writer = std::function<std::error_code(std::string_view text)>;

  // Reads "statuses.json": missing, unreadable or malformed gives an empty store (a present but unusable
  // file is moved aside to ".bad" before the first save replaces it). Keys are taken as stored.
  static std::shared_ptr<StatusStore> load(std::string file, PathStyle style = kNativePathStyle);

  StatusStore(std::string file, Map entries, PathStyle style = kNativePathStyle);

  void set_writer(Writer writer);

  std::string path_key(std::string_view path) const { return identity_key(path, style_); }

  // None when there is no status, or when the store is broken.
  std::optional<std::string> status_for_path(std::string_view path) const;

  // Sets (status) or removes (none) the status of every path, then saves. A failed save answers the
  // error and keeps the change in memory; the next successful save writes it. A status longer than
  // kMaxStatusLength characters is refused before anything changes.
  Result<void> set_status(const std::vector<std::string>& paths, const std::optional<std::string>& status);

  // Carries the statuses of old_path and everything below it to new_path. Saves only when something moved.
  Result<void> move_statuses(std::string_view old_path, std::string_view new_path);

  // Drops the statuses of the paths and everything below them. Saves only when something was dropped.
  Result<void> forget_statuses(const std::vector<std::string>& paths);

  const std::string& file() const { return state_file_.path(); }
  Map snapshot() const;

  // The serialised form: one compact object, non-ASCII raw, "{}" when empty.
  static std::string serialise(const Map& entries);

 private:
  template <class Fn>
  Result<void> change(Fn&& fn);
  Result<void> save_locked();

  PathStyle style_;
  mutable std::mutex mutex_;
  JsonStateFile state_file_;
  Writer writer_;
  Map entries_;
  bool broken_ = false;
};

// The command: change, then tell every window with the paths exactly as passed. No event after a failure.
Result<void> set_status(StatusStore& store, const std::vector<std::string>& paths,
                        const std::optional<std::string>& status, EventSink& events);

}  // namespace od::explorer
