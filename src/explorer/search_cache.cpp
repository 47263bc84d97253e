#include "explorer/search_cache.hpp"

namespace od::explorer {

// Nothing is cached yet; the search fills this in when it keeps scans.
void clear_search_cache() {}

}  // namespace od::explorer
