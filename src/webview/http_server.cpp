#include "webview/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "common/json.hpp"

namespace od::webview {

using Clock = std::chrono::steady_clock;

namespace {

struct Connection {
  int fd = -1;
  std::string in;           // received and not yet used: a request head, or what followed the last body
  std::size_t scanned = 0;  // bytes of `in` already searched for the end of the head
  Clock::time_point deadline;
  bool started = false;    // the head's first byte has arrived
  bool lingering = false;  // refused: what the client still sends is read and dropped until it stops
  std::uint64_t dropped = 0;
  std::uint64_t drop_limit = 0;        // then the connection is closed, whether or not the client stops
  std::chrono::milliseconds linger{};  // how long a refused client may stop sending before it is dropped
  explicit Connection(int f) : fd(f) {}
  ~Connection() {
    if (fd >= 0) ::close(fd);
  }
};

struct Job {
  std::unique_ptr<Connection> conn;
  HttpRequest request;
  std::uint64_t length = 0;
};

// Waits until the socket is ready for `events`; false on a time-out or an error.
bool wait_ready(int fd, short events, std::chrono::milliseconds timeout) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (n < 0 && errno == EINTR) continue;
    return n > 0 && (p.revents & (events | POLLHUP | POLLERR));
  }
}

// Sends everything, waiting at most `timeout` whenever the peer stops reading.
bool send_all(int fd, const char* data, std::size_t size, std::chrono::milliseconds timeout) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready(fd, POLLOUT, timeout)) return false;
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Receives some bytes, waiting at most `timeout` for them; 0 at the end, a time-out or an error.
std::size_t recv_some(int fd, char* data, std::size_t size, std::chrono::milliseconds timeout) {
  for (;;) {
    ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_ready(fd, POLLIN, timeout)) return 0;
      continue;
    }
    return 0;
  }
}

std::string response_head(const RouteResponse& r, std::uint64_t length, bool keep_alive) {
  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + status_text(r.status) + "\r\n";
  for (const auto& [k, v] : r.headers) out += k + ": " + v + "\r\n";
  out += "Content-Length: " + std::to_string(length) + "\r\n";
  out += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return out;
}

// The transport's own refusals; commands answer errors as a JSON string, which the page shows.
RouteResponse error_response(int status, const std::string& text, const std::string& path) {
  RouteResponse r;
  r.status = status;
  r.set("Cache-Control", "no-store");
  if (path.starts_with("/ipc/")) {
    r.set("Content-Type", "application/json");
    r.body = Json(text).dump();
  } else {
    r.set("Content-Type", "text/plain; charset=utf-8");
    r.body = text;
  }
  return r;
}

// What a refused client may still send before its connection is closed: closing while it sends resets the
// connection, and the reset throws away the answer before the client has read it.
constexpr std::uint64_t kDrainRefused = 1u << 20;

std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }

}  // namespace

struct HttpServer::State {
  HttpLimits limits;
  HttpAdmit admit;
  HttpHandler handler;
  int listen_fd = -1;
  int epoll_fd = -1;
  int wake_fd = -1;

  std::mutex mutex;
  std::condition_variable work;
  std::deque<Job> jobs;
  std::deque<std::unique_ptr<Connection>> returned;  // kept alive by a worker, back to the waiting room
  std::set<int> busy_fds;
  std::vector<std::thread> workers;
  std::size_t idle_workers = 0;
  std::size_t streams = 0;
  bool stopping = false;
  std::atomic<std::uint64_t> body_bytes{0};

  // Loop thread only.
  std::thread loop;
  std::map<int, std::unique_ptr<Connection>> waiting;
  Clock::time_point accept_paused_until{};
  bool listening = false;

  void run_loop();
  void accept_new();
  bool send_pieces(Connection& conn, RouteResponse& r, bool keep_alive);
  void add_waiting(std::unique_ptr<Connection> conn);
  bool watch(int fd);
  void on_readable(Connection& conn);
  void take_head(Connection& conn, std::size_t head_end);
  // `drain`: how much of what the client still sends is read and dropped before the connection closes;
  // `own_body`: our own page's body, read to its end while it moves, as an accepted body would be.
  void refuse(Connection& conn, const RouteResponse& r, std::uint64_t drain = kDrainRefused,
              bool own_body = false);
  void drop(int fd);
  bool evict_one();
  int next_timeout();
  void expire();

