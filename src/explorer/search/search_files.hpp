// search_files: resolve the root, take a scan (cached or fresh), filter it, answer SearchResult.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/memory_budget.hpp"
#include "common/result.hpp"
#include "explorer/dir_listing.hpp"
#include "explorer/search/search_query.hpp"
#include "explorer/search/search_scan.hpp"

namespace od::explorer {

class StatusStore;

struct SearchResult {
  std::string root;  // display path of the canonical root
  std::vector<DirEntry> hits;
  std::uint64_t total = 0;
  std::uint64_t scanned = 0;
  bool truncated = false;
  std::uint64_t elapsed_ms = 0;
  // The result's share of the memory budget, held until its answer text is made and the result is gone.
  MemoryBudget::Lease memory;
};

void to_json(Json& j, const SearchResult& r);
// The same JSON as text, written hit by hit: a hundred thousand hits as one JSON value first would take
// several times the memory of the text.
std::string search_result_text(const SearchResult& r);

// Errors: the file-error text for the root as sent when it cannot be resolved, "Dit is geen map: " + the
// root as sent, the file-error text when the root cannot be listed, or the text of a failed scan.
Result<SearchResult> search_files(const SearchQuery& query, const StatusStore* statuses,
                                  SearchCache& cache = process_search_cache(),
                                  const ScanSettings& settings = {});

}  // namespace od::explorer
