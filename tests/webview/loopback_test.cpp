// The loopback transport against other local programs and pages: real sockets against a running host,
// with a fake command route that records what reached it.
#include "webview/loopback.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

namespace od::webview {
namespace {

using namespace std::chrono_literals;

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool closed = false;  // the server closed the connection after this reply
  int chunks = -1;      // a chunked body: its chunks, the last (empty) one not counted
  bool ended = false;   // a chunked body's last chunk arrived
};

int connect_to(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  timeval tv{30, 0};  // a server that never answers fails the test instead of hanging it
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

bool send_text(int fd, const std::string& text) {
  return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Reads one reply; `pending` keeps what arrived beyond it (the next pipelined reply).
Reply read_reply(int fd, std::string& pending) {
  Reply r;
  char buf[65536];
  auto more = [&] {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, static_cast<std::size_t>(n));
    return true;
  };
  std::size_t end;
  while ((end = pending.find("\r\n\r\n")) == std::string::npos)
    if (!more()) return r;
  std::string head = pending.substr(0, end);
  pending.erase(0, end + 4);
  r.status = std::atoi(head.c_str() + 9);
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos && pos + 2 < head.size()) {
    auto e = head.find("\r\n", pos + 2);
    std::string line = head.substr(pos + 2, e == std::string::npos ? std::string::npos : e - pos - 2);
    auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.headers[name] = line.substr(colon + 2);
    pos = e;
  }
  if (r.headers["transfer-encoding"] == "chunked") {
    r.chunks = 0;
    for (;;) {
      std::size_t line;
      while ((line = pending.find("\r\n")) == std::string::npos)
        if (!more()) return r;
      const std::size_t size = std::stoul(pending.substr(0, line), nullptr, 16);
      while (pending.size() < line + 2 + size + 2)
        if (!more()) return r;
      r.body += pending.substr(line + 2, size);
      pending.erase(0, line + 2 + size + 2);
      if (size == 0) break;
      ++r.chunks;
    }
    r.ended = true;
    r.closed = r.headers["connection"] == "close";
    return r;
  }
  std::size_t length = std::stoul(r.headers.count("content-length") ? r.headers["content-length"] : "0");
  while (pending.size() < length)
    if (!more()) break;
  r.body = pending.substr(0, length);
  pending.erase(0, std::min(length, pending.size()));
  r.closed = r.headers["connection"] == "close";
  return r;
}

Reply round_trip(std::uint16_t port, const std::string& request) {
  int fd = connect_to(port);
  std::string pending;
  Reply r;
  if (send_text(fd, request)) r = read_reply(fd, pending);
  ::close(fd);
  return r;
}

// True when the server closes the connection within `limit` (reading and dropping what it sends).
bool closed_within(int fd, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  char buf[4096];
  while (std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
  }
  return false;
}

bool still_open(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) == 0) return true;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) > 0;
}

std::uint64_t peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6));
  return 0;
}

void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }

