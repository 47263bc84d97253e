/*
 * Decides with an flock whether this process is the first one, and passes a later start's folder
 * and arguments to it over a Unix socket. acquire() either takes the lock and listens, or runs
 * hand_over(); serve() then attaches the listening socket to the main loop, where on_connection
 * answers peers. The message is one JSON object ended by closing the writing side, and the reply
 * starts with "ok". File-level variables carry the descriptors, path and callback between these
 * calls, so acquire() comes before serve().
 */
#include "webview/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/json.hpp"
#include "platform/app_dirs.hpp"

namespace od::webview {
namespace {

// Both descriptors are -1 while not held; acquire() sets them and release() resets them.
int g_lock_fd = -1;
int g_listen_fd = -1;
std::string g_socket_path;
std::function<void(SecondLaunch)> g_on_second;

constexpr std::size_t kMaxMessage = 256 * 1024;

bool fill_addr(const std::string& path, sockaddr_un& addr) {
  // The terminating NUL must fit too: with Linux's 108-byte sun_path, 107 bytes pass and 108 are
  // refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Reads until the peer closes its writing side or the limit; false on a timeout.
bool read_message(int fd, std::string& out, int timeout_ms) {
  char buf[4096];
  // One deadline covers the whole message, so a peer sending byte by byte cannot stretch it.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) return false;
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    out.append(buf, static_cast<std::size_t>(n));
    if (out.size() > kMaxMessage) return false;
  }
}

gboolean on_connection(gint fd, GIOCondition, gpointer) {
  int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return G_SOURCE_CONTINUE;
  ucred cred{};
  socklen_t len = sizeof cred;
  std::string message;
  const bool same_user =
      ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
  // This runs on the main loop, hence the short limit: a silent peer holds it for about two
  // seconds.
  if (same_user && read_message(peer, message, 2000)) {
    Json j = Json::parse(message, nullptr, false);
    SecondLaunch launch;
    if (j.is_object()) {
      if (j.contains("cwd") && j["cwd"].is_string()) launch.cwd = j["cwd"];
      if (j.contains("args") && j["args"].is_array())
        for (const auto& a : j["args"])
          if (a.is_string()) launch.args.push_back(a);
      // The reply goes out before the callback, so the second process need not wait for whatever
      // the callback does.
      const char ack[] = "ok\n";
      (void)!::write(peer, ack, sizeof ack - 1);
      ::close(peer);
      if (g_on_second) g_on_second(std::move(launch));
      return G_SOURCE_CONTINUE;
    }
  }
  ::close(peer);
  return G_SOURCE_CONTINUE;
}

Result<SingleInstance::Role> hand_over(const std::string& path, const SecondLaunch& self) {
  Json j;
  j["cwd"] = self.cwd;
  j["args"] = self.args;
  const std::string message = j.dump();
  sockaddr_un addr{};
  if (!fill_addr(path, addr)) return fail("Het pad van de programma-socket is te lang");
  // The running process may still be starting: try for a few seconds.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Each attempt takes a new socket; a refused connect costs 100 ms, so 50 of them give about 5
    // seconds.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) break;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      ucred cred{};
      socklen_t len = sizeof cred;
      bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
      // MSG_NOSIGNAL turns a vanished peer into a failed send instead of SIGPIPE. The shutdown
      // below is what ends the peer's read_message().
      bool sent = ours && ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
                              static_cast<ssize_t>(message.size());
      ::shutdown(fd, SHUT_WR);
      std::string ack;
      // Five seconds outlasts the two the peer allows itself for reading.
      bool acked = sent && read_message(fd, ack, 5000) && ack.starts_with("ok");
      ::close(fd);
      if (acked) return SingleInstance::Role::HandedOver;
      if (!ours) return fail("De programma-socket is van een andere gebruiker");
    } else {
      ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return fail("Orvalde draait al, maar reageert niet");
}

}  // namespace

Result<SingleInstance::Role> SingleInstance::acquire(const std::string& dir, const SecondLaunch& self) {
  if (!platform::ensure_dir(dir)) return fail("De map " + dir + " kan niet worden gemaakt");
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || st.st_uid != ::getuid())
    return fail("De map " + dir + " is niet van deze gebruiker");
  ::chmod(dir.c_str(), 0700);
  const std::string lock_path = dir + "/instance.lock";
  g_socket_path = dir + "/instance.sock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return fail("Het vergrendelbestand kan niet worden geopend: " + std::string(std::strerror(errno)));
  // The kernel drops an flock when its last descriptor closes, so a crash leaves no lock behind,
  // only the file.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return hand_over(g_socket_path, self);
  }
  g_lock_fd = fd;
  // A socket left by a killed process is stale: we hold the lock now.
  ::unlink(g_socket_path.c_str());
  sockaddr_un addr{};
  if (!fill_addr(g_socket_path, addr)) return fail("Het pad van de programma-socket is te lang");
  g_listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // From listen() on, the kernel queues connections, so a second start can connect and send before
  // serve() runs.
  if (g_listen_fd < 0 || ::bind(g_listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(g_listen_fd, 16) != 0)
    return fail("De programma-socket kan niet worden gemaakt: " + std::string(std::strerror(errno)));
  ::chmod(g_socket_path.c_str(), 0600);
  return Role::Primary;
}

void SingleInstance::serve(std::function<void(SecondLaunch)> on_second) {
  g_on_second = std::move(on_second);
  if (g_listen_fd >= 0) g_unix_fd_add(g_listen_fd, G_IO_IN, on_connection, nullptr);
}

void SingleInstance::release() {
  // The socket path is removed while the lock is still held; in the other order this could delete
  // the socket of a new primary.
  if (g_listen_fd >= 0) {
    ::close(g_listen_fd);
    g_listen_fd = -1;
    ::unlink(g_socket_path.c_str());
  }
  if (g_lock_fd >= 0) {
    ::close(g_lock_fd);
    g_lock_fd = -1;
  }
}

}  // namespace od::webview
