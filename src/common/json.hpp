// JSON for every record that crosses to the interface: ordered, so keys keep the order the records list.
#pragma once
#include <nlohmann/json.hpp>

namespace od {
using Json = nlohmann::ordered_json;
}  // namespace od