  bool reserve(std::uint64_t n);
  void release(std::uint64_t n) { body_bytes -= n; }
  bool submit(Job& job);
  void worker_main();
  void serve(Job job);
  bool read_body(Connection& conn, HttpRequest& req, std::uint64_t length);
  bool send_reply(Connection& conn, HttpRequest& req, HttpReply& reply, bool keep_alive);
  void give_back(std::unique_ptr<Connection> conn);
};

// ---- the loop thread: accepting and reading heads ------------------------------------------------------

void HttpServer::State::run_loop() {
  epoll_event events[64];
  for (;;) {
    if (!listening && Clock::now() >= accept_paused_until) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = listen_fd;
      listening = ::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, listen_fd, &ev) == 0;
    }
    int n = ::epoll_wait(epoll_fd, events, 64, next_timeout());
    if (n < 0 && errno != EINTR) return;
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == listen_fd) {
        accept_new();
      } else if (fd == wake_fd) {
        std::uint64_t v;
        (void)!::read(wake_fd, &v, sizeof v);
        std::deque<std::unique_ptr<Connection>> back;
        {
          std::lock_guard lock(mutex);
          if (stopping) {
            waiting.clear();
            return;
          }
          back.swap(returned);
        }
        for (auto& c : back) {
          const int cfd = c->fd;
          try {
            add_waiting(std::move(c));
          } catch (...) {
            drop(cfd);
          }
        }
      } else if (auto it = waiting.find(fd); it != waiting.end()) {
        try {
          on_readable(*it->second);
        } catch (...) {  // an allocation failure costs this connection, never the program
          drop(fd);
        }
      }
    }
    expire();
  }
}

void HttpServer::State::accept_new() {
  for (int i = 0; i < 64; ++i) {
    int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && evict_one()) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // Out of descriptors with nobody to evict: stop listening a moment instead of spinning.
        ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, listen_fd, nullptr);
        listening = false;
        accept_paused_until = Clock::now() + std::chrono::milliseconds(100);
      }
      return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Waiting connections cost a socket, not a slot; past the limit the one closest to its time-out goes.
    if (waiting.size() >= limits.max_waiting) evict_one();
    auto conn = std::make_unique<Connection>(fd);
    add_waiting(std::move(conn));
  }
}

void HttpServer::State::add_waiting(std::unique_ptr<Connection> conn) {
  const int fd = conn->fd;
  conn->started = !conn->in.empty();
  conn->scanned = 0;
  conn->deadline = Clock::now() + (conn->started ? limits.head_timeout : limits.idle_timeout);
  if (!watch(fd)) return;  // closed with `conn`
  Connection& c = *conn;
  waiting[fd] = std::move(conn);
  // A kept-alive connection may already hold the next request.
  if (!c.in.empty()) on_readable(c);
}

bool HttpServer::State::watch(int fd) {
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP;
  ev.data.fd = fd;
  return ::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &ev) == 0;
}

bool HttpServer::State::evict_one() {
  auto oldest = waiting.end();
  for (auto it = waiting.begin(); it != waiting.end(); ++it)
    if (oldest == waiting.end() || it->second->deadline < oldest->second->deadline) oldest = it;
  if (oldest == waiting.end()) return false;
  drop(oldest->first);
  return true;
}

void HttpServer::State::drop(int fd) {
  ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
  waiting.erase(fd);
}

int HttpServer::State::next_timeout() {
  auto now = Clock::now();
  auto next = now + std::chrono::seconds(1);
  for (const auto& [fd, c] : waiting) next = std::min(next, c->deadline);
  if (!listening) next = std::min(next, accept_paused_until);
  if (next <= now) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
}

void HttpServer::State::expire() {
  auto now = Clock::now();
  std::vector<int> late;
  for (const auto& [fd, c] : waiting)
    if (c->deadline <= now) late.push_back(fd);
  for (int fd : late) drop(fd);
}

