// The running application: configuration, folders, shared state, the dispatcher and the window host.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/command.hpp"
#include "shell/config.hpp"
#include "shell/dispatcher.hpp"
#include "webview/host.hpp"
#include "webview/update/updater.hpp"

namespace od::shell {

class App {
 public:
  explicit App(AppContext config);

  const AppContext& config() const { return config_; }
  const AppFolders& folders() const { return folders_; }
  void set_folders(AppFolders folders) { folders_ = std::move(folders); }
  StateRegistry& state() { return state_; }
  webview::Host* host() { return host_; }
  Dispatcher& dispatcher() { return *dispatcher_; }

  // Wires the dispatcher to a host (the host delivers events and owns the windows).
  void attach(webview::Host& host);

  // Every page request for a command, the shell's services included, goes through the dispatcher. `done` is
  // called once, from any thread.
  void ipc(std::string command, std::string window, RequestBody body, std::function<void(Answer)> done);

  // Opens "venster-N" with an optional start location; the error is the user's text. Any thread.
  Result<void> open_new_window(std::optional<std::string> location);

  std::atomic<std::uint32_t>& window_counter() { return counter_; }

  webview::update::Updater& updater() { return *updater_; }
  // The arguments the program was started with (without the program), for a restart.
  void set_arguments(std::vector<std::string> args) { arguments_ = std::move(args); }
  // Starts the installed program again (the new version after an update) and ends this one.
  Result<void> restart();

 private:
  AppContext config_;
  AppFolders folders_;
  StateRegistry state_;
  webview::Host* host_ = nullptr;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::atomic<std::uint32_t> counter_{1};
  std::unique_ptr<webview::update::Updater> updater_;
  std::vector<std::string> arguments_;
};

// The update service's settings from the configuration.
webview::update::UpdateSettings update_settings(const AppContext& config);

// Prepares the shared state before any page request; an error ends the program.
Result<void> setup_app(App& app);

// The whole life of the process; never returns.
[[noreturn]] void run(int argc, char** argv);

}  // namespace od::shell
