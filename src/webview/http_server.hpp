// A small HTTP/1.1 server on 127.0.0.1 for the loopback transport: one thread per connection (bounded),
// keep-alive, Content-Length bodies, file slices streamed with pread, and server-sent event streams.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "webview/file_route.hpp"

namespace od::webview {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::string query;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// A stream writes chunks with `write` until it returns false (the peer went away) or the stream ends.
using StreamWriter = std::function<void(const std::function<bool(const std::string&)>& write)>;

struct HttpReply {
  RouteResponse response;
  StreamWriter stream;  // for event streams: sent without a length, connection closed at the end
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

class HttpServer {
 public:
  ~HttpServer();
  // Binds 127.0.0.1:port (0 = any free port). False with errno-based text on failure.
  bool bind(std::uint16_t port, std::string& error);
  std::uint16_t port() const { return port_; }
  // Accepts connections on a background thread.
  void start(HttpHandler handler);

 private:
  void serve_connection(int fd);
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  HttpHandler handler_;
  std::shared_ptr<std::atomic<int>> live_ = std::make_shared<std::atomic<int>>(0);
};

const char* status_text(int status);

}  // namespace od::webview
