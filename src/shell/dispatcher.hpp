// The command dispatcher, the only way from a page to the back end: checks that the calling window may make
// the call, picks the command by its exact name, checks every argument against the row before any work,
// empties the search cache for commands that change files, runs the command on the calling thread, the task
// pool or the blocking pool, and answers once.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/command.hpp"
#include "common/thread_pool.hpp"

namespace od::shell {

enum class Kind {
  // Answered before invoke_handler returns, on the window (main) thread, where both transports deliver every
  // request. Only for short work: the windows wait meanwhile.
  Inline,
  Task,      // light work on the task pool
  Blocking,  // slow work on the blocking pool
};

using Handler = std::function<Answer(const CommandContext&, const Args&)>;

// What the dispatcher does around a command besides decoding its arguments.
struct RowTraits {
  bool raw_body = false;  // the body is the payload (bytes); the handler reads headers itself
  // The command changes files: the search cache is emptied after decoding and before the work, so the next
  // search reads the disk again, whatever the outcome.
  bool changes_files = false;
  std::uint64_t max_body = kJsonBodyLimit;  // a longer request body is refused before it is read
};

struct CommandRow {
  std::string name;
  Kind kind;
  std::vector<ArgSpec> args;
  Handler run;
  RowTraits traits = {};
};

struct Request {
  std::string command;
  std::string window;
  RequestBody body;
};

using Responder = std::function<void(Answer)>;

std::string not_found_text(const std::string& command);

// Why the window may not make this call, or nullopt. Names beginning with "plugin:" are the shell's services
// and follow the window permissions of the configuration; the program's own commands may be called by every
// window of the application.
std::optional<std::string> access_refusal(const std::string& command, const std::string& window);

// The first argument that does not fit its row, as the page's error text; nullopt when all fit. Path
// arguments are then replaced in the body by the native paths they name.
std::optional<std::string> decode_arguments(const CommandRow& row, RequestBody& body);

class Dispatcher {
 public:
  // `empty_search_cache` runs before every command whose row changes files.
  Dispatcher(std::vector<CommandRow> rows, CommandContext base, std::function<void()> empty_search_cache = {},
             std::size_t task_threads = 4, std::size_t blocking_threads = 16);

  // False when an own command's name is not in the table; the caller then answers not_found_text.
  // Otherwise `respond` is called exactly once, from any thread (a refused window is answered here too).
  bool invoke_handler(Request request, Responder respond);

  const std::vector<CommandRow>& rows() const { return rows_; }

  // The largest body `command` accepts; a name outside the table gets the JSON limit.
  std::uint64_t body_limit(const std::string& command) const;

 private:
  const CommandRow* find(const std::string& name) const;

  std::vector<CommandRow> rows_;
  CommandContext base_;
  std::function<void()> empty_search_cache_;
  ThreadPool tasks_;
  ThreadPool blocking_;
};

}  // namespace od::shell
