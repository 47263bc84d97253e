#include "explorer/search_cache.hpp"

#include "explorer/search/search_scan.hpp"

namespace od::explorer {

// Running searches keep their shared scan lists; only the cache lets go of them.
void clear_search_cache() { process_search_cache().clear(); }

}  // namespace od::explorer
