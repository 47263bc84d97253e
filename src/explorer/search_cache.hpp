// The cache of search scans. Writers of files call clear_search_cache() first so that the next search
// reads the disk again.
#pragma once

namespace od::explorer {

void clear_search_cache();

}  // namespace od::explorer
