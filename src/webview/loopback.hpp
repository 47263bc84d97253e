// The loopback transport: the same pages served over HTTP on 127.0.0.1 for scripts, tests and machines
// without a display. The pages live under a host name of their own below "localhost" (a random name that only
// our launch address tells; browsers resolve every such name to this machine), so the browser sends our
// session cookie to no other program: a cookie is sent to every port of its host, and a server on another
// port is never asked for under our name. Every request carries the per-launch session cookie (set by a
// one-time launch address) and comes from our exact origin: that Host and port, a matching Origin where the
// request carries one (always for state-changing requests), and fetch metadata, where the browser sends it,
// of our own origin. A request is decided from its head, before any of its body is read.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "webview/host.hpp"
#include "webview/http_server.hpp"
#include "webview/router.hpp"

typedef struct _GMainLoop GMainLoop;

namespace od::webview {

// 32 random bytes as hex.
std::string random_token();

// A fresh host name for the pages: 16 random bytes as hex below "localhost".
std::string random_host_name();

// True for a name random_host_name could have made.
bool is_page_host_name(std::string_view name);

class LoopbackHost final : public Host {
 public:
  struct Options {
    std::uint16_t port = 0;
    // The pages' host name (random_host_name); none: a fresh one for this launch.
    std::string host_name;
    bool port_fixed = false;  // the default port: fall back to a free one when taken
    const AssetStore* assets = nullptr;
    IpcCall ipc;
    std::string path_style = "posix";
    BodyLimit body_limit;  // per command; none: every command takes a JSON body of kJsonBodyLimit
    HttpLimits limits;
    // Receives the main window's launch address; without it the address is printed on standard output.
    std::function<void(const std::string& address)> announce;
  };
  explicit LoopbackHost(Options options);
  ~LoopbackHost() override;

  void post(std::function<void()> fn) override;
  Result<void> open_window(const WindowSpec& spec) override;
  std::vector<WindowState> windows() override;
  bool has_window(const std::string& label) override;
  bool set_title(const std::string& label, const std::string& title) override;
  int run(std::function<void()> ready) override;
  void quit(int code) override;
  std::string transport() const override { return "loopback"; }
  void emit(std::string_view event, const Json& payload) override;

  // The decision for one request head, before its body is read.
  Admission admit(HttpRequest& head) const;

 private:
  struct Subscriber {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> events;
  };
  struct Window {
    std::string session;
    std::string url;
    std::string title;
    bool launched = false;  // its launch address has been opened
  };
  HttpReply handle(HttpRequest& req);
  HttpReply launch(const HttpRequest& req);
  HttpReply events();
  std::string launch_address(const std::string& label);
  // The Host header of our pages: our name and port.
  std::string our_host() const;
  // The calling window's label, or nullopt when the request is not from our session and origin.
  std::optional<std::string> caller(const HttpRequest& req) const;

  Options options_;
  Router router_;
  HttpServer server_;
  GMainLoop* loop_ = nullptr;
  int exit_code_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Window> windows_;        // by label
  std::map<std::string, std::string> sessions_;  // session token -> label
  std::map<std::string, std::string> launches_;  // one-time launch token -> label
  std::set<std::shared_ptr<Subscriber>> subscribers_;
  std::atomic<bool> closing_{false};
};

}  // namespace od::webview