void HttpServer::State::on_readable(Connection& conn) {
  char chunk[16384];
  if (conn.lingering) {
    ssize_t n = ::recv(conn.fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    conn.dropped += n > 0 ? static_cast<std::uint64_t>(n) : 0;
    if (n <= 0 || conn.dropped >= conn.drop_limit) return drop(conn.fd);
    conn.deadline = Clock::now() + conn.linger;  // it is still sending: give it the time to finish
    return;
  }
  const std::size_t before = conn.in.size();
  // Never more than the head limit is held for a connection that has not sent a whole head.
  if (before < limits.max_head) {
    const std::size_t want = std::min(sizeof chunk, limits.max_head - before);
    ssize_t n = ::recv(conn.fd, chunk, want, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (before == 0) return;
    } else if (n <= 0) {
      return drop(conn.fd);
    } else {
      conn.in.append(chunk, static_cast<std::size_t>(n));
    }
  }
  if (!conn.started && !conn.in.empty()) {
    conn.started = true;
    conn.deadline = Clock::now() + limits.head_timeout;
  }
  const std::size_t end = conn.in.find("\r\n\r\n", conn.scanned > 3 ? conn.scanned - 3 : 0);
  conn.scanned = conn.in.size();
  if (end != std::string::npos && end + 4 <= limits.max_head) return take_head(conn, end);
  if (end != std::string::npos || conn.in.size() >= limits.max_head)
    refuse(conn, error_response(431, "De kopregels van het verzoek zijn te lang", "/"));
}

void HttpServer::State::take_head(Connection& conn, std::size_t head_end) {
  HttpRequest req;
  const int status = parse_request_head(std::string_view(conn.in).substr(0, head_end), req);
  conn.in.erase(0, head_end + 4);
  conn.scanned = 0;
  if (status != 0) return refuse(conn, error_response(status, "Ongeldig verzoek", req.path));
  // Our pages never send chunked bodies; a length is required so the limits apply before reading.
  if (req.headers.count("transfer-encoding"))
    return refuse(conn, error_response(411, "Ongeldig verzoek: de lengte ontbreekt", req.path));
  std::uint64_t length = 0;
  if (auto it = req.headers.find("content-length"); it != req.headers.end()) {
    auto parsed = parse_content_length(it->second);
    if (!parsed) return refuse(conn, error_response(400, "Ongeldige lengte van het verzoek", req.path));
    length = *parsed;
  }
  Admission admission;
  try {
    admission = admit(req);
  } catch (...) {
    return refuse(conn, error_response(500, "Interne fout bij het verzoek", req.path));
  }
  if (admission.refusal) return refuse(conn, *admission.refusal);
  // Our own page's body is read to its end after these refusals, so that the page gets the text, not a reset.
  const std::uint64_t drain = std::max(kDrainRefused, length);
  if (length > admission.body_limit)
    return refuse(
        conn,
        error_response(413,
                       "Het verzoek is te groot: hier past ten hoogste " + megabytes(admission.body_limit),
                       req.path),
        drain, true);
  if (!reserve(length))
    return refuse(conn,
                  error_response(503, "Orvalde ontvangt al veel gegevens; probeer het zo opnieuw", req.path),
                  drain, true);
  // The connection goes to a worker; its events no longer concern this thread.
  ::epoll_ctl(epoll_fd, EPOLL_CTL_DEL, conn.fd, nullptr);
  auto it = waiting.find(conn.fd);
  Job job{std::move(it->second), std::move(req), length};
  if (submit(job)) return (void)waiting.erase(it);
  // Not even one worker could be started, or the job could not be queued.
  release(length);
  it->second = std::move(job.conn);
  watch(conn.fd);
  refuse(conn, error_response(503, "Orvalde kan dit verzoek nu niet aannemen", job.request.path));
}

// Answers at once and closes without reading the body; the client's last bytes are read and dropped for
// a moment, so that closing does not reset the connection before the client has read the answer.
void HttpServer::State::refuse(Connection& conn, const RouteResponse& r, std::uint64_t drain, bool own_body) {
  std::string out = response_head(r, r.body.size(), false) + r.body;
  (void)!::send(conn.fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(conn.fd, SHUT_WR);
  conn.in.clear();
  conn.in.shrink_to_fit();
  conn.lingering = true;
  conn.dropped = 0;
  conn.drop_limit = drain;
  // A busy machine can hold our page's sending for longer than the short linger, which would end its
  // body in a reset instead of the refusal's text.
  conn.linger = own_body ? std::max(limits.linger, limits.io_timeout) : limits.linger;
  conn.deadline = Clock::now() + conn.linger;
}

// ---- workers: bodies, handlers and answers -------------------------------------------------------------

bool HttpServer::State::reserve(std::uint64_t n) {
  std::uint64_t held = body_bytes.load();
  do {
    if (held + n > limits.max_body_total) return false;
  } while (!body_bytes.compare_exchange_weak(held, held + n));
  return true;
}

bool HttpServer::State::submit(Job& job) {
  std::lock_guard lock(mutex);
  if (stopping) return false;
  if (jobs.size() >= idle_workers && workers.size() < limits.max_workers) {
    try {
      workers.emplace_back([this] { worker_main(); });
    } catch (...) {  // no thread to be had: a running worker takes the job, if there is one
      if (workers.empty()) return false;
    }
  }
  try {
    jobs.push_back(std::move(job));  // leaves `job` as it was when it throws
  } catch (...) {
    return false;
  }
  work.notify_one();
  return true;
}

void HttpServer::State::worker_main() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex);
      ++idle_workers;
      work.wait(lock, [&] { return stopping || !jobs.empty(); });
      --idle_workers;
      if (stopping) return;
      job = std::move(jobs.front());
      jobs.pop_front();
      // Under the same lock as taking the job, so stop() cannot miss this socket.
      try {
        busy_fds.insert(job.conn->fd);
      } catch (...) {  // no memory for the entry: stop() waits for this answer's own time-out
      }
    }
    const int fd = job.conn->fd;
    try {
      serve(std::move(job));
    } catch (...) {  // whatever failed, the connection is closed with the job and the worker goes on
    }
    std::lock_guard lock(mutex);
    busy_fds.erase(fd);
  }
}

