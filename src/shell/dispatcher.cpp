/*
 * Carries a page's call from the access check to its answer. invoke_handler asks access_refusal,
 * finds the row, then builds a closure that decodes the arguments, empties the search cache where
 * the row asks for it, calls the handler and turns exceptions into error texts. The row's kind
 * decides whether that closure runs at once or on one of the two pools. Once a row is found,
 * answers go through a wrapper with a shared flag, so a later failure cannot answer again.
 * Decoding works in place: the handler reads the body that decode_arguments has rewritten.
 */
#include "shell/dispatcher.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <new>

#include "common/json_describe.hpp"
#include "common/paths.hpp"
#include "explorer/search_cache.hpp"
#include "shell/config.hpp"

namespace od::shell {
namespace {

// Empty when the value fits, else the decoder's message.
std::string type_problem(ArgType type, const Json& v) {
  switch (type) {
    case ArgType::String:
    case ArgType::Path:
      return v.is_string() ? "" : "invalid type: " + describe_json_value(v) + ", expected a string";
    case ArgType::OptString:
      return v.is_string() || v.is_null()
                 ? ""
                 : "invalid type: " + describe_json_value(v) + ", expected a string or null";
    case ArgType::Bool:
      return v.is_boolean() ? "" : "invalid type: " + describe_json_value(v) + ", expected a boolean";
    case ArgType::OptBool:
      return v.is_boolean() || v.is_null()
                 ? ""
                 : "invalid type: " + describe_json_value(v) + ", expected a boolean or null";
    case ArgType::Integer:
      // A number written with a fraction (also 90.0) is not an integer: the page never sends one.
      return v.is_number_integer() ? "" : "invalid type: " + describe_json_value(v) + ", expected an integer";
    case ArgType::UInt32:
      if (!v.is_number_integer()) return "invalid type: " + describe_json_value(v) + ", expected u32";
      // The JSON value may hold its integer as signed or unsigned, so each form is compared in its
      // own type. 4294967295 fits, 4294967296 is too large, and -1 is caught by the signed test;
      // read as unsigned it would wrap to a huge number.
      if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 0xFFFFFFFFull
                                 : v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 0xFFFFFFFFll)
        return "invalid value: " + describe_json_value(v) + ", expected u32";
      return "";
    case ArgType::Object:
      return v.is_object() ? "" : "invalid type: " + describe_json_value(v) + ", expected a map";
    case ArgType::StringList:
    case ArgType::PathList:
      if (!v.is_array()) return "invalid type: " + describe_json_value(v) + ", expected a sequence";
      // An empty list fits. The message describes the first wrong item, not the list.
      for (const auto& item : v)
        if (!item.is_string()) return "invalid type: " + describe_json_value(item) + ", expected a string";
      return "";
    case ArgType::Record:
      return "";  // the row's own check follows
  }
  return "invalid type";
}

std::string invalid_args(const std::string& key, const std::string& command, const std::string& detail) {
  return "invalid args `" + key + "` for command `" + command + "`: " + detail;
}

// Each path argument checked and replaced by its native form; the first refusal as the page's text.
std::optional<std::string> native_paths(const CommandRow& row, Json& args) {
  // get_ref throws unless the value is a string; type_problem has checked that by now for single
  // paths and for list items.
  auto convert = [](Json& value) -> std::optional<std::string> {
    auto native = path_argument(value.get_ref<const std::string&>());
    if (!native) return native.error();
    value = std::move(*native);
    return std::nullopt;
  };
  for (const auto& spec : row.args) {
    if (spec.type != ArgType::Path && spec.type != ArgType::PathList) continue;
    // at() throws on a missing key, but decode_arguments has already refused a call that lacks a
    // path argument, since neither path type counts as optional there.
    Json& value = args.at(spec.key);
    if (spec.type == ArgType::Path) {
      if (auto refused = convert(value)) return refused;
      continue;
    }
    for (auto& item : value)
      if (auto refused = convert(item)) return refused;
  }
  return std::nullopt;
}

constexpr const char* kInternalErrorText = "Interne fout";
constexpr const char* kOutOfMemoryText = "Onvoldoende geheugen voor deze opdracht";

}  // namespace

std::string not_found_text(const std::string& command) { return "Command " + command + " not found"; }

// Arguments are checked in the row's order and the first problem ends the work. Paths are
// converted only after the loop, so a Record's own check still sees the path text the page sent.
std::optional<std::string> decode_arguments(const CommandRow& row, RequestBody& body) {
  for (const auto& spec : row.args) {
    // A bytes body has no keys, so a row with even one argument, optional or not, refuses it. A
    // row without arguments lets it through.
    if (body.is_bytes)
      return invalid_args(spec.key, row.name,
                          "command " + row.name + " expected a value for key " + spec.key +
                              " but the IPC call used a bytes payload");
    // A JSON body that is not an object counts as having no keys: a required one is reported
    // missing, an optional one is skipped.
    auto it = body.json.is_object() ? body.json.find(spec.key) : body.json.end();
    const bool optional = spec.type == ArgType::OptString || spec.type == ArgType::OptBool;
    // A required key that is present but null is not reported missing; it goes on to the type
    // check, whose message names the type that was expected.
    if (it == body.json.end() || (it->is_null() && !optional)) {
      if (optional) continue;
      if (it == body.json.end())
        return invalid_args(spec.key, row.name, "command " + row.name + " missing required key " + spec.key);
    }
    if (auto problem = type_problem(spec.type, *it); !problem.empty())
      return invalid_args(spec.key, row.name, problem);
    if (spec.type == ArgType::Record && spec.check)
      if (auto problem = spec.check(*it, body)) return invalid_args(spec.key, row.name, *problem);
  }
  if (body.is_bytes) return std::nullopt;
  return native_paths(row, body.json);
}

