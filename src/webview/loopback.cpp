/*
 * Serves the program's windows as web pages on this machine, each known by its own session cookie.
 * run() binds the port, calls ready, makes the main window's launch address, starts the server and
 * stays in the GLib main loop until quit(). A request head goes through admit(), which finds the
 * calling window; handle() then answers from launch(), events() or the router, whose commands
 * post() carries to the main loop. mutex_ guards the windows, sessions, launch tokens and
 * subscribers; where a subscriber's mutex is needed as well, mutex_ is taken first.
 */
#include "webview/loopback.hpp"

#include <glib.h>
#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace od::webview {

namespace {

// Two digits per byte: 0xa7 splits into 10 and 7 and gives "a7". At most 32 bytes are made; a
// larger size is cut to that.
std::string random_hex(std::size_t size) {
  unsigned char bytes[32];
  size = std::min(size, sizeof bytes);
  std::size_t got = 0;
  // getrandom may return fewer bytes than asked, or be interrupted by a signal, so the loop goes
  // on with the rest.
  while (got < size) {
    ssize_t n = ::getrandom(bytes + got, size - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

constexpr std::string_view kHostPrefix = "od-", kHostSuffix = ".localhost";

}  // namespace

std::string random_token() { return random_hex(32); }

std::string random_host_name() {
  return std::string(kHostPrefix) + random_hex(16) + std::string(kHostSuffix);
}

bool is_page_host_name(std::string_view name) {
  if (name.size() != kHostPrefix.size() + 32 + kHostSuffix.size() || !name.starts_with(kHostPrefix) ||
      !name.ends_with(kHostSuffix))
    return false;
  std::string_view hex = name.substr(kHostPrefix.size(), 32);
  // Capitals are refused: browsers send host names in lower case, and caller() compares the Host
  // header byte for byte.
  return std::all_of(hex.begin(), hex.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

void run_posted(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
}

// One answer for admit() and launch(), so a wrong host, a missing session and a spent launch token
// look the same to the client.
RouteResponse forbidden() {
  RouteResponse r;
  r.status = 403;
  r.set("Content-Type", "text/plain; charset=utf-8");
  r.body = "Geen toegang";
  r.set("Referrer-Policy", "no-referrer");
  return r;
}

}  // namespace

// options_ is built first, because the router and the server take their settings from it. A host
// name of another form is replaced there; assets must not be null.
LoopbackHost::LoopbackHost(Options options)
    : options_([&] {
        if (!is_page_host_name(options.host_name)) options.host_name = random_host_name();
        return std::move(options);
      }()),
      router_(
          *options_.assets,
          [this](std::string command, std::string window, RequestBody body,
                 std::function<void(Answer)> done) {
            // Commands are dispatched on the main thread, like the desktop transport does.
            post([ipc = options_.ipc, command = std::move(command), window = std::move(window),
                  body = std::move(body), done = std::move(done)]() mutable {
              ipc(std::move(command), std::move(window), std::move(body), std::move(done));
            });
          },
          "loopback", options_.path_style, options_.body_limit, &job_memory()),
      server_(options_.limits),
      loop_(g_main_loop_new(nullptr, FALSE)) {}

LoopbackHost::~LoopbackHost() {
  // Set before the wake-ups, which are sent under each subscriber's mutex: a stream between
  // testing closing_ and falling asleep would otherwise miss its wake-up and sleep for up to 15
  // seconds while stop() waits for its worker.
  closing_ = true;
  {
    std::lock_guard lock(mutex_);
    for (const auto& s : subscribers_) {
      std::lock_guard sl(s->mutex);
      s->wake.notify_one();
    }
  }
  // mutex_ must be free here: streams that end take it to leave subscribers_.
  server_.stop();
  g_main_loop_unref(loop_);
}

// On the thread that owns the default main context, fn runs before post() returns; from other
// threads it is queued while the loop runs. A caller must therefore not hold a lock that fn takes.
void LoopbackHost::post(std::function<void()> fn) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        run_posted(data);
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Caller holds mutex_. Each call adds a new token; earlier ones for the same label stay valid
// until used.
std::string LoopbackHost::launch_address(const std::string& label) {
  std::string token = random_token();
  launches_[token] = label;
  return "http://" + our_host() + "/__launch/" + token;
}

Result<void> LoopbackHost::open_window(const WindowSpec& spec) {
  std::lock_guard lock(mutex_);
  if (windows_.count(spec.label)) return fail("Er is al een venster met het label " + spec.label);
  // The session is known from here on, but caller() accepts it only once launch() has set
  // launched.
  Window w{random_token(), spec.url, spec.title, false};
  sessions_[w.session] = spec.label;
  windows_[spec.label] = w;
  // The main window's address is printed by run(); later windows are announced on standard error.
  if (server_.port() != 0 && spec.label != "main")
    std::fprintf(stderr, "Orvalde: %s %s\n", spec.label.c_str(), launch_address(spec.label).c_str());
  return ok();
}

std::vector<WindowState> LoopbackHost::windows() {
  std::lock_guard lock(mutex_);
  std::vector<WindowState> out;
  for (const auto& [label, w] : windows_) out.push_back({label, false, std::nullopt, std::nullopt});
  return out;
}

bool LoopbackHost::has_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  return windows_.count(label) != 0;
}

bool LoopbackHost::set_title(const std::string& label, const std::string& title) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return false;
  it->second.title = title;
  return true;
}

void LoopbackHost::emit(std::string_view event, const Json& payload) {
  std::string data = Json{{"event", event}, {"payload", payload}}.dump();
  std::lock_guard lock(mutex_);
  for (const auto& s : subscribers_) {
    {
      std::lock_guard sl(s->mutex);
      // A subscriber with 10000 events waiting gets no new ones until its stream takes the batch,
      // which bounds the memory a stalled page can use.
      if (s->events.size() < 10000) s->events.push_back(data);
    }
    s->wake.notify_one();
  }
}

std::string LoopbackHost::our_host() const {
  return options_.host_name + ":" + std::to_string(server_.port());
}

std::optional<std::string> LoopbackHost::caller(const HttpRequest& req) const {
  auto header = [&](const char* name) -> const std::string* {
    auto it = req.headers.find(name);
    return it == req.headers.end() ? nullptr : &it->second;
  };
  const bool reading = req.method == "GET" || req.method == "HEAD";
  const std::string* host = header("host");
  const std::string* cookie = header("cookie");
  if (!host || !cookie || *host != our_host()) return std::nullopt;
  // The request must also show that it comes from our origin, wherever it can: its Origin (pages elsewhere
  // send theirs) and its fetch metadata.
  if (const std::string* origin = header("origin")) {
    // The port counts too: for a Host ending in :4000, an Origin ending in :4001 is refused.
    if (*origin != "http://" + *host) return std::nullopt;
  } else if (!reading) {
    return std::nullopt;
  }
  if (const std::string* site = header("sec-fetch-site")) {
    // "none": the user opened our address; "same-site" includes pages of other names below localhost.
    if (*site != "same-origin" && !(*site == "none" && reading)) return std::nullopt;
  }
  // Any valid session among those sent: a cookie of our name that another page tossed in beside ours must
  // not lock the window out.
  std::lock_guard lock(mutex_);
  for (const std::string& session : cookie_values(*cookie, "od_session")) {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) continue;
    auto w = windows_.find(it->second);
    if (w != windows_.end() && w->second.launched) return it->second;
  }
  return std::nullopt;
}

Admission LoopbackHost::admit(HttpRequest& head) const {
  Admission a;
  if (head.path.starts_with("/__launch/")) return a;  // checked by launch(); it has no body
  auto label = caller(head);
  if (!label) {
    a.refusal = forbidden();
    return a;
  }
  // handle() passes this on as the calling window, so the label comes from the session and not
  // from anything the page says.
  head.window = *label;
  a.body_limit = router_.body_limit(head.path);
  return a;
}

HttpReply LoopbackHost::launch(const HttpRequest& req) {
  HttpReply reply;
  auto host = req.headers.find("host");
  auto site = req.headers.find("sec-fetch-site");
  // A launch address is opened by the user, never by another page.
  if (req.method != "GET" || host == req.headers.end() || host->second != our_host() ||
      (site != req.headers.end() && site->second != "none" && site->second != "same-origin")) {
    reply.response = forbidden();
    return reply;
  }
  std::lock_guard lock(mutex_);
  auto it = launches_.find(req.path.substr(10));
  if (it == launches_.end()) {
    reply.response = forbidden();
    return reply;
  }
  // The label is used before the erase below, which destroys it. That erase makes the address work
  // once: a second opening finds no token and gets the 403.
  Window& w = windows_[it->second];
  w.launched = true;
  launches_.erase(it);
  reply.response.status = 303;
  reply.response.set("Set-Cookie", "od_session=" + w.session + "; HttpOnly; SameSite=Strict; Path=/");
  reply.response.set("Location", "/" + w.url);
  reply.response.set("Cache-Control", "no-store");
  reply.response.set("Referrer-Policy", "no-referrer");
  return reply;
}

HttpReply LoopbackHost::events() {
  HttpReply reply;
  reply.response.set("Content-Type", "text/event-stream");
  reply.response.set("Cache-Control", "no-store");
  // Subscribed only once the stream runs: a stream the transport refuses leaves nothing behind.
  reply.stream = [this](const std::function<bool(const std::string&)>& write) {
    auto sub = std::make_shared<Subscriber>();
    {
      std::lock_guard lock(mutex_);
      subscribers_.insert(sub);
    }
    bool alive = write(": verbonden\n\n");
    while (alive && !closing_) {
      std::unique_lock sl(sub->mutex);
      // A timeout leaves the batch empty and so sends a ping; its failed write is how a stream
      // without events learns that the client has gone.
      sub->wake.wait_for(sl, std::chrono::seconds(15), [&] { return !sub->events.empty() || closing_; });
      std::deque<std::string> batch;
      // Taken in one swap and written without the lock: emit() holds mutex_ while it waits for
      // this mutex, so a slow client would otherwise hold up other requests.
      batch.swap(sub->events);
      sl.unlock();
      if (batch.empty()) alive = write(": ping\n\n");
      for (const auto& e : batch)
        if (alive) alive = write("data: " + e + "\n\n");
    }
    std::lock_guard lock(mutex_);
    subscribers_.erase(sub);
  };
  return reply;
}

HttpReply LoopbackHost::handle(HttpRequest& req) {
  if (req.path.starts_with("/__launch/")) return launch(req);
  if (req.path == "/events") return events();
  RouteRequest rr{req.method, req.path, req.headers, std::move(req.body), req.window};
  // The worker waits here for the router's answer, which may come from another thread. The
  // callback notifies under the lock, so this frame cannot end, and take cv with it, before the
  // notify is done.
  std::mutex m;
  std::condition_variable cv;
  std::optional<RouteResponse> result;
  router_.handle(std::move(rr), [&](RouteResponse r) {
    std::lock_guard lock(m);
    result = std::move(r);
    cv.notify_one();
  });
  // Locked only after the hand-over, so an answer given on this same thread does not deadlock.
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return result.has_value(); });
  HttpReply reply;
  reply.response = std::move(*result);
  // Our name is the only thing that keeps the session cookie from other programs: no address of ours
  // goes to another site, not even the origin.
  reply.response.set("Referrer-Policy", "no-referrer");
  return reply;
}

int LoopbackHost::run(std::function<void()> ready) {
  std::string error;
  // With port_fixed set, a failed bind is tried once more with port 0, any free port; without it
  // the first failure ends run() with 1.
  if (!server_.bind(options_.port, error)) {
    if (!options_.port_fixed || !server_.bind(0, error)) {
      std::fprintf(stderr, "Orvalde: kan niet luisteren op 127.0.0.1: %s\n", error.c_str());
      return 1;
    }
  }
  // After the bind, so that windows opened by ready have a port for their addresses, and without
  // mutex_, which open_window() takes.
  ready();
  std::string address;
  {
    std::lock_guard lock(mutex_);
    address = launch_address("main");
  }
  server_.start([this](HttpRequest& head) { return admit(head); },
                [this](HttpRequest& req) { return handle(req); });
  if (options_.announce) {
    options_.announce(address);
  } else {
    std::printf("Orvalde: %s\n", address.c_str());
    std::fflush(stdout);
  }
  g_main_loop_run(loop_);
  return exit_code_;
}

void LoopbackHost::quit(int code) {
  exit_code_ = code;
  g_main_loop_quit(loop_);
}

}  // namespace od::webview
