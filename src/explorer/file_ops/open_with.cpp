/*
 * Lists the programs that can open a file, starts one of them, and shows an item in the file
 * manager. Listing and launching both begin with dotted_extension, so a path without a usable
 * extension is refused before the platform is asked. The list is built from the file name alone
 * and passes through order_apps, while a launch needs the whole path. Revealing has no extension
 * rule and asks only that the path exists.
 */
#include "explorer/file_ops/open_with.hpp"

#include <algorithm>

#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/file_ops/file_ops.hpp"
#include "platform/file_manager.hpp"

namespace od::explorer {

void to_json(Json& j, const OpenWithApp& a) {
  j = Json::object();
  j["id"] = a.id;
  j["name"] = a.name;
  j["isDefault"] = a.is_default;
}

Result<std::string> dotted_extension(const std::string& path) {
  const Error none{"Dit bestand heeft geen extensie; kies een app via \"Andere app kiezen\""};
  std::string_view name = file_name(path, kNativePathStyle);
  if (name.empty() || name == "..") return none;
  auto dot = name.rfind('.');
  // A dot at position 0 starts a hidden name such as ".profile", not an extension. "a.tar.gz"
  // gives ".gz".
  if (dot == std::string_view::npos || dot == 0) return none;
  return "." + lossy_utf8(name.substr(dot + 1));
}

std::vector<OpenWithApp> order_apps(const platform::AppsForType& apps) {
  std::vector<OpenWithApp> list;
  for (const auto& a : apps.recommended)
    list.push_back({a.id, a.name, apps.default_name && *apps.default_name == a.name});
  std::stable_sort(list.begin(), list.end(), [](const OpenWithApp& a, const OpenWithApp& b) {
    if (a.is_default != b.is_default) return a.is_default;
    return to_lower(a.name) < to_lower(b.name);  // byte order in UTF-8; a prefix sorts first
  });
  std::vector<OpenWithApp> out;
  // The sort is stable, so in a run of equal names the app the platform gave first is kept, with
  // its id.
  for (auto& a : list)
    if (out.empty() || out.back().name != a.name) out.push_back(std::move(a));
  return out;
}

Result<std::vector<OpenWithApp>> open_with_apps(const std::string& path) {
  auto ext = dotted_extension(path);
  if (!ext) return fail(ext.error());
  return order_apps(platform::apps_for_file_name(std::string(file_name(path, kNativePathStyle))));
}

Result<void> open_with_app(const std::string& path, const std::string& id) {
  auto ext = dotted_extension(path);
  if (!ext) return fail(ext.error());
  auto launched = platform::launch_recommended(path, id);
  if (!launched) return fail(launched.error());
  if (!*launched) return fail("Deze app is niet meer beschikbaar voor dit bestandstype");
  return ok();
}

Result<void> reveal_path(const std::string& path) {
  if (!path_exists(path)) return fail("Dit bestand of deze map bestaat niet (meer)");
  return platform::reveal_in_folder(path);
}

}  // namespace od::explorer
