// With optimisation there is nothing to compile here (see json.hpp), not even the library's header.
#ifndef __OPTIMIZE__
#include "common/json.hpp"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, od::Json>;
template class std::vector<od::Json>;
template class nlohmann::detail::iter_impl<const od::Json>;
template class nlohmann::detail::serializer<od::Json>;
#endif
