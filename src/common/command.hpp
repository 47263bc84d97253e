// What a command handler receives and returns. The dispatcher (src/shell) checks every argument against the
// command's row before the handler runs, so the typed getters below never see a missing or mistyped key.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/events.hpp"
#include "common/json.hpp"
#include "common/result.hpp"
#include "common/state.hpp"

namespace od {

using Bytes = std::vector<std::uint8_t>;

// Writes a JSON answer's text piece by piece while it is being made; `put` returns false when the reader went
// away, and the writer then stops. The writer returns false when the answer could not be finished (the
// text so far is then not a whole answer).
using JsonPieces = std::function<bool(const std::function<bool(std::string_view)>& put)>;

// OptBool: a boolean, null or missing; UInt32: a whole number from 0 to 4294967295; Record: a value of a
// record's own shape, checked by its argument row's `check`. Path and PathList are strings that name files or
// folders: the dispatcher checks them (absolute, no NUL) and hands the handler the native path
// (path_argument), so a handler's str() or strings() of them is ready for the system.
enum class ArgType {
  String,
  OptString,
  StringList,
  Bool,
  OptBool,
  Integer,
  UInt32,
  Object,
  Record,
  Path,
  PathList
};

// The largest JSON body a command accepts unless its row names another: a selection of 100,000 paths.
inline constexpr std::uint64_t kJsonBodyLimit = 16u << 20;

// Either a JSON object of arguments or raw bytes, plus the request headers (lower-case names).
struct RequestBody {
  bool is_bytes = false;
  Json json = Json::object();
  std::string json_text;  // the JSON as received, for commands that refuse a key given twice
  Bytes bytes;
  std::map<std::string, std::string> headers;
};

// The problem with a Record value as the decoder words it, or nullopt when it fits. The body is there for
// checks that need the text as received.
using RecordCheck = std::function<std::optional<std::string>(const Json& value, const RequestBody& body)>;

struct ArgSpec {
  std::string key;
  ArgType type;
  RecordCheck check = {};  // Record only
};

class Args {
 public:
  explicit Args(const RequestBody& body) : body_(body) {}

  const std::string& str(const std::string& key) const {
    return body_.json.at(key).get_ref<const std::string&>();
  }
  std::optional<std::string> opt_str(const std::string& key) const {
    auto it = body_.json.find(key);
    if (it == body_.json.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
  }
  std::vector<std::string> strings(const std::string& key) const {
    return body_.json.at(key).get<std::vector<std::string>>();
  }
  bool boolean(const std::string& key) const { return body_.json.at(key).get<bool>(); }
  std::optional<bool> opt_bool(const std::string& key) const {
    auto it = body_.json.find(key);
    if (it == body_.json.end() || it->is_null()) return std::nullopt;
    return it->get<bool>();
  }
  std::uint32_t uint32(const std::string& key) const { return body_.json.at(key).get<std::uint32_t>(); }
  std::int64_t integer(const std::string& key) const { return body_.json.at(key).get<std::int64_t>(); }
  const Json& object(const std::string& key) const { return body_.json.at(key); }

  bool is_bytes() const { return body_.is_bytes; }
  const RequestBody& body() const { return body_; }
  const Bytes& bytes() const { return body_.bytes; }
  std::optional<std::string> header(const std::string& lower_name) const {
    auto it = body_.headers.find(lower_name);
    if (it == body_.headers.end()) return std::nullopt;
    return it->second;
  }

 private:
  const RequestBody& body_;
};

class Answer {
 public:
  enum class Kind { Json, Bytes, Error };

  static Answer json(Json v) { return Answer(Kind::Json, std::move(v), {}, {}); }
  static Answer null() { return json(nullptr); }
  static Answer bytes(Bytes b) { return Answer(Kind::Bytes, nullptr, std::move(b), {}); }
  static Answer error(std::string text) { return Answer(Kind::Error, nullptr, {}, std::move(text)); }
  // JSON already written as text, for an answer too large to build as a value first.
  static Answer json_text(std::string text) {
    Answer a(Kind::Json, nullptr, {}, {});
    a.text_ = std::move(text);
    return a;
  }

  // JSON written in pieces while it is made, so a transport can send the first piece before the last is
  // made. The writer runs once.
  static Answer json_pieces(JsonPieces write) {
    Answer a(Kind::Json, nullptr, {}, {});
    a.pieces_ = std::make_shared<JsonPieces>(std::move(write));
    return a;
  }
  bool has_pieces() const { return pieces_ != nullptr; }
  // The writer, for a transport that sends the pieces itself; the answer no longer holds it.
  JsonPieces take_pieces() {
    JsonPieces w = std::move(*pieces_);
    pieces_.reset();
    return w;
  }

  // A Result<T> whose value converts to JSON (to_json, or a Json itself).
  template <class T>
  static Answer from(Result<T> r) {
    if (!r) return error(r.error());
    return json(Json(std::move(r).value()));
  }
  static Answer from(Result<void> r) { return r ? null() : error(r.error()); }

  Kind kind() const { return kind_; }
  bool is_error() const { return kind_ == Kind::Error; }
  const Json& json_value() const {
    if (pieces_) text();
    if (text_ && json_.is_null()) json_ = Json::parse(*text_);
    return json_;
  }
  const Bytes& bytes_value() const { return bytes_; }
  const std::string& error_text() const { return error_; }
  // The body a transport sends: JSON text, or the error as a JSON string. Bytes that are not UTF-8 (a native
  // name that slipped into a text) become U+FFFD rather than an exception on the way out.
  std::string text() const {
    if (pieces_) {
      auto write = std::move(pieces_);
      std::string out;
      if (!(*write)([&out](std::string_view piece) {
            out.append(piece);
            return true;
          }))
        throw std::runtime_error("het antwoord kon niet worden afgemaakt");
      text_ = std::move(out);
    }
    if (text_) return *text_;
    constexpr auto replace = Json::error_handler_t::replace;
    return kind_ == Kind::Error ? Json(error_).dump(-1, ' ', false, replace)
                                : json_.dump(-1, ' ', false, replace);
  }

 private:
  Answer(Kind k, Json j, Bytes b, std::string e)
      : kind_(k), json_(std::move(j)), bytes_(std::move(b)), error_(std::move(e)) {}
  Kind kind_;
  mutable Json json_;  // read from text_ when asked for
  Bytes bytes_;
  std::string error_;
  mutable std::optional<std::string> text_;
  mutable std::shared_ptr<JsonPieces> pieces_;  // shared: an Answer is copied on its way to the transport
};

// The folders the application keeps its state in; resolved once at start-up.
struct AppFolders {
  std::string data;   // statuses.json, ecb-rates.json
  std::string local;  // caches (the preview cache lives below it)
};

// Context handed to every handler: the calling window, the shared state and the event path.
struct CommandContext {
  std::string window;
  StateRegistry* state = nullptr;
  EventSink* events = nullptr;
  const AppFolders* folders = nullptr;
  // Runs a job on the main (window) thread, where native windows and dialogs live.
  std::function<void(std::function<void()>)> post_main;
  // The native window of a label (a GtkWindow*), or null; main thread only.
  std::function<void*(const std::string&)> native_window;

  template <class T>
  std::shared_ptr<T> get() const {
    return state ? state->get<T>() : nullptr;
  }
  void emit(std::string_view event, const Json& payload) const {
    if (events) events->emit(event, payload);
  }
};

}  // namespace od
