/*
 * Decides which scanned entries are hits and collects them in scan order. prepare_criteria must
 * run first, because term_matches compares terms byte for byte with names that are already
 * lower-cased. An entry then passes the name test, the size and time test, and the status test, so
 * that files are only read from disk when the cheap test has passed. collect_hits runs the same
 * tests as entry_test, but first reads metadata in bulk when the query filters on it, and skips
 * that reading for matches beyond the limit when it does not.
 */
#include "explorer/search/search_filter.hpp"

#include <algorithm>
#include <cstring>

#include "common/unicode.hpp"
#include "explorer/search/search_scan.hpp"
#include "explorer/status_store.hpp"

namespace od::explorer {
namespace {

// Bytes of the UTF-8 character starting at s[i]; a stray byte counts as one character.
std::size_t char_len(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xC3 starts 2 bytes, 0xE2 starts 3. If the text ends too early
  // or a following byte is not a continuation byte, the length falls back to 1, so callers always
  // move forward and stay inside the text.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// The term without its outer stars: "*ab*c*" gives "ab*c", and a term of stars alone gives an
// empty view. The view points into term.
std::string_view core_of(std::string_view term) {
  const auto first = term.find_first_not_of('*');
  if (first == std::string_view::npos) return {};
  const auto last = term.find_last_not_of('*');
  return term.substr(first, last - first + 1);
}

std::string prepare_term(std::string_view term) {
  std::string t = to_lower(term);
  std::replace(t.begin(), t.end(), '\\', kTermPathSeparator);
  return t;
}

std::vector<std::string> prepare_terms(const std::vector<std::string>& terms) {
  std::vector<std::string> out;
  for (const auto& t : terms)
    if (auto p = prepare_term(t); !p.empty()) out.push_back(std::move(p));
  return out;
}

std::string_view after_last_separator(std::string_view path) {
  const auto pos = path.rfind('/');
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

}  // namespace

// The order of the checks matters. "*.txt" is a Suffix, but "*a*b" still has a star in its core
// and needs the full matcher. An empty term leaves with the empty core, so front() and back() have
// a character to read. A separator counts only in a term without stars.
TermKind term_kind(std::string_view term) {
  if (term.find('?') != std::string_view::npos) return TermKind::Wildcard;
  const std::string_view core = core_of(term);
  if (core.empty() || core.find('*') != std::string_view::npos) return TermKind::Wildcard;
  const bool lead = term.front() == '*';
  const bool trail = term.back() == '*';
  if (lead && trail) return TermKind::Contains;
  if (lead) return TermKind::Suffix;
  if (trail) return TermKind::Prefix;
  if (term.find(kTermPathSeparator) != std::string_view::npos) return TermKind::Path;
  return TermKind::Substring;
}

// Walks both texts once and goes back only to the latest star. For "a*bc" on "abbc", the star
// first takes nothing, "b" matches and "c" fails on the second "b"; the star then takes one "b",
// and "bc" matches the rest.
bool wildcard_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::optional<std::size_t> star;  // pattern position of the remembered "*"
  std::size_t mark = 0;             // name position it was remembered at
  while (n < name.size()) {
    const std::size_t nl = char_len(name, n);
    if (p < pattern.size()) {
      // A "*" in the pattern is always a star, also against a "*" in the name (possible on POSIX).
      if (pattern[p] == '*') {
        star = p;
        mark = n;
        ++p;
        continue;
      }
      const std::size_t pl = char_len(pattern, p);
      // "?" is one byte in the pattern but moves past a whole character of the name, such as the
      // two bytes of "é".
      if (pattern[p] == '?' || (pl == nl && std::memcmp(pattern.data() + p, name.data() + n, nl) == 0)) {
        p += pl;
        n += nl;
        continue;
      }
    }
    if (!star) return false;
    // Mismatch after a star: let the star take one more character and retry the pattern from just
    // behind it.
    p = *star + 1;
    mark += char_len(name, mark);
    n = mark;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Path terms look at the path below the root; the other kinds look at the file name alone. An
// entry whose relative path is empty therefore matches no Path term.
bool term_matches(std::string_view term, const ScanEntry& entry) {
  const std::string_view name = entry.name;
  switch (term_kind(term)) {
    case TermKind::Wildcard:
      return wildcard_match(term, name);
    case TermKind::Contains:
      return name.find(core_of(term)) != std::string_view::npos;
    case TermKind::Suffix:
      return name.ends_with(core_of(term));
    case TermKind::Prefix:
      return name.starts_with(core_of(term));
    case TermKind::Path:
      return entry.relative.find(term) != std::string_view::npos;
    case TermKind::Substring:
      return name.find(term) != std::string_view::npos;
  }
  return false;
}

SearchCriteria prepare_criteria(const SearchQuery& q) {
  SearchCriteria c{q};
  c.terms = prepare_terms(q.terms);
  c.exclude = prepare_terms(q.exclude);
  return c;
}

namespace {

bool needs_metadata(const SearchCriteria& c) {
  return c.modified_from || c.modified_to || c.min_size || c.max_size;
}

// Everything but the size and the time.
bool name_test(const ScanEntry& e, const SearchCriteria& c) {
  // Folders drop out once an extension is asked for. Without the folders flag they appear only if
  // the query has terms. Extensions are compared as sent with a lower-cased one that has no dot,
  // so "pdf" can match where ".pdf" or "PDF" cannot.
  if (e.is_dir) {
    if (c.files_only || (!c.folders && c.terms.empty()) || !c.extensions.empty()) return false;
  } else if (!c.extensions.empty() &&
             std::find(c.extensions.begin(), c.extensions.end(), e.extension) == c.extensions.end()) {
    return false;
  }
  // Every term must match, while a single matching exclusion rejects the entry.
  for (const auto& t : c.terms)
    if (!term_matches(t, e)) return false;
  for (const auto& t : c.exclude)
    if (term_matches(t, e)) return false;
  return true;
}

// Both ends of a range are included. An entry without a known time fails either time bound, and a
// folder counts as size 0, so a minimum size of 1 drops it. Call this only after
// read_entry_metadata returned true.
bool metadata_test(const ScanEntry& e, const SearchCriteria& c) {
  if (c.modified_from && (!e.modified_ms || *e.modified_ms < *c.modified_from)) return false;
  if (c.modified_to && (!e.modified_ms || *e.modified_ms > *c.modified_to)) return false;
  if (c.min_size && e.size < *c.min_size) return false;
  if (c.max_size && e.size > *c.max_size) return false;
  return true;
}

EntryVerdict status_test(const ScanEntry& e, const SearchCriteria& c, const StatusStore* statuses) {
  std::optional<std::string> status;
  if (!e.is_dir && statuses) status = statuses->status_for_path(e.path);
  if (c.status) {
    // "geen" asks for entries without a status, which includes folders. For another value, a
    // missing status compares as unequal and is rejected.
    if (*c.status == "geen" ? status.has_value() : status != *c.status) return {};
  }
  return {true, std::move(status)};
}

}  // namespace

EntryVerdict entry_test(const ScanEntry& e, const SearchCriteria& c, const StatusStore* statuses) {
  if (!name_test(e, c)) return {};
  if (needs_metadata(c) && (!read_entry_metadata(e) || !metadata_test(e, c))) return {};
  return status_test(e, c, statuses);
}

CollectedHits collect_hits(const ScanList& scan, const SearchCriteria& c, const StatusStore* statuses) {
  const bool filter_on_metadata = needs_metadata(c);
  if (filter_on_metadata) {
    // Size and time of every candidate are needed: read the unread ones on several threads first.
    std::vector<const ScanEntry*> unread;
    for (const auto& e : scan)
      if (e.metadata.value.load(std::memory_order_acquire) == Metadata::Unread && name_test(e, c))
        unread.push_back(&e);
    read_entries_metadata(unread);
  }
  CollectedHits out;
  for (const auto& e : scan) {
    if (!name_test(e, c)) continue;
    if (filter_on_metadata && (!read_entry_metadata(e) || !metadata_test(e, c))) continue;
    EntryVerdict v = status_test(e, c, statuses);
    if (!v.accepted) continue;
    // Only the listed hits need their size and time when the query does not ask about them.
    const bool listed = out.hits.size() < c.limit;
    // A listed entry that has vanished is not counted and leaves its place to the next one. With
    // limit 2 and five matches of which the first is gone, the second and third are listed and
    // total is 4. Matches past the limit are counted without this check.
    if (listed && !read_entry_metadata(e)) continue;
    ++out.total;
    if (listed)
      out.hits.push_back({std::string(after_last_separator(e.path)), std::string(e.path), e.is_dir, e.size,
                          e.modified_ms, std::move(v.status), std::nullopt});
  }
  return out;
}

}  // namespace od::explorer
