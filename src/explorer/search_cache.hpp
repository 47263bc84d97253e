// The cache of search scans. The dispatcher calls clear_search_cache() before every command that changes
// files, so that the next search reads the disk again.
#pragma once

namespace od::explorer {

void clear_search_cache();

}  // namespace od::explorer
