// JSON for every record that crosses to the interface: ordered, so keys keep the order the records list.
#pragma once
#include <nlohmann/json.hpp>

namespace od {
using Json = nlohmann::ordered_json;
}  // namespace od

// The library is header-only, so every file that builds JSON compiles the same members again, several
// seconds each without optimisation; json.cpp compiles them once. An optimising compiler instantiates
// them anyway to inline them, so there the declarations would only add json.cpp's own time.
#ifndef __OPTIMIZE__
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template struct nlohmann::ordered_map<std::string, od::Json>;
extern template class std::vector<od::Json>;
extern template class nlohmann::detail::iter_impl<const od::Json>;
extern template class nlohmann::detail::serializer<od::Json>;
#endif
