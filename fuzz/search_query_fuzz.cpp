// The search query decoder and the term matcher on any input. A decoded query written back in object form
// must decode to the same query; the wildcard matcher must agree with a plain table over code points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/unicode.hpp"
#include "explorer/search/search_filter.hpp"
#include "explorer/search/search_query.hpp"

using namespace od::explorer;

namespace {

od::Json object_form(const SearchQuery& q) {
  auto opt = [](const auto& v) { return v ? od::Json(*v) : od::Json(nullptr); };
  return {{"root", q.root},
          {"terms", q.terms},
          {"exclude", q.exclude},
          {"extensions", q.extensions},
          {"folders", q.folders},
          {"filesOnly", q.files_only},
          {"modifiedFrom", opt(q.modified_from)},
          {"modifiedTo", opt(q.modified_to)},
          {"minSize", opt(q.min_size)},
          {"maxSize", opt(q.max_size)},
          {"status", opt(q.status)},
          {"limit", q.limit},
          {"fresh", q.fresh}};
}

bool same(const SearchQuery& a, const SearchQuery& b) {
  return a.root == b.root && a.terms == b.terms && a.exclude == b.exclude && a.extensions == b.extensions &&
         a.folders == b.folders && a.files_only == b.files_only && a.modified_from == b.modified_from &&
         a.modified_to == b.modified_to && a.min_size == b.min_size && a.max_size == b.max_size &&
         a.status == b.status && a.limit == b.limit && a.fresh == b.fresh;
}

// Valid UTF-8 to code points (the inputs are made valid first).
std::u32string code_points(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// match[i][j]: pattern from i matches name from j.
bool reference_match(const std::u32string& p, const std::u32string& n) {
  std::vector<std::vector<char>> m(p.size() + 1, std::vector<char>(n.size() + 1, 0));
  m[p.size()][n.size()] = 1;
  for (std::size_t i = p.size(); i-- > 0;)
    for (std::size_t j = n.size() + 1; j-- > 0;) {
      if (p[i] == U'*') m[i][j] = m[i + 1][j] || (j < n.size() && m[i][j + 1]);
      else m[i][j] = j < n.size() && (p[i] == U'?' || p[i] == n[j]) && m[i + 1][j + 1];
    }
  return m[0][0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto q = decode_search_query_text(text);
  if (q) {
    auto again = decode_search_query(object_form(*q));
    if (!again || !same(*q, *again)) std::abort();
  }

  // Pattern and name split at the first NUL; small enough for the table.
  const auto cut = text.find('\0');
  if (cut == std::string_view::npos || size > 256) return 0;
  const std::string pattern = od::to_lower(text.substr(0, cut));
  const std::string name = od::lossy_utf8(text.substr(cut + 1));
  if (wildcard_match(pattern, name) != reference_match(code_points(pattern), code_points(name))) std::abort();
  ScanEntry entry;
  entry.name = name;
  entry.relative = name;
  (void)term_matches(pattern, entry);
  return 0;
}