void HttpServer::State::serve(Job job) {
  Connection& conn = *job.conn;
  HttpRequest& req = job.request;
  struct Reservation {
    State& s;
    std::uint64_t n;
    ~Reservation() { s.release(n); }
  } reservation{*this, job.length};

  const bool keep_alive = req.keep_alive;
  HttpReply reply;
  bool read = false;
  try {
    read = read_body(conn, req, job.length);
  } catch (const std::exception&) {  // the body did not fit in memory
    reply.response = error_response(503, "Onvoldoende geheugen voor dit verzoek", req.path);
    send_reply(conn, req, reply, false);
    return;
  }
  if (!read) return;  // the client stopped sending
  try {
    reply = handler(req);
  } catch (const std::bad_alloc&) {
    reply = {error_response(503, "Onvoldoende geheugen voor dit verzoek", req.path), nullptr};
  } catch (...) {
    reply = {error_response(500, "Interne fout bij het verzoek", req.path), nullptr};
  }
  Bytes().swap(req.body);
  if (send_reply(conn, req, reply, keep_alive) && keep_alive) give_back(std::move(job.conn));
}

bool HttpServer::State::read_body(Connection& conn, HttpRequest& req, std::uint64_t length) {
  Bytes& body = req.body;
  body.reserve(length);  // throws when it cannot be had; pages are touched only as bytes arrive
  const std::size_t ready = static_cast<std::size_t>(std::min<std::uint64_t>(conn.in.size(), length));
  body.assign(conn.in.begin(), conn.in.begin() + static_cast<std::ptrdiff_t>(ready));
  conn.in.erase(0, ready);
  while (body.size() < length) {
    const std::size_t have = body.size();
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length - have, 256 * 1024));
    body.resize(have + want);
    std::size_t n = recv_some(conn.fd, reinterpret_cast<char*>(body.data() + have), want, limits.io_timeout);
    body.resize(have + n);
    if (n == 0) return false;
  }
  return true;
}

