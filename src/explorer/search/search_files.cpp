#include "explorer/search/search_files.hpp"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/bank_xml.hpp"
#include "explorer/search/search_filter.hpp"

namespace od::explorer {

void to_json(Json& j, const SearchResult& r) {
  j = Json::object();
  j["root"] = r.root;
  Json hits = Json::array();
  hits.get_ref<Json::array_t&>().reserve(r.hits.size());
  for (const auto& h : r.hits) hits.push_back(h);
  j["hits"] = std::move(hits);
  j["total"] = r.total;
  j["scanned"] = r.scanned;
  j["truncated"] = r.truncated;
  j["elapsedMs"] = r.elapsed_ms;
}

Result<SearchResult> search_files(const SearchQuery& query, const StatusStore* statuses, SearchCache& cache,
                                  const ScanSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const std::string as_sent = lossy_utf8(query.root);

  if (has_embedded_nul(query.root)) return fail(describe_io_error(as_sent, EINVAL));
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(query.root.c_str(), nullptr), &::free);
  if (!resolved) return fail(describe_io_error(as_sent, errno));
  const std::string canonical(resolved.get());
  struct stat st {};
  if (::stat(canonical.c_str(), &st) != 0) return fail(describe_io_error(as_sent, errno));
  if (!S_ISDIR(st.st_mode)) return fail("Dit is geen map: " + as_sent);

  auto scan = search_scan_task(canonical, query.fresh, cache, settings);
  if (!scan) return fail(scan.error());

  const SearchCriteria criteria = prepare_criteria(query);
  CollectedHits collected = collect_hits(*scan->entries, criteria, statuses);

  SearchResult result;
  result.root = display_path(canonical);
  result.hits = std::move(collected.hits);
  // Hits carry the kind a listing of their folder would give them.
  for (DirEntry& h : result.hits) {
    if (h.is_dir) continue;
    const std::string native = path_from_text(h.path);  // hit paths are in text form
    const auto slash = native.find_last_of('/');
    if (slash != std::string::npos &&
        is_camt053_xml(std::string_view(native).substr(0, slash), std::string_view(native).substr(slash + 1)))
      h.kind = "bank";
  }
  result.total = collected.total;
  result.scanned = scan->entries->size();
  result.truncated = scan->truncated;
  const auto span = std::chrono::steady_clock::now() - started;
  result.elapsed_ms =
      span.count() < 0
          ? 0
          : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
  return result;
}

}  // namespace od::explorer
