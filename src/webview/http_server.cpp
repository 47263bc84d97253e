#include "webview/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace od::webview {
namespace {

constexpr int kMaxConnections = 64;
constexpr std::size_t kMaxHeader = 64 * 1024;
constexpr std::size_t kMaxBody = 512u * 1024 * 1024;  // write_new_file carries whole documents

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t");
  auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

const char* status_text(int s) {
  switch (s) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 303:
      return "See Other";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 416:
      return "Range Not Satisfiable";
    case 422:
      return "Unprocessable Content";
    case 503:
      return "Service Unavailable";
    default:
      return s < 400 ? "OK" : "Error";
  }
}

HttpServer::~HttpServer() {
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool HttpServer::bind(std::uint16_t port, std::string& error) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 128) != 0) {
    error = std::strerror(errno);
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

void HttpServer::start(HttpHandler handler) {
  handler_ = std::move(handler);
  std::thread([this] {
    for (;;) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE) continue;
        return;
      }
      if (live_->load() >= kMaxConnections) {
        const char busy[] =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(fd, busy, sizeof busy - 1);
        ::close(fd);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ++*live_;
      std::thread([this, fd, live = live_] {
        serve_connection(fd);
        ::close(fd);
        --*live;
      }).detach();
    }
  }).detach();
}

void HttpServer::serve_connection(int fd) {
  std::string buf;
  char chunk[16384];
  for (;;) {
    // Read the header block.
    std::size_t end;
    while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
      if (buf.size() > kMaxHeader) return;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buf.append(chunk, static_cast<std::size_t>(n));
    }
    HttpRequest req;
    std::string head = buf.substr(0, end);
    buf.erase(0, end + 4);
    auto line_end = head.find("\r\n");
    std::string request_line = head.substr(0, line_end);
    auto sp1 = request_line.find(' '), sp2 = request_line.rfind(' ');
    if (sp1 == std::string::npos || sp2 == sp1) return;
    req.method = request_line.substr(0, sp1);
    req.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
    const bool http10 = request_line.substr(sp2 + 1) == "HTTP/1.0";
    auto q = req.target.find('?');
    req.path = req.target.substr(0, q);
    if (q != std::string::npos) req.query = req.target.substr(q + 1);
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      auto e = head.find("\r\n", pos);
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(pos, e - pos);
      pos = e + 2;
      auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = lower(line.substr(0, colon));
      std::string value = trim(line.substr(colon + 1));
      if (req.headers.count(name) && name == "cookie") req.headers[name] += "; " + value;
      else req.headers[name] = value;
    }
    if (req.headers.count("transfer-encoding")) {  // our pages never send chunked bodies
      const char no[] = "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      send_all(fd, no, sizeof no - 1);
      return;
    }
    std::size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end()) {
      try {
        length = std::stoull(it->second);
      } catch (...) {
        return;
      }
      if (length > kMaxBody) {
        const char big[] = "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send_all(fd, big, sizeof big - 1);
        return;
      }
    }
    while (buf.size() < length) {
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buf.append(chunk, static_cast<std::size_t>(n));
    }
    req.body = buf.substr(0, length);
    buf.erase(0, length);
    const bool keep_alive = !http10 && lower(req.headers["connection"]) != "close";

    HttpReply reply = handler_(req);
    RouteResponse& r = reply.response;
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + status_text(r.status) + "\r\n";
    for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
    if (reply.stream) {
      out += "Connection: close\r\n\r\n";
      if (!send_all(fd, out.data(), out.size())) return;
      reply.stream([fd](const std::string& data) { return send_all(fd, data.data(), data.size()); });
      return;
    }
    const std::uint64_t body_size = r.file ? r.file->length : r.body.size();
    out += "Content-Length: " + std::to_string(body_size) + "\r\n";
    out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (!send_all(fd, out.data(), out.size())) return;
    if (req.method != "HEAD") {
      if (r.file) {
        std::uint64_t off = r.file->offset, left = r.file->length;
        std::string block(256 * 1024, '\0');
        while (left > 0) {
          ssize_t n = ::pread(r.file->fd, block.data(), std::min<std::uint64_t>(block.size(), left),
                              static_cast<off_t>(off));
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return;  // the file shrank: close so the peer sees a short body
          if (!send_all(fd, block.data(), static_cast<std::size_t>(n))) return;
          off += static_cast<std::uint64_t>(n);
          left -= static_cast<std::uint64_t>(n);
        }
      } else if (!send_all(fd, r.body.data(), r.body.size())) {
        return;
      }
    }
    if (!keep_alive) return;
  }
}

}  // namespace od::webview
