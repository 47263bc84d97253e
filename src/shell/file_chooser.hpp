// The system's file chooser as the page asks for it: the options checked, the window host asked on its
// main thread, and the chosen paths answered in the page's path text.
#pragma once
#include <optional>
#include <string>

#include "common/command.hpp"
#include "webview/host.hpp"

namespace od::shell {

// The page's options {directory, multiple, title, defaultPath}, each optional; the problem as the decoder
// words it, or nullopt when they fit.
std::optional<std::string> pick_options_problem(const Json& options);

// Waits for the user; call it off the main thread. Answers null when cancelled, else the chosen path (an
// array of them with `multiple`). The start folder follows the rule of every path argument.
Answer pick_paths(webview::Host* host, const std::string& window, const Json& options);

}  // namespace od::shell
