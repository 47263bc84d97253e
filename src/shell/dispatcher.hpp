// The command dispatcher: picks a command by its exact name, checks every argument against the row before
// any work, runs the command on the window thread, the task pool or the blocking pool, and answers once.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command.hpp"
#include "common/thread_pool.hpp"

namespace od::shell {

enum class Kind {
  Inline,    // answered by the dispatcher on the window thread
  Sync,      // a wrapper on the window thread
  Task,      // light work on the task pool
  Blocking,  // slow work on the blocking pool
};

using Handler = std::function<Answer(const CommandContext&, const Args&)>;

struct CommandRow {
  std::string name;
  Kind kind;
  std::vector<ArgSpec> args;
  Handler run;
  bool raw_body = false;  // the body is the payload (bytes); the handler reads headers itself
};

struct Request {
  std::string command;
  std::string window;
  RequestBody body;
};

using Responder = std::function<void(Answer)>;

std::string not_found_text(const std::string& command);

// The first argument that does not fit its row, as the page's error text; nullopt when all fit.
std::optional<std::string> decode_error(const CommandRow& row, const RequestBody& body);

class Dispatcher {
 public:
  Dispatcher(std::vector<CommandRow> rows, CommandContext base, std::size_t task_threads = 4,
             std::size_t blocking_threads = 16);

  // Called on the window thread. False when the name is not in the table; the caller then answers
  // not_found_text. Otherwise `respond` is called exactly once, from any thread.
  bool invoke_handler(Request request, Responder respond);

  const std::vector<CommandRow>& rows() const { return rows_; }

 private:
  std::vector<CommandRow> rows_;
  CommandContext base_;
  ThreadPool tasks_;
  ThreadPool blocking_;
};

}  // namespace od::shell