class Loopback : public ::testing::Test {
 protected:
  void start(HttpLimits limits = {}) {
    char tmpl[] = "/tmp/od-loopback-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    LoopbackHost::Options o;
    o.assets = &assets_;
    o.limits = limits;
    o.ipc = [this](std::string command, std::string window, RequestBody body,
                   std::function<void(Answer)> done) {
      {
        std::lock_guard lock(mutex_);
        calls_.push_back(command + " " + window + " " + std::to_string(body.bytes.size()));
      }
      if (command == "list_dir") return done(Answer::json(Json{{"path", "/"}, {"entries", Json::array()}}));
      if (command == "pieces" || command == "broken_pieces") {
        const bool broken = command == "broken_pieces";
        return done(Answer::json_pieces([broken](const std::function<bool(std::string_view)>& put) {
          if (!put("{\"a\":[1") || !put("") || !put(",2")) return false;
          return !broken && put("]}");
        }));
      }
      done(Answer::null());
    };
    o.body_limit = [](const std::string& command) -> std::uint64_t {
      if (command == "write_new_file") return 1u << 20;
      return 16 * 1024;
    };
    std::promise<std::string> announced;
    o.announce = [&](const std::string& address) { announced.set_value(address); };
    host_ = std::make_unique<LoopbackHost>(std::move(o));
    thread_ = std::thread([this] {
      host_->run([this] {
        (void)host_->open_window({"main", "index.html", "Orvalde", 1440, 900, 1024, 640, std::nullopt});
      });
    });
    std::string launch = announced.get_future().get();
    port_ = static_cast<std::uint16_t>(std::stoi(launch.substr(launch.rfind(':') + 1)));
    host_header_ = launch.substr(7, launch.find('/', 7) - 7);
    Reply r =
        round_trip(port_, "GET " + launch.substr(launch.find('/', 7)) + " HTTP/1.1\r\nHost: " + host_header_ +
                              "\r\nSec-Fetch-Site: none\r\n\r\n");
    ASSERT_EQ(r.status, 303);
    cookie_ = r.headers["set-cookie"].substr(0, r.headers["set-cookie"].find(';'));
  }

