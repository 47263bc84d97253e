#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.hpp"
#include "common/staged_file.hpp"
#include "platform/app_dirs.hpp"
#include "shell/allocator_limits.hpp"
#include "shell/app.hpp"
#include "shell/command_line.hpp"
#include "shell/windows.hpp"
#include "webview/assets.hpp"
#include "webview/desktop.hpp"
#include "webview/loopback.hpp"
#include "webview/single_instance.hpp"

namespace od::shell {
namespace {

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // Fast exit: static destructors must not race background threads.
  _exit(101);
}

AppContext build_config() {
  // The configuration is built on its own thread with an 8 MiB stack.
  struct Slot {
    AppContext config;
    bool ok = false;
  } slot;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8u * 1024 * 1024);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    auto* s = static_cast<Slot*>(p);
    try {
      s->config = app_context();
      s->ok = true;
    } catch (...) {}
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &slot) != 0) fatal("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!slot.ok) {
    std::fprintf(stderr, "De ingebouwde configuratie kon niet worden opgebouwd\n");
    _exit(101);
  }
  return slot.config;
}

// Before anything else: --help and --version answer and end here, touching no file.
// The loopback pages' host name, kept in the data folder (for the user alone) so that the browser keeps the
// page's settings (its storage belongs to the origin) from one start to the next. Without a data folder: a
// new name each start.
std::string page_host_name(const std::string& app_id) {
  auto dir = platform::data_dir(app_id);
  if (!dir || !platform::ensure_dir(*dir)) return webview::random_host_name();
  const std::string path = *dir + "/paginanaam";
  std::string kept;
  if (read_whole_file(path, 256, kept) && webview::is_page_host_name(kept)) return kept;
  std::string name = webview::random_host_name();
  StagedFile file(path);
  if (file.open(0600) != 0 || write_all(file.fd(), name) != 0 || file.commit_replacing(true) != 0)
    return webview::random_host_name();
  return name;
}

CommandLine options_or_exit(int argc, char** argv) {
  CommandLine cl = parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (cl.action) {
    case CommandLine::Action::Run:
      return cl;
    case CommandLine::Action::Help:
      std::fputs(usage_text().c_str(), stdout);
      std::fflush(stdout);
      _exit(0);
    case CommandLine::Action::Version:
      std::printf("%s %s\n", AppContext{}.product.c_str(), AppContext{}.version.c_str());
      std::fflush(stdout);
      _exit(0);
    case CommandLine::Action::Invalid:
      break;
  }
  std::fprintf(stderr, "orvalde: %s\n\n%s", cl.error.c_str(), usage_text().c_str());
  std::fflush(stderr);
  _exit(kUsageExitCode);
}

}  // namespace

[[noreturn]] void run(int argc, char** argv) {
  limit_allocator();
  const CommandLine options = options_or_exit(argc, argv);
  App app(build_config());
  char cwd[4096];
  const std::string here = ::getcwd(cwd, sizeof cwd) ? cwd : "";
  // A file opened from the desktop: the first window shows its folder.
  const auto start = start_location(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), here);

  // Before any window or state file: a second start hands over to the running process and ends here.
  bool single = false;
  if (auto dir = platform::runtime_dir(app.config().identifier)) {
    webview::SecondLaunch self;
    self.cwd = here;
    for (int i = 1; i < argc; ++i) self.args.emplace_back(argv[i]);
    auto role = webview::SingleInstance::acquire(*dir, self);
    if (role && *role == webview::SingleInstance::Role::HandedOver) _exit(0);
    if (!role) {
      std::fprintf(stderr, "Orvalde: %s\n", role.error().c_str());
      if (role.error().find("reageert niet") != std::string::npos) _exit(1);
    }
    single = role.ok();
  }
  if (single) {
    // The version before an update waits beside us until this one has started.
    std::thread([dir = app.updater().settings().target.install_dir] {
      if (!dir.empty()) webview::update::remove_previous_version(dir);
    }).detach();
  }
  app.set_arguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  static webview::AssetStore assets(webview::embedded_assets());

  auto ipc = [&app](std::string command, std::string window, RequestBody body,
                    std::function<void(Answer)> done) {
    app.ipc(std::move(command), std::move(window), std::move(body), std::move(done));
  };
  auto body_limit = [&app](const std::string& command) { return app.dispatcher().body_limit(command); };
  std::unique_ptr<webview::Host> host;
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // WebKit's compositing stays on, also without a GPU: without it every change, down to a keystroke,
  // repaints the whole window in software (about 200 ms a key without a GPU).
  if (!options.serve && display)
    host = webview::make_desktop_host(assets, ipc, app.config().identifier, body_limit);
  if (!host) {
    webview::LoopbackHost::Options lo;
    lo.port = options.port;
    lo.port_fixed = options.port_fixed;
    lo.host_name = page_host_name(app.config().identifier);
    lo.assets = &assets;
    lo.ipc = ipc;
    lo.body_limit = body_limit;
    host = std::make_unique<webview::LoopbackHost>(std::move(lo));
  }
  app.attach(*host);
  if (single)
    webview::SingleInstance::serve([&app](webview::SecondLaunch launch) {
      // A file opened from the desktop shows its folder; a failure shows nothing.
      (void)app.open_new_window(start_location(launch.args, launch.cwd));
    });

  int code = host->run([&] {
    const auto& w = app.config().main_window;
    webview::WindowSpec spec{w.label,  w.page,      w.title,      w.width,
                             w.height, w.min_width, w.min_height, std::nullopt};
    if (start) spec.url = window_address(*start);
    if (auto r = host->open_window(spec); !r) fatal("Orvalde kon niet starten: " + r.error());
    if (auto r = setup_app(app); !r)
      fatal("Failed to setup app: error encountered during setup hook: " + r.error());
  });
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

}  // namespace od::shell
