#include "shell/app.hpp"

#include <future>
#include <thread>

#include "platform/known_folders.hpp"
#include "platform/spawn.hpp"
#include "shell/command_table.hpp"
#include "shell/file_commands.hpp"
#include "shell/windows.hpp"

namespace od::shell {
namespace {
std::thread::id g_main_thread;
}

App::App(AppContext config) : config_(std::move(config)) { g_main_thread = std::this_thread::get_id(); }

void App::attach(webview::Host& host) {
  host_ = &host;
  CommandContext base;
  base.state = &state_;
  base.events = &host;
  base.folders = &folders_;
  base.post_main = [this](std::function<void()> fn) { host_->post(std::move(fn)); };
  base.native_window = [this](const std::string& label) { return host_->native_window(label); };
  dispatcher_ = std::make_unique<Dispatcher>(command_table(*this), base);
}

void App::ipc(std::string command, std::string window, RequestBody body, std::function<void(Answer)> done) {
  if (command.starts_with("plugin:")) {
    if (auto refusal = acl_refusal(window, command)) return done(Answer::error(*refusal));
    return done(service_call(command, window, body));
  }
  // Only pages of our own windows may call.
  if (!is_app_window_label(window)) return done(Answer::error("Geen toegang voor dit venster"));
  Request req{command, window, std::move(body)};
  if (!dispatcher_->invoke_handler(std::move(req), done)) done(Answer::error(not_found_text(command)));
}

Answer App::service_call(const std::string& key, const std::string& window, const RequestBody& body) {
  const Json& args = body.json;
  if (key == "plugin:app|version") return Answer::json(config_.version);
  if (key == "plugin:app|name") return Answer::json(config_.product);
  if (key == "plugin:app|identifier") return Answer::json(config_.identifier);
  if (key == "plugin:app|installer_type") return Answer::json(config_.installer_type);
  if (key == "plugin:window|set_title") {
    if (!args.contains("value") || !args["value"].is_string()) return Answer::error("Titel ontbreekt");
    std::string label =
        args.contains("label") && args["label"].is_string() ? args["label"].get<std::string>() : window;
    if (!host_->set_title(label, args["value"].get<std::string>()))
      return Answer::error("Venster niet gevonden");
    return Answer::null();
  }
  if (key == "plugin:path|resolve_directory") {
    if (!args.contains("directory") || !args["directory"].is_string()) return Answer::error("Map ontbreekt");
    return Answer::from(platform::known_folder(args["directory"].get<std::string>()));
  }
  if (key == "plugin:opener|open_url") {
    if (!args.contains("url") || !args["url"].is_string()) return Answer::error("Adres ontbreekt");
    std::string url = args["url"];
    if (!url_in_scope(url)) return Answer::error("Dit adres mag niet worden geopend: " + url);
    if (url.rfind("ms-windows-store:", 0) == 0)
      return Answer::error("Op dit systeem is geen programma voor Microsoft Store-koppelingen");
    return Answer::from(platform::spawn_detached({"xdg-open", url}));
  }
  return Answer::error("Niet ondersteund: " + key);
}

Result<void> App::open_new_window(std::optional<std::string> location) {
  auto create = [this, location]() -> Result<void> {
    std::vector<WindowReport> reports;
    for (const auto& w : host_->windows()) {
      WindowReport r{w.label, w.focused, w.scale, std::nullopt};
      if (w.outer_position) r.outer_position = Point{w.outer_position->first, w.outer_position->second};
      reports.push_back(r);
    }
    webview::WindowSpec spec;
    spec.label = next_window_label(counter_, [this](const std::string& l) { return host_->has_window(l); });
    spec.url = window_address(location ? std::optional<std::string_view>(*location) : std::nullopt);
    spec.title = config_.main_window.title;
    spec.width = config_.main_window.width;
    spec.height = config_.main_window.height;
    spec.min_width = config_.main_window.min_width;
    spec.min_height = config_.main_window.min_height;
    if (auto p = place_new_window(reports)) spec.position = std::make_pair(p->x, p->y);
    auto r = host_->open_window(spec);
    if (!r) return fail("Nieuw venster openen mislukt: " + r.error());
    return ok();
  };
  if (std::this_thread::get_id() == g_main_thread) return create();
  // Windows are made on the main thread; the task waits for the outcome.
  auto promise = std::make_shared<std::promise<Result<void>>>();
  auto future = promise->get_future();
  host_->post([promise, create] { promise->set_value(create()); });
  return future.get();
}

std::vector<CommandRow> shell_commands(App& app) {
  return {
      {"new_window",
       Kind::Task,
       {{"location", ArgType::OptString}},
       [&app](const CommandContext&, const Args& a) {
         return Answer::from(app.open_new_window(a.opt_str("location")));
       }},
      {"open_path",
       Kind::Inline,
       {{"path", ArgType::String}},
       [](const CommandContext&, const Args& a) { return Answer::from(open_path(a.str("path"))); }},
      {"write_new_file",
       Kind::Inline,
       {},
       [](const CommandContext&, const Args& a) { return Answer::from(write_new_file(a.body())); },
       true},
      {"copy_files_to_clipboard",
       Kind::Inline,
       {{"paths", ArgType::StringList}, {"cut", ArgType::Bool}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(copy_files_to_clipboard(a.strings("paths"), a.boolean("cut")));
       }},
  };
}

}  // namespace od::shell
