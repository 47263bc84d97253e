#include "shell/dispatcher.hpp"

#include <atomic>
#include <exception>
#include <memory>

#include "common/json_describe.hpp"
#include "explorer/search_cache.hpp"
#include "shell/config.hpp"

namespace od::shell {
namespace {

// Empty when the value fits, else the decoder's message.
std::string type_problem(ArgType type, const Json& v) {
  switch (type) {
    case ArgType::String:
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
      if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 0xFFFFFFFFull
                                 : v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 0xFFFFFFFFll)
        return "invalid value: " + describe_json_value(v) + ", expected u32";
      return "";
    case ArgType::Object:
      return v.is_object() ? "" : "invalid type: " + describe_json_value(v) + ", expected a map";
    case ArgType::StringList:
      if (!v.is_array()) return "invalid type: " + describe_json_value(v) + ", expected a sequence";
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

}  // namespace

std::string not_found_text(const std::string& command) { return "Command " + command + " not found"; }

std::optional<std::string> decode_error(const CommandRow& row, const RequestBody& body) {
  for (const auto& spec : row.args) {
    if (body.is_bytes)
      return invalid_args(spec.key, row.name,
                          "command " + row.name + " expected a value for key " + spec.key +
                              " but the IPC call used a bytes payload");
    auto it = body.json.is_object() ? body.json.find(spec.key) : body.json.end();
    const bool optional = spec.type == ArgType::OptString || spec.type == ArgType::OptBool;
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
  return std::nullopt;
}

std::optional<std::string> access_refusal(const std::string& command, const std::string& window) {
  if (command.starts_with("plugin:")) return acl_refusal(window, command);
  // Only pages of our own windows may call.
  if (!is_app_window_label(window)) return "Geen toegang voor dit venster";
  return std::nullopt;
}

Dispatcher::Dispatcher(std::vector<CommandRow> rows, CommandContext base,
                       std::function<void()> empty_search_cache, std::size_t task_threads,
                       std::size_t blocking_threads)
    : rows_(std::move(rows)),
      base_(base),
      empty_search_cache_(empty_search_cache ? std::move(empty_search_cache) : explorer::clear_search_cache),
      tasks_(task_threads, "od-task"),
      blocking_(blocking_threads, "od-blocking") {}

const CommandRow* Dispatcher::find(const std::string& name) const {
  for (const auto& r : rows_)
    if (r.name == name) return &r;
  return nullptr;
}

std::uint64_t Dispatcher::body_limit(const std::string& command) const {
  const CommandRow* row = find(command);
  return row ? row->traits.max_body : kJsonBodyLimit;
}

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

  // Exactly one answer, whatever happens inside the command.
  auto once = std::make_shared<std::atomic<bool>>(false);
  Responder answer = [once, respond = std::move(respond)](Answer a) {
    if (!once->exchange(true)) respond(std::move(a));
  };
  auto run = [row, base = base_, answer, empty_cache = empty_search_cache_](Request req) {
    CommandContext ctx = base;
    ctx.window = req.window;
    try {
      if (auto err = decode_error(*row, req.body)) return answer(Answer::error(*err));
      if (row->traits.changes_files) empty_cache();
      answer(row->run(ctx, Args(req.body)));
    } catch (const std::exception& e) {
      answer(Answer::error(std::string("Interne fout: ") + e.what()));
    } catch (...) {
      answer(Answer::error("Interne fout"));
    }
  };

  switch (row->kind) {
    case Kind::Inline:
      run(std::move(request));
      break;
    case Kind::Task:
      tasks_.post([run, req = std::move(request)]() mutable { run(std::move(req)); });
      break;
    case Kind::Blocking:
      blocking_.post([run, req = std::move(request)]() mutable { run(std::move(req)); });
      break;
  }
  return true;
}

}  // namespace od::shell
