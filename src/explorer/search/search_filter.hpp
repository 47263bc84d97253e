// Deciding whether a scanned entry is a hit: term kinds, the wildcard matcher, the entry test in its fixed
// order, and the collection of hits in scan order (no ranking).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/dir_listing.hpp"
#include "explorer/search/scan_entry.hpp"
#include "explorer/search/search_query.hpp"

namespace od::explorer {

class StatusStore;

enum class TermKind { Wildcard, Contains, Suffix, Prefix, Path, Substring };

// The path separator inside a term. A "\" typed by the user is read as "/" when the criteria are prepared.
inline constexpr char kTermPathSeparator = '/';

// By the term's shape (the term is already lower-cased).
TermKind term_kind(std::string_view term);

// Anchored at both ends, over Unicode characters: "?" is one character, "*" any run; no escape.
bool wildcard_match(std::string_view pattern, std::string_view name);

bool term_matches(std::string_view term, const ScanEntry& entry);

// The query with its terms and exclusions prepared; every other criterion is used as sent.
struct SearchCriteria : SearchQuery {};

// Terms and exclusions lower-cased ("\" read as "/"), empty ones dropped; the rest unchanged.
SearchCriteria prepare_criteria(const SearchQuery& query);

struct EntryVerdict {
  bool accepted = false;
  std::optional<std::string> status;  // of an accepted file
};

// statuses may be null (no store: no file has a status).
EntryVerdict entry_test(const ScanEntry& entry, const SearchCriteria& criteria, const StatusStore* statuses);

struct CollectedHits {
  std::vector<DirEntry> hits;  // the first `limit` accepted entries, in scan order
  std::uint64_t total = 0;     // every accepted entry
};

// Reads the size and time of the entries that need them (see read_entry_metadata): every candidate when
// the query filters on them, else only the listed hits.
CollectedHits collect_hits(const ScanList& scan, const SearchCriteria& criteria, const StatusStore* statuses);

}  // namespace od::explorer
