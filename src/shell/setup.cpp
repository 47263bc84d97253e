#include "explorer/status_store.hpp"
#include "platform/app_dirs.hpp"
#include "shell/app.hpp"

namespace od::shell {

Result<void> setup_app(App& app) {
  auto data = platform::data_dir(app.config().identifier);
  if (!data) return fail(data.error());
  auto local = platform::local_dir(app.config().identifier);
  if (!local) return fail(local.error());
  app.set_folders({*data, *local});
  // Shared state is registered here, before the first page request.
  app.state().manage(explorer::StatusStore::load(*data + "/statuses.json"));
  return ok();
}

}  // namespace od::shell
