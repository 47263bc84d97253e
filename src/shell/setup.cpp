#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <thread>

#include "explorer/status_store.hpp"
#include "platform/app_dirs.hpp"
#include "rates/refresh.hpp"
#include "shell/app.hpp"
#include "shell/setup.hpp"

namespace od::shell {
namespace {

[[noreturn]] void fatal(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  _exit(101);
}

// The refresher keeps the rates fresh for the life of the process; it is never joined.
void start_rate_refresher(App& app) {
  static NullEvents no_windows;
  EventSink& events = app.host() ? static_cast<EventSink&>(*app.host()) : no_windows;
  auto state = app.state().get<rates::EcbRates>();
  auto source = app.state().get<rates::RateSource>();
  try {
    std::thread([state, source, &events] {
      rates::ecb_refresh_loop(state, *source, rates::system_now_ms, events);
    }).detach();
  } catch (const std::system_error&) {
    fatal("failed to spawn thread");
  }
}

}  // namespace

Result<void> load_shared_state(App& app) {
  auto data = platform::data_dir(app.config().identifier);
  if (!data) return fail(data.error());
  auto local = platform::local_dir(app.config().identifier);
  if (!local) return fail(local.error());
  auto source = rates::configured_rate_source();
  if (!source) return fail(source.error());
  app.set_folders({*data, *local});

  // A damaged file is kept aside as ".bad" by the first save that would replace it.
  app.state().manage(explorer::StatusStore::load(*data + "/statuses.json"));
  app.state().manage(rates::EcbRates::load(*data + "/" + std::string(rates::kRatesFileName)));
  app.state().manage(std::make_shared<rates::RateSource>(std::move(*source)));
  return ok();
}

Result<void> setup_app(App& app) {
  // Everything is registered before the refresher starts and before the first page request.
  if (auto r = load_shared_state(app); !r) return r;
  start_rate_refresher(app);
  return ok();
}

}  // namespace od::shell
