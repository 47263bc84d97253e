// The parts of the setup hook: the shared state loaded from the data folder, and the rate refresher.
#pragma once
#include "common/result.hpp"

namespace od::shell {

class App;

// Resolves the folders and registers the status store and the rate state (first registration wins).
// Missing or damaged state files give empty state; nothing is written and no folder is made.
Result<void> load_shared_state(App& app);

}  // namespace od::shell
