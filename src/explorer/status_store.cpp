/*
 * Keeps a map of path keys to status texts in memory and writes it out whole as one JSON object
 * after a change. The methods that change statuses run their work as a lambda inside change(),
 * which holds the mutex and turns a throw into a lasting broken state. Each lambda finishes in
 * save_locked() unless nothing matched, so that method counts on the lock being held. Keys pass
 * through path_key() for changes and lookups, while load() takes them as the file has them.
 */
#include "explorer/status_store.hpp"

#include <cstdio>

#include "common/io_error.hpp"
#include "common/json.hpp"
#include "common/json_text.hpp"
#include "common/unicode.hpp"

namespace od::explorer {

namespace {

// Fills the map straight from the parser's events: the object's members go into a hash map as they come,
// so reading a store of n statuses takes time linear in n (an ordered JSON object looks up each key by
// scanning). Anything but one object of text values is refused.
class StatusFileReader : public nlohmann::json_sax<Json> {
 public:
  // Only a reference is kept, so the map must outlive the reader. A refused parse leaves the pairs
  // read so far in it.
  explicit StatusFileReader(StatusStore::Map& out) : out_(out) {}
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  // A bare text at the top level arrives at depth 0 and is refused. A repeated key keeps its last
  // value: {"a":"x","a":"y"} gives y.
  bool string(string_t& value) override {
    if (depth_ != 1 || !key_) return false;
    out_.insert_or_assign(std::move(*key_), std::move(value));
    key_.reset();
    return true;
  }
  // The outer object brings the depth to 1 and is accepted; a nested one brings it to 2, and the
  // false ends the parse.
  bool start_object(std::size_t) override { return ++depth_ == 1; }
  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  StatusStore::Map& out_;
  std::optional<std::string> key_;
  int depth_ = 0;
};

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes long,
// counts as one.
std::size_t code_points(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::shared_ptr<StatusStore> StatusStore::load(std::string file, PathStyle style) {
  auto store = std::make_shared<StatusStore>(std::move(file), Map{}, style);
  std::optional<std::string> text = store->state_file_.load_text();
  if (!text) return store;
  // Parsed into a local map, so a file that turns out malformed halfway contributes nothing to the
  // store.
  Map entries;
  StatusFileReader reader(entries);
  // Strict: only whitespace may follow the object, and invalid UTF-8 is an error.
  if (!Json::sax_parse(*text, &reader, nlohmann::detail::input_format_t::json, true)) {
    store->state_file_.reject_loaded();
    return store;
  }
  store->entries_ = std::move(entries);
  return store;
}

StatusStore::StatusStore(std::string file, Map entries, PathStyle style)
    : style_(style), state_file_(std::move(file)), entries_(std::move(entries)) {}

// Takes the lock because save_locked() reads the writer under it. An empty writer brings back
// saving to the state file.
void StatusStore::set_writer(Writer writer) {
  std::lock_guard lock(mutex_);
  writer_ = std::move(writer);
}

std::string StatusStore::serialise(const Map& entries) {
  std::string out;
  std::size_t size = 2;
  // Six extra bytes per pair: four quotes, a colon and a comma. Escapes can make the text longer;
  // the string then simply grows.
  for (const auto& [key, status] : entries) size += key.size() + status.size() + 6;
  out.reserve(size);
  out += '{';
  for (const auto& [key, status] : entries) {
    // Only the opening brace is present before the first pair, so that pair gets no comma.
    if (out.size() > 1) out += ',';
    append_json_text(out, key);
    out += ':';
    append_json_text(out, status);
  }
  out += '}';
  return out;
}

std::optional<std::string> StatusStore::status_for_path(std::string_view path) const {
  std::string key = path_key(path);
  std::lock_guard lock(mutex_);
  if (broken_) return std::nullopt;
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

StatusStore::Map StatusStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

// The caller holds the mutex, which is not recursive, so locking here again would hang.
Result<void> StatusStore::save_locked() {
  std::string text = serialise(entries_);
  std::error_code ec = writer_ ? writer_(text) : state_file_.save(text);
  if (ec) return fail(system_error_text(ec.value()));
  return ok();
}

// Runs fn under the lock. A throw marks the store broken for the rest of the run, as a poisoned lock would.
template <class Fn>
Result<void> StatusStore::change(Fn&& fn) {
  std::lock_guard lock(mutex_);
  if (broken_) return fail(std::string(kPoisonedText));
  try {
    return fn();
  } catch (...) {
    // The throw may have come halfway through an edit, so the map can no longer be relied on. A
    // failure that fn returns normally, such as a failed save, does not come here.
    broken_ = true;
    return fail(std::string(kPoisonedText));
  }
}

Result<void> StatusStore::set_status(const std::vector<std::string>& paths,
                                     const std::optional<std::string>& status) {
  if (status && code_points(*status) > kMaxStatusLength) return fail(std::string(kStatusTooLongText));
  return change([&]() -> Result<void> {
    for (const auto& path : paths) {
      std::string key = path_key(path);
      // An empty text is stored as a status; only an absent one removes the entry.
      if (status) entries_[key] = *status;
      else entries_.erase(key);
    }
    return save_locked();
  });
}

Result<void> StatusStore::move_statuses(std::string_view old_path, std::string_view new_path) {
  return change([&]() -> Result<void> {
    const std::string old_key = path_key(old_path);
    const std::string new_key = path_key(new_path);
    const std::string_view base = trim_trailing_separators(old_key, style_);
    const std::string_view new_base = trim_trailing_separators(new_key, style_);
    // Copied out first, because inserting during the loop could rehash the map. All old keys go
    // before any new one is added: moving "/a" to "/a/a" while both have a status would otherwise
    // erase the fresh "/a/a".
    std::vector<std::pair<std::string, std::string>> selected;
    for (const auto& [key, status] : entries_)
      if (is_same_or_inside(key, old_key, style_)) selected.emplace_back(key, status);
    if (selected.empty()) return ok();
    for (const auto& [key, status] : selected) entries_.erase(key);
    // An old path with trailing separators (no caller passes one) re-keys by its base, so no key is cut
    // short.
    const bool plain = base.size() == old_key.size();
    for (auto& [key, status] : selected) {
      // From "/a" to "/b", the key "/a/x.pdf" becomes "/b" plus "/x.pdf".
      std::string moved = plain            ? new_key + key.substr(old_key.size())
                          : key == old_key ? new_key
                                           : std::string(new_base) + key.substr(base.size());
      entries_[moved] = std::move(status);
    }
    return save_locked();
  });
}

Result<void> StatusStore::forget_statuses(const std::vector<std::string>& paths) {
  return change([&]() -> Result<void> {
    const size_t before = entries_.size();
    for (const auto& path : paths) {
      std::string key = path_key(path);
      std::erase_if(entries_, [&](const auto& entry) { return is_same_or_inside(entry.first, key, style_); });
    }
    // The loop only erases, so an equal size proves that nothing was dropped.
    if (entries_.size() == before) return ok();
    return save_locked();
  });
}

Result<void> set_status(StatusStore& store, const std::vector<std::string>& paths,
                        const std::optional<std::string>& status, EventSink& events) {
  Result<void> result = store.set_status(paths, status);
  if (!result) return result;
  // The store's lock is already released here, so a sink may read the store back.
  events.emit(kStatusesChangedEvent, Json(paths));
  return result;
}

}  // namespace od::explorer
