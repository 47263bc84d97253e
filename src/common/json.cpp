#include "common/json.hpp"

#ifndef __OPTIMIZE__
template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, od::Json>;
template class std::vector<od::Json>;
template class nlohmann::detail::iter_impl<const od::Json>;
template class nlohmann::detail::serializer<od::Json>;
#endif
