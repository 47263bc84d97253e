/*
 * Runs one search from the root as sent to a finished result. The root is first resolved to a
 * canonical directory, which the scan works on, while errors about resolving it show the path as
 * it was sent. After the scan, memory is reserved for the most hits possible, then the filter
 * collects them and a last pass sets their kind. The reservation moves into the result along with
 * the hits. A result becomes JSON either as a value or directly as text, and both forms must keep
 * the same keys.
 */
#include "explorer/search/search_files.hpp"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/unicode.hpp"
#include "explorer/search/search_filter.hpp"
#include "explorer/xml_kind.hpp"

namespace od::explorer {

namespace {

// A hit as a record and as answer text, with room for the text's growth.
constexpr std::uint64_t kAnswerBytesPerHit = 640;
// In bytes. At 640 bytes per hit the limit is reached from 1639 hits: 1638 * 640 is 1,048,320,
// just under 1,048,576.
constexpr std::uint64_t kLargeSearch = 1u << 20;

}  // namespace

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

std::string search_result_text(const SearchResult& r) {
  constexpr auto replace = Json::error_handler_t::replace;
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw on them.
  const auto dump = [&](const Json& j) { return j.dump(-1, ' ', false, replace); };
  // Only an estimate, meant to get by with one allocation. Escaped characters can make the text
  // longer, and then the string simply grows.
  std::size_t size = r.root.size() + 128;
  for (const auto& h : r.hits) size += h.name.size() + h.path.size() + 96;
  std::string out;
  out.reserve(size);
  out += "{\"root\":";
  out += dump(r.root);
  out += ",\"hits\":[";
  for (std::size_t i = 0; i < r.hits.size(); ++i) {
    if (i) out += ',';
    out += dump(r.hits[i]);
  }
  out += "],\"total\":";
  out += std::to_string(r.total);
  out += ",\"scanned\":";
  out += std::to_string(r.scanned);
  out += ",\"truncated\":";
  out += r.truncated ? "true" : "false";
  out += ",\"elapsedMs\":";
  out += std::to_string(r.elapsed_ms);
  out += '}';
  return out;
}

Result<SearchResult> search_files(const SearchQuery& query, const StatusStore* statuses, SearchCache& cache,
                                  const ScanSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const std::string as_sent = lossy_utf8(query.root);

  // c_str() would end at the NUL, so realpath would resolve a shorter path than the one sent.
  if (has_embedded_nul(query.root)) return fail(describe_io_error(as_sent, EINVAL));
  // Given a null buffer, realpath allocates the result with malloc, so it has to be released with
  // free.
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(query.root.c_str(), nullptr), &::free);
  if (!resolved) return fail(describe_io_error(as_sent, errno));
  const std::string canonical(resolved.get());
  struct stat st {};
  if (::stat(canonical.c_str(), &st) != 0) return fail(describe_io_error(as_sent, errno));
  if (!S_ISDIR(st.st_mode)) return fail("Dit is geen map: " + as_sent);

  auto scan = search_scan_task(canonical, query.fresh, cache, settings);
  if (!scan) return fail(scan.error());

  // Two hundred large searches at once take turns for the memory of their hits and answer text, instead of
  // all building them side by side.
  const std::uint64_t most_hits = std::min<std::uint64_t>(query.limit, scan->entries->size());
  // Stays empty for a small search. A limit of 100,000 over 500 scanned entries counts as 500
  // hits, or 320,000 bytes, and reserves nothing. Taking the smaller number also keeps a huge
  // limit from overflowing the product.
  MemoryBudget::Lease memory;
  if (most_hits * kAnswerBytesPerHit >= kLargeSearch)
    memory = job_memory().reserve(most_hits * kAnswerBytesPerHit);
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
    if (slash == std::string::npos) continue;
    const XmlKind kind =
        xml_file_kind(std::string_view(native).substr(0, slash), std::string_view(native).substr(slash + 1));
    // A null name means the kind has no listing name, and the hit keeps its kind unset.
    if (const char* name = listing_kind(kind)) h.kind = name;
  }
  result.total = collected.total;
  result.scanned = scan->entries->size();
  result.truncated = scan->truncated;
  result.memory = std::move(memory);
  const auto span = std::chrono::steady_clock::now() - started;
  // A negative span cast to unsigned would become a huge number, so it is reported as 0.
  result.elapsed_ms =
      span.count() < 0
          ? 0
          : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
  return result;
}

}  // namespace od::explorer