  void TearDown() override {
    if (host_) {
      host_->quit(0);
      thread_.join();
      host_.reset();
    }
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  std::string ours() const { return "Host: " + host_header_ + "\r\nCookie: " + cookie_ + "\r\n"; }
  std::string origin() const { return "Origin: http://" + host_header_ + "\r\n"; }
  std::string post(const std::string& command, const std::string& extra, const std::string& body) const {
    return "POST /ipc/" + command + " HTTP/1.1\r\n" + ours() + extra +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
  }
  std::string file(const std::string& name, const std::string& content) {
    std::ofstream(dir_ + "/" + name) << content;
    return dir_ + "/" + name;
  }
  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  AssetStore assets_{{}};
  std::unique_ptr<LoopbackHost> host_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  std::string host_header_, cookie_, dir_;
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

std::string encoded(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// Each request a page or program could send, and what the transport must answer. Only the rows that are
// answered 200 reach the command route.
TEST_F(Loopback, GateAndParserTable) {
  start();
  const std::string txt = "/file/" + encoded(file("notes.txt", "geheim"));
  const std::string port = std::to_string(port_);
  const std::string other = "http://127.0.0.1:" + std::to_string(port_ == 65535 ? 1 : port_ + 1);
  const std::string json = "{\"path\":\"/\"}";
  const std::string pad(64 * 1024, 'x');
  const std::string head_start = "GET " + txt + " HTTP/1.1\r\n" + ours() + "X-Pad: ";
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"our page calls a command", post("list_dir", origin() + "Sec-Fetch-Site: same-origin\r\n", json), 200},
      {"our page reads a file",
       "GET " + txt + " HTTP/1.1\r\n" + ours() + "Sec-Fetch-Site: same-origin\r\n\r\n", 200},
      {"the user opens our address", "GET " + txt + " HTTP/1.1\r\n" + ours() + "Sec-Fetch-Site: none\r\n\r\n",
       200},
      {"a script with the cookie reads a file", "GET " + txt + " HTTP/1.1\r\n" + ours() + "\r\n", 200},
      {"cookie sent from another port",
       post("list_dir", "Origin: " + other + "\r\nSec-Fetch-Site: same-site\r\n", json), 403},
      {"same-site fetch metadata on a read",
       "GET " + txt + " HTTP/1.1\r\n" + ours() + "Sec-Fetch-Site: same-site\r\n\r\n", 403},
      {"cross-site fetch metadata",
       "GET " + txt + " HTTP/1.1\r\n" + ours() + "Sec-Fetch-Site: cross-site\r\n\r\n", 403},
      {"a read with another port's Origin",
       "GET " + txt + " HTTP/1.1\r\n" + ours() + "Origin: " + other + "\r\n\r\n", 403},
      {"a command without Origin", post("list_dir", "", json), 403},
      {"a command marked as typed by the user", post("list_dir", origin() + "Sec-Fetch-Site: none\r\n", json),
       403},
      {"the session under another host name",
       "GET " + txt + " HTTP/1.1\r\nHost: localhost:" + port + "\r\nCookie: " + cookie_ + "\r\n\r\n", 403},
      {"the session on the loopback address",
       "GET " + txt + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nCookie: " + cookie_ + "\r\n\r\n", 403},
      {"a cookie tossed in before ours",
       "GET " + txt + " HTTP/1.1\r\nHost: " + host_header_ + "\r\nCookie: od_session=0; " + cookie_ +
           "\r\n\r\n",
       200},
      {"only a tossed cookie",
       "GET " + txt + " HTTP/1.1\r\nHost: " + host_header_ + "\r\nCookie: od_session=0; od_session=1\r\n\r\n",
       403},
      {"no cookie", "GET " + txt + " HTTP/1.1\r\nHost: " + host_header_ + "\r\n\r\n", 403},
      {"two Host headers",
       "GET " + txt + " HTTP/1.1\r\nHost: evil.example\r\n" + ours() + "Sec-Fetch-Site: same-origin\r\n\r\n",
       400},
      {"a length with trailing text",
       "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() + "Content-Length: 15abc\r\n\r\n" + json, 400},
      {"a signed length",
       "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() + "Content-Length: +12\r\n\r\n" + json, 400},
      {"two lengths",
       "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() +
           "Content-Length: 12\r\nContent-Length: 0\r\n\r\n" + json,
       400},
      {"a folded header line", "GET " + txt + " HTTP/1.1\r\n" + ours() + "X-A: 1\r\n  continued\r\n\r\n",
       400},
      {"a blank before the colon", "GET " + txt + " HTTP/1.1\r\n" + ours() + "Origin : " + other + "\r\n\r\n",
       400},
      {"a chunked body",
       "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       411},
      {"an encoded NUL in a file path",
       "GET " + txt + "%00.html HTTP/1.1\r\n" + ours() + "Sec-Fetch-Site: same-origin\r\n\r\n", 400},
      {"a head of exactly 64 KiB", head_start + pad.substr(0, 64 * 1024 - head_start.size() - 4) + "\r\n\r\n",
       200},
      {"a head one byte over 64 KiB",
       head_start + pad.substr(0, 64 * 1024 - head_start.size() - 3) + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = calls().size();
    Reply r = round_trip(port_, c.request);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 200 && c.request.starts_with("GET")) {
      EXPECT_EQ(r.body, "geheim");
    }
    if (c.status != 200) {
      EXPECT_EQ(calls().size(), before) << "a refused request reached a command";
    }
  }
  EXPECT_EQ(calls(), std::vector<std::string>{"list_dir main 0"});
}

// A user's file never becomes a page of our origin: types a browser would run are text, nothing is sniffed,
// and the policy forbids scripts. The types that previews need stay.
TEST_F(Loopback, FilesAreNeverOurPages) {
  start();
  struct Case {
    const char* name;
    const char* type;
  };
  const Case cases[] = {
      {"evil.html", "text/plain"}, {"evil.HTM", "text/plain"},
      {"evil.svg", "text/plain"},  {"evil.xml", "text/plain"},
      {"evil.js", "text/plain"},   {"factuur.pdf", "application/pdf"},
      {"bon.jpg", "image/jpeg"},   {"data.bin", "application/octet-stream"},
  };
  const std::string content = "<script>fetch('/ipc/write_new_file',{method:'POST'})</script>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = file(c.name, content);
    Reply r = round_trip(port_, "GET /file/" + encoded(path) + " HTTP/1.1\r\n" + ours() +
                                    "Sec-Fetch-Site: same-origin\r\nRange: bytes=0-7\r\n\r\n");
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.body, content.substr(0, 8));
    EXPECT_EQ(r.headers["content-type"], c.type);
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
    const std::string csp = r.headers["content-security-policy"];
    EXPECT_NE(csp.find("sandbox"), std::string::npos);
    EXPECT_EQ(csp.find("allow-scripts"), std::string::npos);
  }
}

// A body is never read before the head passed the gate: the refusal comes while the client has sent
// nothing of it, and four clients pushing 128 MiB each leave the resident memory where it was.
TEST_F(Loopback, OversizedBodyWithoutCookieIsRefusedBeforeReading) {
  start();
  const std::uint64_t size = 128u << 20;
  const std::string head =
      "POST /ipc/write_new_file HTTP/1.1\r\nHost: " + host_header_ + "\r\n" + origin() +
      "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
  {
    int fd = connect_to(port_);
    ASSERT_TRUE(send_text(fd, head));
    std::string pending;
    EXPECT_EQ(read_reply(fd, pending).status, 403);
    ::close(fd);
  }
  reset_peak_resident();
  const std::uint64_t before = peak_resident_kb();
  std::vector<std::thread> clients;
  std::atomic<int> refused{0};
  for (int i = 0; i < 4; ++i)
    clients.emplace_back([&] {
      int fd = connect_to(port_);
      send_text(fd, head);
      static const std::string kBlock(1u << 20, 'x');
      for (std::uint64_t sent = 0; sent < size; sent += kBlock.size())
        if (!send_text(fd, kBlock)) break;
      std::string pending;
      if (read_reply(fd, pending).status == 403) ++refused;
      ::close(fd);
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(refused, 4);
  EXPECT_LT(peak_resident_kb() - before, 64u * 1024) << "bodies of refused requests were held";
  EXPECT_TRUE(calls().empty());
}

TEST_F(Loopback, BodiesAreCappedPerCommandAndInTotal) {
  HttpLimits limits;
  limits.max_body_total = 3u << 19;  // 1.5 MiB
  start(limits);
  const std::string bytes_head = "Content-Type: application/octet-stream\r\nContent-Length: ";
  // Over the command's own limit: refused from the head, as a JSON error text the page shows.
  Reply big = round_trip(port_, "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() +
                                    "Content-Type: application/json\r\nContent-Length: 16385\r\n\r\n");
  EXPECT_EQ(big.status, 413);
  EXPECT_EQ(big.headers["content-type"], "application/json");
  EXPECT_TRUE(big.body.starts_with("\"Het verzoek is te groot")) << big.body;
  // A page that sends its whole body anyway reads that text, not a reset.
  {
    const std::uint64_t size = 8u << 20;
    int fd = connect_to(port_);
    ASSERT_TRUE(send_text(
        fd, "POST /ipc/list_dir HTTP/1.1\r\n" + ours() + origin() +
                "Content-Type: application/json\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"));
    EXPECT_TRUE(send_text(fd, std::string(size, ' ')));
    std::string pending;
    EXPECT_EQ(read_reply(fd, pending).status, 413);
    ::close(fd);
  }

  // Within the limit but beyond what all connections may hold together: whichever head comes second is
  // refused at once, the other is answered once its body has arrived.
  const std::string head = "POST /ipc/write_new_file HTTP/1.1\r\n" + ours() + origin() + bytes_head +
                           std::to_string(1u << 20) + "\r\n\r\n";
  int fds[2] = {connect_to(port_), connect_to(port_)};
  for (int fd : fds) ASSERT_TRUE(send_text(fd, head));
  pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
  ASSERT_EQ(::poll(p, 2, 30'000), 1);
  const int refused = (p[0].revents & POLLIN) ? 0 : 1;
  std::string pending;
  EXPECT_EQ(read_reply(fds[refused], pending).status, 503);
  ASSERT_TRUE(send_text(fds[1 - refused], std::string(1u << 20, 'b')));
  pending.clear();
  EXPECT_EQ(read_reply(fds[1 - refused], pending).status, 200);
  for (int fd : fds) ::close(fd);
  EXPECT_EQ(calls(), std::vector<std::string>{"write_new_file main 1048576"});

  // Once the first body is gone the total is free again.
  EXPECT_EQ(round_trip(port_, head + std::string(1u << 20, 'c')).status, 200);
}

// Connections that send nothing, send their head a byte at a time, or send a refused head and keep sending
// never keep the session's requests out.
TEST_F(Loopback, SlowAndIdleClientsDoNotStarveTheSession) {
  HttpLimits limits;
  limits.head_timeout = 120s;  // the slow clients are still there when the session's request is answered
  limits.idle_timeout = 120s;
  start(limits);
  std::vector<int> idle, slow, refused;
  for (int i = 0; i < 80; ++i) idle.push_back(connect_to(port_));
  for (int i = 0; i < 80; ++i) {
    slow.push_back(connect_to(port_));
    send_text(slow.back(), "G");
  }
  for (int i = 0; i < 80; ++i) {
    refused.push_back(connect_to(port_));
    send_text(refused.back(), "POST /ipc/write_new_file HTTP/1.1\r\nHost: " + host_header_ +
                                  "\r\nContent-Length: 1000000000\r\n\r\n");
  }
  for (int fd : slow) send_text(fd, "E");

  Reply r = round_trip(port_, post("list_dir", origin(), "{}"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"path\":\"/\",\"entries\":[]}");
  int open = 0;
  for (int fd : idle) open += still_open(fd);
  for (int fd : slow) open += still_open(fd);
  EXPECT_EQ(open, 160) << "answered only after the slow clients were dropped";
  // A refused client holds nothing past its head: it got its answer and the connection ends.
  int ended = 0;
  for (int fd : refused) {
    std::string pending;
    ended += read_reply(fd, pending).status == 403 && closed_within(fd, 30s);
  }
  EXPECT_EQ(ended, 80);
  for (auto* list : {&idle, &slow, &refused})
    for (int fd : *list) ::close(fd);
}

// Past the limit of waiting connections the one closest to its time-out gives way to a new one.
TEST_F(Loopback, WaitingRoomMakesWayForNewConnections) {
  HttpLimits limits;
  limits.max_waiting = 20;
  start(limits);
  std::vector<int> idle;
  for (int i = 0; i < 60; ++i) idle.push_back(connect_to(port_));
  EXPECT_EQ(round_trip(port_, post("list_dir", origin(), "{}")).status, 200);
  int open = 0;
  for (int fd : idle) open += still_open(fd);
  EXPECT_LE(open, 20);
  for (int fd : idle) ::close(fd);
}

TEST_F(Loopback, SlowHeadsAndIdleConnectionsTimeOut) {
  HttpLimits limits;
  limits.head_timeout = 300ms;
  limits.idle_timeout = 300ms;
  start(limits);
  int silent = connect_to(port_);
  int trickle = connect_to(port_);
  // The idle limit runs from the connect, and a busy machine can take longer than that to send the
  // request: a connection closed before its request came is tried again on a new one.
  int kept = -1;
  int answered = 0;
  for (int i = 0; i < 20 && answered == 0; ++i) {
    if (kept >= 0) ::close(kept);
    kept = connect_to(port_);
    std::string pending;
    if (send_text(kept, post("list_dir", origin(), "{}"))) answered = read_reply(kept, pending).status;
  }
  EXPECT_EQ(answered, 200);
  // One byte every 100 ms keeps the socket busy, but the head must be whole within its time.
  bool trickle_closed = false;
  for (int i = 0; i < 300 && !trickle_closed; ++i) {
    trickle_closed = !send_text(trickle, "X") || !still_open(trickle);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(trickle_closed);
  EXPECT_TRUE(closed_within(silent, 30s));
  EXPECT_TRUE(closed_within(kept, 30s));
  for (int fd : {silent, trickle, kept}) ::close(fd);
}

// Keep-alive: pipelined requests and a body that arrives in parts are answered in order.
TEST_F(Loopback, KeepAliveAndBodiesInParts) {
  start();
  int fd = connect_to(port_);
  const std::string body = "{\"path\":\"/\"}";
  ASSERT_TRUE(send_text(fd, post("list_dir", origin(), body) + post("other", origin(), body)));
  std::string pending;
  Reply a = read_reply(fd, pending);
  Reply b = read_reply(fd, pending);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.headers["connection"], "keep-alive");
  EXPECT_EQ(b.status, 200);
  EXPECT_EQ(b.body, "null");

  const std::string head = "POST /ipc/write_new_file HTTP/1.1\r\n" + ours() + origin() +
                           "Content-Type: application/octet-stream\r\nContent-Length: 300000\r\n\r\n";
  ASSERT_TRUE(send_text(fd, head + std::string(1000, 'a')));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(send_text(fd, std::string(299000, 'b')));
  EXPECT_EQ(read_reply(fd, pending).status, 200);
  ::close(fd);
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"list_dir main 0", "other main 0", "write_new_file main 300000"}));
}

TEST_F(Loopback, AnswerWrittenInPiecesTravelsInChunks) {
  start();
  int fd = connect_to(port_);
  std::string pending;
  ASSERT_TRUE(send_text(fd, post("pieces", origin(), "{}")));
  Reply a = read_reply(fd, pending);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.headers["content-type"], "application/json");
  EXPECT_FALSE(a.headers.count("content-length"));
  EXPECT_TRUE(a.ended);
  EXPECT_EQ(a.chunks, 3);  // each piece as it came; the empty one sends nothing
  EXPECT_EQ(a.body, "{\"a\":[1,2]}");
  EXPECT_FALSE(a.closed);

  // Kept alive: the next request on the same connection is answered; one that cannot be finished ends
  // with the connection and without the last chunk, so the page never takes it for a whole answer.
  ASSERT_TRUE(send_text(fd, post("broken_pieces", origin(), "{}")));
  Reply b = read_reply(fd, pending);
  EXPECT_EQ(b.status, 200);
  EXPECT_FALSE(b.ended);
  EXPECT_EQ(b.body, "{\"a\":[1,2");
  EXPECT_TRUE(closed_within(fd, 5s));
  ::close(fd);
}

// A socket on [::1]:port, bound with SO_REUSEADDR as a server would be, and listening when `listen` says so;
// -1 with errno when the address cannot be had.
int bind_ipv6(std::uint16_t port, bool listen) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  addr.sin6_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || (listen && ::listen(fd, 8) != 0)) {
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Browsers try ::1 before 127.0.0.1 for our name below localhost: another program must not get our port
// there, and a browser trying it is refused at once instead of waiting.
TEST(LoopbackPort, OursOnIpv6TooSoNoOtherProgramIsAskedUnderOurName) {
  const int probe = bind_ipv6(0, false);
  if (probe < 0) GTEST_SKIP() << "no IPv6 loopback on this machine";
  ::close(probe);

  HttpServer server;
  std::string error;
  ASSERT_TRUE(server.bind(0, error)) << error;
  server.start([](HttpRequest&) { return Admission{}; }, [](HttpRequest&) { return HttpReply{}; });
  const std::uint16_t port = server.port();
  EXPECT_EQ(bind_ipv6(port, true), -1);
  EXPECT_EQ(errno, EADDRINUSE);
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  addr.sin6_port = htons(port);
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  EXPECT_EQ(errno, ECONNREFUSED);
  ::close(fd);
  server.stop();

  // A port another program already holds on ::1 is not taken on 127.0.0.1 alone.
  const int other = bind_ipv6(0, true);
  ASSERT_GE(other, 0);
  socklen_t len = sizeof addr;
  ::getsockname(other, reinterpret_cast<sockaddr*>(&addr), &len);
  HttpServer second;
  EXPECT_FALSE(second.bind(ntohs(addr.sin6_port), error));
  ::close(other);
}

}  // namespace
}  // namespace od::webview
