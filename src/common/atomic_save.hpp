// Saving state files so that they are never half-written: the text goes to "<name>.json.tmp" beside the
// target, is flushed to disk, then renamed over the target, and the folder is flushed. A state file that
// was present but could not be read is moved aside to "<name>.bad" before the first save replaces it, so
// damaged data is kept for inspection instead of being silently overwritten.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/json.hpp"

namespace od {

// "statuses.json" -> "statuses.json.tmp"; any other extension is replaced by "json.tmp" as well.
std::string temporary_path_for(std::string_view target);

// Creates the missing parent folders, writes text to the temporary file, fsyncs it, renames it over the
// target and fsyncs the folder. On failure the error is returned, the target keeps its old content and a
// temporary file written before a failed rename stays.
std::error_code save_file_atomically(const std::string& target, std::string_view text);

// Moves path aside to "<path>.bad" (or "<path> (2).bad", ... when that exists); nothing is replaced.
std::error_code move_aside_as_bad(const std::string& path, std::string* moved_to = nullptr);

// One JSON state file of the application. Not thread-safe: its owner serialises load and save.
class JsonStateFile {
 public:
  explicit JsonStateFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The parsed file (only whitespace may follow the value); none when it is missing, unreadable or not
  // JSON. A file that exists but gives none is moved aside before the next save.
  std::optional<Json> load();
  // The file's text, for an owner that parses it itself; none when missing or unreadable (an unreadable
  // file is moved aside before the next save, as one that does not parse should be via reject_loaded).
  std::optional<std::string> load_text();

  // The owner found the loaded value unusable (wrong shape): keep the file aside before the next save.
  void reject_loaded() { set_aside_pending_ = true; }

  std::error_code save(std::string_view text);

 private:
  std::string path_;
  bool set_aside_pending_ = false;
};

}  // namespace od
