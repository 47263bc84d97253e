// One request router for both transports: embedded assets, /ipc/<command> and /file/<path>.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "webview/assets.hpp"
#include "webview/file_route.hpp"
#include "webview/host.hpp"

namespace od::webview {

struct RouteRequest {
  std::string method;
  std::string path;                            // raw, without the query
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string window;  // label of the calling window, known to the transport
};

// The security policy of our pages; connect-src stays on our own origin (rates and updates are fetched
// natively).
extern const char* const kContentSecurityPolicy;

class Router {
 public:
  Router(const AssetStore& assets, IpcCall ipc, std::string transport, std::string path_style = "posix");

  // `done` is called once: at once for assets and files, later for commands.
  void handle(const RouteRequest& request, std::function<void(RouteResponse)> done) const;

  static RouteResponse answer_response(const Answer& answer);

 private:
  RouteResponse asset(const RouteRequest& request) const;
  const AssetStore& assets_;
  IpcCall ipc_;
  std::string transport_;
  std::string path_style_;
};

}  // namespace od::webview
