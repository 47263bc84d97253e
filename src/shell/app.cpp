/*
 * Ties the program's parts together: it sends page requests to the dispatcher, opens further
 * windows and restarts the program. The constructor must run on the main thread, whose identity it
 * records for open_new_window. attach must come before ipc and open_new_window, because they use
 * the dispatcher and the host it sets.
 */
#include "shell/app.hpp"

#include <future>
#include <thread>

#include "explorer/search_cache.hpp"
#include "shell/command_table.hpp"
#include "shell/windows.hpp"
#include "webview/restart.hpp"

namespace od::shell {
namespace {
std::thread::id g_main_thread;
}

App::App(AppContext config)
    : config_(std::move(config)),
      updater_(std::make_unique<webview::update::Updater>(update_settings(config_))) {
  g_main_thread = std::this_thread::get_id();
}

void App::attach(webview::Host& host) {
  host_ = &host;
  CommandContext base;
  base.state = &state_;
  base.events = &host;
  base.folders = &folders_;
  base.post_main = [this](std::function<void()> fn) { host_->post(std::move(fn)); };
  base.native_window = [this](const std::string& label) { return host_->native_window(label); };
  dispatcher_ = std::make_unique<Dispatcher>(command_table(*this), base, explorer::clear_search_cache);
}

void App::ipc(std::string command, std::string window, RequestBody body, std::function<void(Answer)> done) {
  Request req{command, std::move(window), std::move(body)};
  // The request gets a copy of the name, since the original is still needed for the error text
  // when the dispatcher does not accept the command.
  if (!dispatcher_->invoke_handler(std::move(req), done)) done(Answer::error(not_found_text(command)));
}

Result<void> App::open_new_window(std::optional<std::string> location) {
  // The location is captured by value, so the copy of this lambda posted to the main thread does
  // not depend on the caller's variables.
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
  // On the main thread the window is made directly: posting the task and then waiting for it would
  // block the very thread that has to run it.
  if (std::this_thread::get_id() == g_main_thread) return create();
  // Windows are made on the main thread; the task waits for the outcome.
  auto promise = std::make_shared<std::promise<Result<void>>>();
  auto future = promise->get_future();
  host_->post([promise, create] { promise->set_value(create()); });
  return future.get();
}

Result<void> App::restart() {
  const auto& target = updater_->settings().target;
  if (target.install_dir.empty())
    return fail("Orvalde kan niet opnieuw starten: het programmabestand is niet te vinden");
  std::vector<std::string> argv{target.install_dir + "/" + target.exe_name};
  argv.insert(argv.end(), arguments_.begin(), arguments_.end());
  // The new process is started before this one quits, so a failed start leaves the running program
  // open and returns the error. Quitting is posted to the host, which lets this call return its
  // answer first.
  if (auto r = webview::start_again(argv); !r) return r;
  if (host_) host_->post([this] { host_->quit(0); });
  return ok();
}

}  // namespace od::shell
