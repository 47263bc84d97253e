// The update, process and notification services of the shell: check for a newer version, download and
// install it with progress events, start the program again, and desktop notifications.
#include <cstdlib>

#include "shell/app.hpp"
#include "shell/command_table.hpp"
#include "webview/notifications.hpp"
#include "webview/restart.hpp"

namespace od::shell {
namespace {

using webview::update::ProgressEvent;
using webview::update::UpdateOffer;

Json offer_json(const UpdateOffer& offer, const std::string& current) {
  Json j = {{"version", offer.version}, {"currentVersion", current}};
  j["date"] = offer.date ? Json(*offer.date) : Json(nullptr);
  j["body"] = offer.notes ? Json(*offer.notes) : Json(nullptr);
  return j;
}

Json progress_json(const std::string& id, const ProgressEvent& e) {
  switch (e.kind) {
    case ProgressEvent::Started:
      return {{"id", id},
              {"event", "Started"},
              {"data", {{"contentLength", e.content_length ? Json(*e.content_length) : Json(nullptr)}}}};
    case ProgressEvent::Progress:
      return {{"id", id}, {"event", "Progress"}, {"data", {{"chunkLength", e.chunk_length}}}};
    case ProgressEvent::Finished:
      break;
  }
  return {{"id", id}, {"event", "Finished"}, {"data", Json::object()}};
}

std::string option_text(const Json& options, const char* key) {
  auto it = options.find(key);
  return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

webview::update::UpdateSettings update_settings(const AppContext& config) {
  webview::update::UpdateSettings s;
  s.endpoint = config.update.endpoint;
  // A mirror or a test server; https, or http to this machine. The configured key still decides.
  if (const char* url = std::getenv(kUpdateUrlVariable); url && *url) s.endpoint = url;
  s.public_key = decode_update_pubkey(config.update.pubkey).value_or("");
  s.current_version = config.version;
  if (auto exe = webview::own_executable()) {
    auto slash = exe->rfind('/');
    s.target.install_dir = exe->substr(0, slash);
    s.target.exe_name = exe->substr(slash + 1);
  }
  const char* tmp = std::getenv("TMPDIR");
  s.temp_dir = tmp && *tmp ? tmp : "/tmp";
  return s;
}

std::vector<CommandRow> update_commands(App& app) {
  return {
      {"plugin:updater|check",
       Kind::Blocking,
       {},
       [&app](const CommandContext&, const Args&) {
         auto r = app.updater().check();
         if (!r) return Answer::error(r.error());
         if (!*r) return Answer::null();
         return Answer::json(offer_json(**r, app.config().version));
       }},
      // Progress goes out as "update-progress" events carrying the caller's `id`.
      {"plugin:updater|download_and_install",
       Kind::Blocking,
       {{"version", ArgType::String}, {"id", ArgType::String}},
       [&app](const CommandContext& ctx, const Args& a) {
         const std::string id = a.str("id");
         return Answer::from(app.updater().install(a.str("version"), [&ctx, &id](const ProgressEvent& e) {
           ctx.emit("update-progress", progress_json(id, e));
         }));
       }},
      {"plugin:process|restart",
       Kind::Inline,
       {},
       [&app](const CommandContext&, const Args&) { return Answer::from(app.restart()); }},
      {"plugin:notification|is_permission_granted",
       Kind::Blocking,
       {},
       [](const CommandContext&, const Args&) { return Answer::json(webview::notifications_available()); }},
      {"plugin:notification|request_permission",
       Kind::Blocking,
       {},
       [](const CommandContext&, const Args&) {
         return Answer::json(webview::notifications_available() ? "granted" : "denied");
       }},
      // A notification that cannot be shown is no error for the page.
      {"plugin:notification|notify",
       Kind::Blocking,
       {{"options", ArgType::Object}},
       [](const CommandContext&, const Args& a) {
         const Json& o = a.object("options");
         (void)webview::send_notification(option_text(o, "title"), option_text(o, "body"));
         return Answer::null();
       }},
  };
}

}  // namespace od::shell
