// The real program in loopback mode for whole-program benchmarks: started from the build folder with a
// private home folder (removed with the benchmark's other folders), called over one keep-alive HTTP
// connection as the page calls it, and measured from outside (resident memory).
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_temp.hpp"

namespace od::bench {

struct Program {
  pid_t pid = 0;
  int fd = -1;
  std::string host;    // 127.0.0.1:port
  std::string cookie;  // the session cookie of the launch address
};

struct Reply {
  int status = 0;
  std::string headers;
  std::string body;
};

// Sends one request and reads one answer (the program always sends a Content-Length).
inline Reply roundtrip(int fd, const std::string& request) {
  Reply reply;
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return reply;
  std::string got;
  std::vector<char> buf(1 << 18);
  std::size_t header_end = std::string::npos, length = 0;
  for (;;) {
    if (header_end == std::string::npos && (header_end = got.find("\r\n\r\n")) != std::string::npos) {
      std::string head = got.substr(0, header_end);
      for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto cl = head.find("\r\ncontent-length:");
      length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 17));
      reply.status = got.size() > 12 ? std::atoi(got.c_str() + 9) : 0;
      got.reserve(header_end + 4 + length);
    }
    if (header_end != std::string::npos && got.size() >= header_end + 4 + length) break;
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) return Reply{};
    got.append(buf.data(), static_cast<std::size_t>(n));
  }
  reply.headers = got.substr(0, header_end);
  reply.body = got.substr(header_end + 4, length);
  return reply;
}

inline Reply post(Program& p, const std::string& command, const std::string& json) {
  std::string path;
  for (unsigned char c : command) {
    if (std::isalnum(c) || c == '_' || c == '-') {
      path += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      path += hex;
    }
  }
  return roundtrip(p.fd, "POST /ipc/" + path + " HTTP/1.1\r\nHost: " + p.host + "\r\nOrigin: http://" +
                             p.host + "\r\nCookie: " + p.cookie +
                             "\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(json.size()) + "\r\n\r\n" + json);
}

// The program's resident memory in MiB, from /proc.
inline double resident_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

inline void stop_program(Program& p) {
  if (p.fd >= 0) ::close(p.fd);
  p.fd = -1;
  if (p.pid > 0) {
    ::kill(p.pid, SIGTERM);
    ::waitpid(p.pid, nullptr, 0);
  }
  p.pid = 0;
}

// Starts build/orvalde --serve=0 (run from the project folder; OD_BINARY names another build) and opens its
// launch address; nullopt when it does not start within 30 seconds. The rate refresher is pointed at a closed
// local port.
inline std::optional<Program> start_program() {
  const std::string home = temp_folder("od-bench-home");
  const std::string out = home + "/uitvoer.txt";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("HOME=") || v.starts_with("XDG_DATA_HOME=") || v.starts_with("XDG_CACHE_HOME=") ||
        v.starts_with("XDG_RUNTIME_DIR=") || v.starts_with("ORVALDE_ECB_URL=") || v.starts_with("DISPLAY=") ||
        v.starts_with("WAYLAND_DISPLAY="))
      continue;
    env.emplace_back(v);
  }
  env.push_back("HOME=" + home);
  env.push_back("ORVALDE_ECB_URL=http://127.0.0.1:9");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char* argv[] = {const_cast<char*>("orvalde"), const_cast<char*>("--serve=0"), nullptr};
  Program p;
  const char* binary = std::getenv("OD_BINARY");
  int rc =
      posix_spawn(&p.pid, binary && *binary ? binary : "build/orvalde", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;

  std::string launch;
  for (int i = 0; i < 3000 && launch.empty(); ++i) {
    std::ifstream in(out);
    std::string line;
    if (std::getline(in, line) && line.rfind("Orvalde: ", 0) == 0 && !in.eof()) launch = line.substr(9);
    if (launch.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (launch.empty()) {
    stop_program(p);
    return std::nullopt;
  }
  // http://127.0.0.1:PORT/path
  const auto port_start = launch.find(':', 7) + 1;
  const int port = std::stoi(launch.substr(port_start));
  p.host = "127.0.0.1:" + std::to_string(port);
  p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  if (::connect(p.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    stop_program(p);
    return std::nullopt;
  }
  ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const std::string path = launch.substr(launch.find('/', port_start));
  Reply launched = roundtrip(p.fd, "GET " + path + " HTTP/1.1\r\nHost: " + p.host + "\r\n\r\n");
  const auto ck = launched.headers.find("od_session=");
  if (ck == std::string::npos) {
    stop_program(p);
    return std::nullopt;
  }
  p.cookie = launched.headers.substr(ck, launched.headers.find_first_of(";\r", ck) - ck);
  return p;
}

}  // namespace od::bench
