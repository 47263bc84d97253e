/*
 * Turns the JSON argument of a search into a SearchQuery, or into the text of the first error met.
 * The object form and the array form both fill fields through set_field, so its case numbers, the
 * order of kKeys and the array positions must stay equal. Keys given twice can only be seen during
 * parsing, so the functions that take text watch the parser's events. One looks at the top object,
 * the other at the object under "query".
 */
#include "explorer/search/search_query.hpp"

#include <set>

#include "common/json_describe.hpp"

namespace od::explorer {
namespace {

Error invalid_type(const Json& v, std::string_view expected) {
  return fail("invalid type: " + describe_json_value(v) + ", expected " + std::string(expected));
}

Result<std::string> text_of(const Json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return v.get<std::string>();
}

Result<std::vector<std::string>> texts_of(const Json& v) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  std::vector<std::string> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    if (!item.is_string()) return invalid_type(item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

Result<bool> bool_of(const Json& v) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  return v.get<bool>();
}

// The parser stores integers from 0 up as unsigned and negative ones as signed. So 5 is accepted,
// -5 is an invalid value, and 5.0 or "5" is an invalid type.
Result<std::uint64_t> count_of(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer())
    return fail("invalid value: " + describe_json_value(v) + ", expected u64");  // negative
  return invalid_type(v, "u64");
}

// Null means "not set" here, while the fields read without this wrapper refuse null as a wrong
// type. Other values go to read, whose error is passed on unchanged.
template <class T, class F>
Result<std::optional<T>> optional_of(const Json& v, F&& read) {
  if (v.is_null()) return std::optional<T>();
  auto r = read(v);
  if (!r) return fail(r.error());
  return std::optional<T>(std::move(r).value());
}

// Fills field `index` (the array position) from v.
Result<void> set_field(SearchQuery& q, std::size_t index, const Json& v) {
  // The value has already been read when it arrives here, and the field is written only if that
  // succeeded.
  auto assign = [](auto& field, auto r) -> Result<void> {
    if (!r) return fail(r.error());
    field = std::move(r).value();
    return ok();
  };
  switch (index) {
    case 0:
      return assign(q.root, text_of(v));
    case 1:
      return assign(q.terms, texts_of(v));
    case 2:
      return assign(q.exclude, texts_of(v));
    case 3:
      return assign(q.extensions, texts_of(v));
    case 4:
      return assign(q.folders, bool_of(v));
    case 5:
      return assign(q.files_only, bool_of(v));
    case 6:
      return assign(q.modified_from, optional_of<std::uint64_t>(v, count_of));
    case 7:
      return assign(q.modified_to, optional_of<std::uint64_t>(v, count_of));
    case 8:
      return assign(q.min_size, optional_of<std::uint64_t>(v, count_of));
    case 9:
      return assign(q.max_size, optional_of<std::uint64_t>(v, count_of));
    case 10:
      return assign(q.status, optional_of<std::string>(v, text_of));
    case 11:
      return assign(q.limit, count_of(v));
    case 12:
      return assign(q.fresh, bool_of(v));
  }
  return ok();
}

// The index of a key is its case in set_field: "modifiedTo" is kKeys[7] and case 7. A new field
// needs an entry in both, and a higher kFieldCount.
constexpr const char* kKeys[] = {"root",      "terms",        "exclude",    "extensions", "folders",
                                 "filesOnly", "modifiedFrom", "modifiedTo", "minSize",    "maxSize",
                                 "status",    "limit",        "fresh"};
constexpr std::size_t kFieldCount = 13;
constexpr std::size_t kRequiredInArray = 12;  // only `fresh` may be left off the end

// Parses text and notes the first key given twice in the object reached from the top by `path` (keys of
// nested objects). The parser itself keeps the last of duplicate keys without a word.
Json parse_noting_duplicate(std::string_view text, const std::vector<std::string>& path,
                            std::optional<std::string>& found) {
  // One frame for each object or array that is still open. pending_key is the key read last, so it
  // names the value that opens next; on_path says whether the frame lies on the way to the wanted
  // object.
  struct Frame {
    bool is_object;
    bool on_path;
    std::set<std::string> keys;
    std::string pending_key;
  };
  std::vector<Frame> stack;
  auto cb = [&](int, nlohmann::detail::parse_event_t event, Json& parsed) {
    using E = nlohmann::detail::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start: {
        bool on_path = stack.empty();
        if (!stack.empty()) {
          const Frame& parent = stack.back();
          // The frame is not pushed yet, so depth counts the containers around the new one. With
          // path {"query"}, the object under "query" opens at depth 1 and its key is compared with
          // path[0]. Containers inside an array are never on the path.
          const std::size_t depth = stack.size();
          on_path = parent.on_path && parent.is_object && depth <= path.size() &&
                    parent.pending_key == path[depth - 1];
        }
        stack.push_back({event == E::object_start, on_path, {}, {}});
        break;
      }
      case E::object_end:
      case E::array_end:
        if (!stack.empty()) stack.pop_back();
        break;
      case E::key:
        if (!stack.empty() && parsed.is_string()) {
          Frame& f = stack.back();
          f.pending_key = parsed.get<std::string>();
          // The insert comes first, so the key is recorded whatever the other conditions say. The
          // wanted object has path.size() + 1 open frames: 1 for an empty path, 2 for {"query"}.
          // Once found is set, later duplicates leave it alone.
          if (!f.keys.insert(f.pending_key).second && !found && f.on_path && stack.size() == path.size() + 1)
            found = f.pending_key;
        }
        break;
      case E::value:
        break;
    }
    // True keeps the value; false would make the parser leave it out of the result.
    return true;
  };
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
  // the caller can test for.
  return Json::parse(text.begin(), text.end(), cb, false);
}

}  // namespace

Result<SearchQuery> decode_search_query(const Json& value) {
  SearchQuery q;
  if (value.is_array()) {
    const std::size_t n = value.size();
    // 12 elements leave fresh at false and 13 set it too; 11 or 14 are refused.
    if (n < kRequiredInArray)
      return fail("invalid length " + std::to_string(n) + ", expected struct SearchQuery with 13 elements");
    if (n > kFieldCount)
      return fail("invalid length " + std::to_string(n) + ", expected fewer elements in array");
    for (std::size_t i = 0; i < n; ++i)
      if (auto r = set_field(q, i, value[i]); !r) return fail(r.error());
    return q;
  }
  if (!value.is_object()) return invalid_type(value, "struct SearchQuery");
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    // An absent key keeps its default and an unknown key is ignored. Missing required fields are
    // checked after this loop, so a wrong type in a present field is reported first.
    auto it = value.find(kKeys[i]);
    if (it == value.end()) continue;
    if (auto r = set_field(q, i, *it); !r) return fail(r.error());
  }
  for (const char* required : {"root", "terms", "limit"})
    if (!value.contains(required)) return fail(std::string("missing field `") + required + "`");
  return q;
}

Result<SearchQuery> decode_search_query_text(std::string_view text) {
  std::optional<std::string> dup;
  Json value = parse_noting_duplicate(text, {}, dup);
  // Tested before dup, because a duplicate may have been noted before the parser reached the
  // broken part.
  if (value.is_discarded()) return fail("Ongeldige JSON in het verzoek");
  if (dup) return fail("duplicate field `" + *dup + "`");
  return decode_search_query(value);
}

std::optional<std::string> duplicate_query_field(std::string_view body_text) {
  std::optional<std::string> dup;
  (void)parse_noting_duplicate(body_text, {"query"}, dup);
  return dup;
}

}  // namespace od::explorer