std::optional<std::string> access_refusal(const std::string& command, const std::string& window) {
  if (command.starts_with("plugin:")) return acl_refusal(window, command);
  // Only pages of our own windows may call.
  if (!is_app_window_label(window)) return "Geen toegang voor dit venster";
  return std::nullopt;
}

// Queued jobs keep pointers into rows_. The pools are declared after it and so are destroyed
// before it; keep that order of members.
Dispatcher::Dispatcher(std::vector<CommandRow> rows, CommandContext base,
                       std::function<void()> empty_search_cache, std::size_t task_threads,
                       std::size_t blocking_threads)
    : rows_(std::move(rows)),
      base_(base),
      empty_search_cache_(empty_search_cache ? std::move(empty_search_cache) : explorer::clear_search_cache),
      tasks_(task_threads, "od-task"),
      blocking_(blocking_threads, "od-blocking") {}

// The first row with the name wins. The pointer stays good after the call because rows_ is not
// changed once the dispatcher is built.
const CommandRow* Dispatcher::find(const std::string& name) const {
  for (const auto& r : rows_)
    if (r.name == name) return &r;
  return nullptr;
}

std::uint64_t Dispatcher::body_limit(const std::string& command) const {
  const CommandRow* row = find(command);
  return row ? row->traits.max_body : kJsonBodyLimit;
}

// Access is checked before the lookup, so a window that may not call gets the refusal for an
// unknown name too. When this returns false, respond has not been called, and the caller needs its
// own copy to answer with.
bool Dispatcher::invoke_handler(Request request, Responder respond) {
  if (auto refusal = access_refusal(request.command, request.window)) {
    respond(Answer::error(*refusal));
    return true;
  }
  const CommandRow* row = find(request.command);
  if (!row) {
    // A permitted service operation that this program does not offer.
    if (!request.command.starts_with("plugin:")) return false;
    respond(Answer::error("Niet ondersteund: " + request.command));
    return true;
  }

  // Exactly one answer, whatever happens inside the command or on the way out: an answer the transport
  // cannot send (it throws while serialising) is replaced by the error text.
  auto once = std::make_shared<std::atomic<bool>>(false);
  // Copies of this wrapper share the flag, which is set before the transport is tried. The
  // fallback below must therefore call respond directly: going through the wrapper again would
  // return at the flag and send nothing.
  Responder answer = [once, respond = std::move(respond)](Answer a) {
    if (once->exchange(true)) return;
    try {
      respond(std::move(a));
      return;
    } catch (...) {}
    try {
      respond(Answer::error(kInternalErrorText));
    } catch (...) {}
  };
  // The closure holds its own copies of the context and the cache function, so a job on a pool
  // does not reach back into the dispatcher except through the row.
  auto run = [row, base = base_, answer, empty_cache = empty_search_cache_](Request req) {
    // Building the error text can itself fail; the plain text is the last resort.
    auto answer_failure = [&answer](const char* detail) {
      try {
        answer(Answer::error(detail ? std::string(kInternalErrorText) + ": " + detail : kInternalErrorText));
      } catch (...) {
        answer(Answer::error(kInternalErrorText));
      }
    };
    try {
      CommandContext ctx = base;
      ctx.window = req.window;
      // Decoding comes before the cache is emptied, so a call with bad arguments leaves the search
      // cache as it was.
      if (auto err = decode_arguments(*row, req.body)) return answer(Answer::error(*err));
      if (row->traits.changes_files) empty_cache();
      answer(row->run(ctx, Args(req.body)));
    } catch (const std::bad_alloc&) {
      // bad_alloc derives from std::exception, so its handler has to stand first to give the
      // memory text. Making that answer may run out of memory as well, hence the inner try.
      try {
        answer(Answer::error(kOutOfMemoryText));
      } catch (...) {
        answer_failure(nullptr);
      }
    } catch (const std::exception& e) {
      answer_failure(e.what());
    } catch (...) {
      answer_failure(nullptr);
    }
  };

  switch (row->kind) {
    case Kind::Inline:
      run(std::move(request));
      break;
    case Kind::Task:
      // The job is mutable so that it can move its request, with a possibly large body, into the
      // closure instead of copying it.
      tasks_.post([run, req = std::move(request)]() mutable { run(std::move(req)); });
      break;
    case Kind::Blocking:
      blocking_.post([run, req = std::move(request)]() mutable { run(std::move(req)); });
      break;
  }
  return true;
}

}  // namespace od::shell
