// Programs that open a file: the list for its type with the default first, opening with one of them,
// and showing an item in the file manager.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "platform/apps.hpp"

namespace od::explorer {

struct OpenWithApp {
  std::string id;
  std::string name;
  bool is_default = false;
};
void to_json(Json& j, const OpenWithApp& a);

// "." + the text after the last dot of the file name, case kept; fails for no dot, a leading dot only,
// no file name or "..".
Result<std::string> dotted_extension(const std::string& path);

// Default first, then by lower-cased name (a shorter prefix first), stable; then a name equal to the one
// kept just before it is dropped.
std::vector<OpenWithApp> order_apps(const platform::AppsForType& apps);

Result<std::vector<OpenWithApp>> open_with_apps(const std::string& path);
Result<void> open_with_app(const std::string& path, const std::string& id);
Result<void> reveal_path(const std::string& path);

}  // namespace od::explorer
