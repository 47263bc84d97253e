// The cost of one JSON command: through the dispatcher in-process, and through the loopback transport of
// the real program (keep-alive HTTP on 127.0.0.1). Median and p99 over 10,000 calls each.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "shell/dispatcher.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
}

void BM_DispatcherJsonCommand(benchmark::State& state) {
  using namespace od;
  using namespace od::shell;
  std::vector<CommandRow> rows = {
      {"list_dir", Kind::Task, {{"path", ArgType::String}}, [](const CommandContext&, const Args& a) {
         Json out;
         out["path"] = a.str("path");
         out["entries"] = Json::array();
         return Answer::json(std::move(out));
       }}};
  Dispatcher d(rows, {});
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < 10000; ++i) {
      RequestBody body;
      body.json = Json{{"path", "/home/boekhouder/Klanten"}};
      std::mutex m;
      std::condition_variable cv;
      std::string text;
      bool done = false;
      auto t0 = Clock::now();
      d.invoke_handler({"list_dir", "main", std::move(body)}, [&](Answer a) {
        std::lock_guard lock(m);
        text = a.text();
        done = true;
        cv.notify_one();
      });
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return done; });
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      benchmark::DoNotOptimize(text);
    }
  }
  report(state, us);
}
BENCHMARK(BM_DispatcherJsonCommand)->Iterations(1)->Unit(benchmark::kMillisecond);

// Starts build/orvalde --serve=0 and returns its launch address.
std::string start_program(pid_t& pid) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    char home[] = "/tmp/od-bench-XXXXXX";
    ::setenv("HOME", ::mkdtemp(home), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("XDG_RUNTIME_DIR");
    ::execl("build/orvalde", "orvalde", "--serve=0", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(out[1]);
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  return line.rfind("Orvalde: ", 0) == 0 ? line.substr(9) : std::string();
}

std::string roundtrip(int fd, const std::string& request) {
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[8192];
  for (;;) {
    auto end = got.find("\r\n\r\n");
    if (end != std::string::npos) {
      auto cl = got.find("Content-Length: ");
      std::size_t len = cl == std::string::npos ? 0 : std::stoul(got.substr(cl + 16));
      if (got.size() >= end + 4 + len) return got;
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

void BM_LoopbackJsonCommand(benchmark::State& state) {
  pid_t pid = 0;
  std::string launch = start_program(pid);
  if (launch.empty()) {
    state.SkipWithError("build/orvalde did not start (run from the project folder after make build)");
    return;
  }
  auto port_start = launch.find(':', 7) + 1;
  int port = std::stoi(launch.substr(port_start));
  std::string host = "127.0.0.1:" + std::to_string(port);
  std::string path = launch.substr(launch.find('/', port_start));
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string launched = roundtrip(fd, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
  auto ck = launched.find("od_session=");
  std::string cookie = launched.substr(ck, launched.find(';', ck) - ck);
  const std::string body = "{}";
  const std::string request =
      "POST /ipc/plugin%3Aapp%7Cversion HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
      "\r\nCookie: " + cookie +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
      body;
  std::vector<double> us;
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < 10000; ++i) {
      auto t0 = Clock::now();
      std::string r = roundtrip(fd, request);
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      if (r.rfind("HTTP/1.1 200", 0) != 0) {
        state.SkipWithError("unexpected answer");
        break;
      }
    }
  }
  ::close(fd);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  if (!us.empty()) report(state, us);
}
BENCHMARK(BM_LoopbackJsonCommand)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
