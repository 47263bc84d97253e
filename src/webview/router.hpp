// One request router for both transports: embedded assets, /ipc/<command> and /file/<path>.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "common/memory_budget.hpp"
#include "webview/assets.hpp"
#include "webview/file_route.hpp"
#include "webview/host.hpp"

namespace od::webview {

struct RouteRequest {
  std::string method;
  std::string path;                            // raw, without the query
  std::map<std::string, std::string> headers;  // lower-case names
  Bytes body;
  std::string window;  // label of the calling window, known to the transport
};

// The largest body a command accepts, by command name; the transports read no more than this.
using BodyLimit = std::function<std::uint64_t(const std::string& command)>;

// The security policy of our pages; connect-src stays on our own origin (rates and updates are fetched
// natively).
extern const char* const kContentSecurityPolicy;

class Router {
 public:
  // Without `body_limit` every command takes a JSON body of at most kJsonBodyLimit. With `answers`, a large
  // answer waits for its share of that budget on the thread that made it and keeps it until it is sent.
  Router(const AssetStore& assets, IpcCall ipc, std::string transport, std::string path_style = "posix",
         BodyLimit body_limit = nullptr, MemoryBudget* answers = nullptr);

  // `done` is called once: at once for assets and files, later for commands.
  void handle(RouteRequest request, std::function<void(RouteResponse)> done) const;

  // The largest body a request for `path` may carry: the command's limit for /ipc/, else none.
  std::uint64_t body_limit(std::string_view path) const;

  static RouteResponse answer_response(const Answer& answer);

 private:
  RouteResponse asset(const RouteRequest& request) const;
  const AssetStore& assets_;
  IpcCall ipc_;
  std::string transport_;
  std::string path_style_;
  BodyLimit body_limit_;
  MemoryBudget* answers_;
};

}  // namespace od::webview
