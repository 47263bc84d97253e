#include "webview/router.hpp"

#include <new>

#include "common/json.hpp"
#include "common/json_limits.hpp"
#include "common/paths.hpp"
#include "common/xml_escape.hpp"

namespace od::webview {

namespace {

// Smaller answers never wait for memory.
constexpr std::size_t kLargeAnswer = 1u << 20;

}  // namespace

const char* const kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'; worker-src 'self' blob:; "
    "frame-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'none'";

Router::Router(const AssetStore& assets, IpcCall ipc, std::string transport, std::string path_style,
               BodyLimit body_limit, MemoryBudget* answers)
    : assets_(assets),
      ipc_(std::move(ipc)),
      transport_(std::move(transport)),
      path_style_(std::move(path_style)),
      body_limit_(std::move(body_limit)),
      answers_(answers) {}

std::uint64_t Router::body_limit(std::string_view path) const {
  if (!path.starts_with("/ipc/")) return 0;
  return body_limit_ ? body_limit_(percent_decode(path.substr(5))) : kJsonBodyLimit;
}

RouteResponse Router::answer_response(const Answer& a) {
  RouteResponse r;
  r.set("Cache-Control", "no-store");
  switch (a.kind()) {
    case Answer::Kind::Json:
      r.set("Content-Type", "application/json");
      r.body = a.text();
      break;
    case Answer::Kind::Bytes:
      r.set("Content-Type", "application/octet-stream");
      r.body.assign(a.bytes_value().begin(), a.bytes_value().end());
      break;
    case Answer::Kind::Error:
      r.status = 422;
      r.set("Content-Type", "application/json");
      r.body = a.text();
      break;
  }
  return r;
}

RouteResponse Router::asset(const RouteRequest& req) const {
  RouteResponse r;
  auto found = assets_.lookup(req.path);
  if (!found) {
    r.status = 404;
    r.set("Content-Type", "text/plain; charset=utf-8");
    r.body = "Niet gevonden";
    return r;
  }
  r.set("Content-Type", found->mime);
  if (found->mime == "text/html") {
    // The page learns its window and transport from a meta tag, so no inline script is needed.
    Json info = {{"label", req.window}, {"transport", transport_}, {"pathStyle", path_style_}};
    std::string html = *found->bytes;
    std::string meta = "<meta name=\"orvalde-shell\" content=\"" + xml_escape(info.dump()) + "\">";
    auto head = html.find("<head>");
    if (head != std::string::npos) html.insert(head + 6, meta);
    else html.insert(0, meta);
    r.body = std::move(html);
    r.set("Content-Security-Policy", kContentSecurityPolicy);
    r.set("Cache-Control", "no-store");
  } else {
    r.body = *found->bytes;
    if (req.path.starts_with("/assets/")) r.set("Cache-Control", "max-age=31536000, immutable");
  }
  r.set("X-Content-Type-Options", "nosniff");
  return r;
}

void Router::handle(RouteRequest req, std::function<void(RouteResponse)> done) const {
  if (req.path.starts_with("/ipc/")) {
    if (req.method != "POST") {
      RouteResponse r;
      r.status = 405;
      return done(std::move(r));
    }
    std::string command = percent_decode(req.path.substr(5));
    RequestBody body;
    for (const auto& [k, v] : req.headers)
      if (k.starts_with("x-")) body.headers[k] = v;
    auto ct = req.headers.find("content-type");
    if (ct != req.headers.end() && ct->second.starts_with("application/octet-stream")) {
      body.is_bytes = true;
      body.bytes = std::move(req.body);
    } else if (!req.body.empty()) {
      // Nesting is checked before parsing: every later walk of the value (copy, compare, serialise) recurses.
      if (!json_depth_within(
              std::string_view(reinterpret_cast<const char*>(req.body.data()), req.body.size()),
              kMaxJsonDepth))
        return done(answer_response(Answer::error(std::string(kTooDeepJsonText))));
      body.json = Json::parse(req.body.begin(), req.body.end(), nullptr, false);
      if (body.json.is_discarded())
        return done(answer_response(Answer::error("Ongeldige JSON in het verzoek")));
      body.json_text.assign(req.body.begin(), req.body.end());
    }
    ipc_(std::move(command), req.window, std::move(body), [done, answers = answers_](Answer a) {
      RouteResponse r;
      // A long listing goes out while it is read: the page shows its first rows before the folder's end.
      if (a.has_pieces()) {
        r.set("Cache-Control", "no-store");
        r.set("Content-Type", "application/json");
        r.pieces = a.take_pieces();
        return done(std::move(r));
      }
      try {
        r = answer_response(a);
        a = Answer::null();
        // Two hundred folder listings asked for at once would otherwise wait to be sent side by side; the
        // wait is on the worker that made the answer, so no more are made meanwhile.
        if (answers && r.body.size() >= kLargeAnswer)
          r.hold = std::make_shared<MemoryBudget::Lease>(answers->reserve(r.body.size()));
      } catch (const std::bad_alloc&) {  // the answer cannot be copied out: say so instead of never answering
        r = answer_response(Answer::error("Onvoldoende geheugen voor het antwoord"));
      }
      done(std::move(r));
    });
    return;
  }
  if (req.method != "GET" && req.method != "HEAD") {
    RouteResponse r;
    r.status = 405;
    return done(std::move(r));
  }
  if (req.path.starts_with("/file/")) {
    // The same path rules as a command's path argument: absolute, no NUL, names in their text form.
    auto path = path_argument(percent_decode(req.path.substr(6)));
    if (!path) {
      RouteResponse r;
      r.status = 400;
      r.set("Content-Type", "text/plain; charset=utf-8");
      r.body = path.error();
      return done(std::move(r));
    }
    auto range = req.headers.find("range");
    return done(serve_file(
        *path, range == req.headers.end() ? std::nullopt : std::optional<std::string>(range->second)));
  }
  done(asset(req));
}

}  // namespace od::webview
