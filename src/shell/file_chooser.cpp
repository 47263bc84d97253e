/*
 * Checks the page's chooser options, passes them to the window host and waits for the user's
 * choice. pick_options_problem reports wrong types in the decoder's words; pick_paths reads the
 * same keys through helpers that fall back to a default. The waiting thread is released by a
 * promise that the host's callback fulfils.
 */
#include "shell/file_chooser.hpp"

#include <future>
#include <memory>

#include "common/json_describe.hpp"
#include "common/paths.hpp"

namespace od::shell {

// A null counts as absent, and keys other than these four are ignored.
std::optional<std::string> pick_options_problem(const Json& options) {
  if (!options.is_object()) return "invalid type: " + describe_json_value(options) + ", expected a map";
  for (const char* key : {"directory", "multiple"}) {
    auto it = options.find(key);
    if (it != options.end() && !it->is_null() && !it->is_boolean())
      return std::string("`") + key + "`: invalid type: " + describe_json_value(*it) + ", expected a boolean";
  }
  for (const char* key : {"title", "defaultPath"}) {
    auto it = options.find(key);
    if (it != options.end() && !it->is_null() && !it->is_string())
      return std::string("`") + key + "`: invalid type: " + describe_json_value(*it) + ", expected a string";
  }
  return std::nullopt;
}

namespace {

bool flag(const Json& options, const char* key, bool otherwise) {
  auto it = options.find(key);
  return it != options.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

std::optional<std::string> text(const Json& options, const char* key) {
  auto it = options.find(key);
  if (it == options.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Answer pick_paths(webview::Host* host, const std::string& window, const Json& options) {
  if (!host) return Answer::error("Venster niet gevonden");
  webview::PickOptions pick;
  // Without options the chooser picks one folder. The default title depends on this flag, so it is
  // read first.
  pick.directory = flag(options, "directory", true);
  pick.multiple = flag(options, "multiple", false);
  pick.title = text(options, "title").value_or(pick.directory ? "Map kiezen" : "Bestand kiezen");
  // An empty defaultPath means no start folder and does not reach path_argument.
  if (auto start = text(options, "defaultPath"); start && !start->empty()) {
    auto native = path_argument(*start);
    if (!native) return Answer::error(native.error());
    pick.start = std::move(*native);
  }
  auto promise = std::make_shared<std::promise<webview::PickResult>>();
  auto answered = promise->get_future();
  host->post([host, window, pick = std::move(pick), promise]() mutable {
    host->pick_paths(window, std::move(pick),
                     [promise](webview::PickResult r) { promise->set_value(std::move(r)); });
  });
  webview::PickResult result = answered.get();
  if (!result) return Answer::error(result.error());
  // The result has two layers: an error was handled above, and an empty optional means the user
  // cancelled.
  if (!*result) return Answer::null();
  Json texts = Json::array();
  for (const auto& p : **result) texts.push_back(display_path(p));
  // The flag is read from the options again because pick was moved into the job. With it, even one
  // path is answered as an array; without it, at(0) needs the host to return at least one path.
  if (flag(options, "multiple", false)) return Answer::json(std::move(texts));
  return Answer::json(texts.at(0));
}

}  // namespace od::shell
