// SearchQuery, the argument of search_files, and its decoder. Both forms are accepted: an object by key,
// or an array by position. The error texts follow the wording of the other argument errors.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"

namespace od::explorer {

struct SearchQuery {
  std::string root;
  std::vector<std::string> terms;
  std::vector<std::string> exclude;
  std::vector<std::string> extensions;
  bool folders = false;
  bool files_only = false;
  std::optional<std::uint64_t> modified_from;
  std::optional<std::uint64_t> modified_to;
  std::optional<std::uint64_t> min_size;
  std::optional<std::uint64_t> max_size;
  std::optional<std::string> status;
  std::uint64_t limit = 0;
  bool fresh = false;
};

// A parsed value; a key given twice is no longer visible here (see decode_search_query_text).
Result<SearchQuery> decode_search_query(const Json& value);

// The query as JSON text: also refuses a key given twice in the query object ("duplicate field `root`").
Result<SearchQuery> decode_search_query_text(std::string_view text);

// The first key given twice in the object at `query` of a request body's JSON text; none when there is
// none or the text is not JSON (the body parser reports that).
std::optional<std::string> duplicate_query_field(std::string_view body_text);

}  // namespace od::explorer