bool HttpServer::State::send_reply(Connection& conn, HttpRequest& req, HttpReply& reply, bool keep_alive) {
  const auto timeout = limits.io_timeout;
  if (reply.stream) {
    bool slot;
    {
      std::lock_guard lock(mutex);
      slot = streams < limits.max_streams;
      if (slot) ++streams;
    }
    if (!slot) {
      reply = {error_response(503, "Te veel gebeurtenisstromen open", req.path), nullptr};
      return send_reply(conn, req, reply, false);
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.response.status) + " " +
                       status_text(reply.response.status) + "\r\n";
    for (const auto& [k, v] : reply.response.headers) head += k + ": " + v + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (send_all(conn.fd, head.data(), head.size(), timeout))
      reply.stream(
          [&](const std::string& data) { return send_all(conn.fd, data.data(), data.size(), timeout); });
    std::lock_guard lock(mutex);
    --streams;
    return false;
  }
  RouteResponse& r = reply.response;
  if (r.pieces) return send_pieces(conn, r, keep_alive);
  const std::uint64_t body_size = r.file ? r.file->length : r.body.size();
  std::string head = response_head(r, body_size, keep_alive);
  if (!send_all(conn.fd, head.data(), head.size(), timeout)) return false;
  if (req.method == "HEAD") return true;
  if (!r.file) return send_all(conn.fd, r.body.data(), r.body.size(), timeout);
  std::uint64_t off = r.file->offset, left = r.file->length;
  std::string block(std::min<std::uint64_t>(256 * 1024, std::max<std::uint64_t>(left, 1)), '\0');
  while (left > 0) {
    ssize_t n = ::pread(r.file->fd, block.data(), std::min<std::uint64_t>(block.size(), left),
                        static_cast<off_t>(off));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank: close so the peer sees a short body
    if (!send_all(conn.fd, block.data(), static_cast<std::size_t>(n), timeout)) return false;
    off += static_cast<std::uint64_t>(n);
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

// Each piece goes out as one chunk as soon as it is written. An answer that cannot be finished ends without
// the last chunk and with the connection, so the peer sees a broken body and not a short whole one.
bool HttpServer::State::send_pieces(Connection& conn, RouteResponse& r, bool keep_alive) {
  const auto timeout = limits.io_timeout;
  std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + status_text(r.status) + "\r\n";
  for (const auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
  head += "Transfer-Encoding: chunked\r\n";
  head += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!send_all(conn.fd, head.data(), head.size(), timeout)) return false;
  bool sent = true;
  std::string chunk;
  const bool whole = r.pieces([&](std::string_view piece) {
    if (piece.empty()) return sent;
    char size[24];
    const int n = std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunk.assign(size, static_cast<std::size_t>(n));
    chunk.append(piece);
    chunk.append("\r\n");
    sent = sent && send_all(conn.fd, chunk.data(), chunk.size(), timeout);
    return sent;
  });
  if (!whole || !sent) return false;
  return send_all(conn.fd, "0\r\n\r\n", 5, timeout);
}

void HttpServer::State::give_back(std::unique_ptr<Connection> conn) {
  std::lock_guard lock(mutex);
  if (stopping) return;
  returned.push_back(std::move(conn));
  std::uint64_t one = 1;
  (void)!::write(wake_fd, &one, sizeof one);
}

// ---- the server ----------------------------------------------------------------------------------------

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
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 416:
      return "Range Not Satisfiable";
    case 422:
      return "Unprocessable Content";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return s < 400 ? "OK" : "Error";
  }
}

HttpServer::HttpServer(HttpLimits limits) : state_(std::make_shared<State>()) { state_->limits = limits; }

HttpServer::~HttpServer() { stop(); }

namespace {

// 127.0.0.1:port, listening; -1 with errno on failure.
int listen_ipv4(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 512) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Holds [::1]:port: bound without SO_REUSEADDR and never listening, so no other program can bind it and a
// browser that tries it is refused at once and goes on to 127.0.0.1. -1 with errno when it cannot be had.
int hold_ipv6(std::uint16_t port) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  addr.sin6_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

}  // namespace

// Browsers try ::1 before 127.0.0.1 for names below localhost. A program holding our port there would be sent
// our pages' requests, session cookie and all, under our name: the port is ours on both addresses, or,
// without IPv6 on this machine, on 127.0.0.1 alone (then nobody can have it on ::1 either).
bool HttpServer::bind(std::uint16_t port, std::string& error) {
  for (int tries = 0; tries < (port == 0 ? 64 : 1); ++tries) {
    listen_fd_ = listen_ipv4(port);
    if (listen_fd_ < 0) break;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    hold_fd_ = hold_ipv6(port_);
    const int e = errno;
    if (hold_fd_ >= 0 || e == EAFNOSUPPORT || e == EADDRNOTAVAIL) return true;
    ::close(listen_fd_);
    listen_fd_ = -1;
    errno = e;
    if (e != EADDRINUSE) break;
  }
  error = std::strerror(errno);
  port_ = 0;
  return false;
}

void HttpServer::start(HttpAdmit admit, HttpHandler handler) {
  State& s = *state_;
  s.admit = std::move(admit);
  s.handler = std::move(handler);
  s.listen_fd = listen_fd_;
  s.epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  s.wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = s.wake_fd;
  ::epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.wake_fd, &ev);
  s.loop = std::thread([&s] { s.run_loop(); });
}

void HttpServer::stop() {
  State& s = *state_;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(s.mutex);
    if (s.stopping) return;
    s.stopping = true;
    for (int fd : s.busy_fds) ::shutdown(fd, SHUT_RDWR);
    for (auto& job : s.jobs) s.release(job.length);
    s.jobs.clear();
    s.returned.clear();
    workers.swap(s.workers);
    s.work.notify_all();
  }
  if (s.loop.joinable()) {
    std::uint64_t one = 1;
    (void)!::write(s.wake_fd, &one, sizeof one);
    s.loop.join();
  }
  for (auto& w : workers) w.join();
  for (int fd : {s.epoll_fd, s.wake_fd, listen_fd_, hold_fd_})
    if (fd >= 0) ::close(fd);
  s.epoll_fd = s.wake_fd = listen_fd_ = hold_fd_ = -1;
}

}  // namespace od::webview
