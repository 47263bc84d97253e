// A small HTTP/1.1 server on 127.0.0.1 for the loopback transport. One thread waits for request heads on
// all connections (no thread per connection, so idle or slow clients cost a socket and not a slot); a head
// is checked by the admission before any byte of its body is read; admitted requests are answered by a
// bounded set of worker threads, with keep-alive, Content-Length bodies, file slices streamed with pread,
// and server-sent event streams.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webview/file_route.hpp"
#include "webview/http_request.hpp"

namespace od::webview {

// A stream writes chunks with `write` until it returns false (the peer went away) or the stream ends.
using StreamWriter = std::function<void(const std::function<bool(const std::string&)>& write)>;

struct HttpReply {
  RouteResponse response;
  StreamWriter stream;  // for event streams: sent without a length, connection closed at the end
};

// What the admission decides from a request head, before the body is read.
struct Admission {
  std::optional<RouteResponse> refusal;  // answered at once; the body is never read
  std::uint64_t body_limit = 0;          // a longer body is refused with 413
};

using HttpAdmit = std::function<Admission(HttpRequest& head)>;
using HttpHandler = std::function<HttpReply(HttpRequest& request)>;

struct HttpLimits {
  std::size_t max_head = 64 * 1024;                // request line and headers, the blank line included
  std::size_t max_waiting = 1024;                  // connections waiting for a request head
  std::size_t max_workers = 64;                    // requests answered at once (event streams included)
  std::size_t max_streams = 32;                    // open event streams
  std::uint64_t max_body_total = 1ull << 30;       // request bodies held at once, all connections
  std::chrono::milliseconds head_timeout{10'000};  // from a new connection or a request's first byte
  std::chrono::milliseconds idle_timeout{30'000};  // a kept-alive connection waiting for a request
  std::chrono::milliseconds io_timeout{30'000};    // a body or an answer that stops moving
  std::chrono::milliseconds linger{1'000};         // reading what a refused client still sends
};

class HttpServer {
 public:
  explicit HttpServer(HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (0 = any port free there and on ::1) and holds the same port on ::1. False with
  // errno-based text on failure.
  bool bind(std::uint16_t port, std::string& error);
  std::uint16_t port() const { return port_; }
  // Serves on background threads until stop().
  void start(HttpAdmit admit, HttpHandler handler);
  // Closes every connection and waits for the workers; an answer in progress ends with its socket.
  void stop();

  struct State;

 private:
  int listen_fd_ = -1;
  int hold_fd_ = -1;  // [::1] at our port, bound and never listening
  std::uint16_t port_ = 0;
  std::shared_ptr<State> state_;
};

const char* status_text(int status);

}  // namespace od::webview
