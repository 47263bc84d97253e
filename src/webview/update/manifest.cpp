/*
 * Checks a release description and reduces it to an UpdateOffer for one platform, and orders
 * version numbers by Semantic Versioning precedence. parse_manifest() uses compare_versions() to
 * test the version, and a rejected field ends in malformed() with its own message. Both work on
 * their arguments alone and keep no state.
 */
#include "webview/update/manifest.hpp"

#include <charconv>
#include <vector>

#include "common/json.hpp"

namespace od::webview::update {
namespace {

struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  // Empty for a release; otherwise the identifiers after the dash, none of them empty.
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// Keeps empty parts, so "1..2" gives three and parse_version() can refuse the empty one.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = s.find(sep, start);
    out.emplace_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

std::optional<Version> parse_version(std::string_view text) {
  if (text.starts_with('v')) text.remove_prefix(1);
  // Build metadata is cut before looking for the dash, as it may hold one: "1.0.0+a-b" has no
  // pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
  Version v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = split(text.substr(dash + 1), '.');
    for (const auto& id : v.pre)
      if (id.empty()) return std::nullopt;
    text = text.substr(0, dash);
  }
  auto parts = split(text, '.');
  if (parts.size() != 3) return std::nullopt;
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto& p = parts[i];
    if (!all_digits(p)) return std::nullopt;
    // Only digits get this far, so the error that remains is a number beyond 64 bits, which makes
    // the version invalid.
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), *fields[i]);
    if (ec != std::errc()) return std::nullopt;
  }
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  const bool na = all_digits(a), nb = all_digits(b);
  // Compared by length first, so long numbers need no conversion: "9" is below "10", though text
  // order says otherwise.
  if (na && nb) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort first
  return a < b ? -1 : a > b ? 1 : 0;
}

Result<UpdateOffer> malformed(const std::string& what) {
  return fail("Het updatebericht (release JSON) is ongeldig: " + what);
}

}  // namespace

std::string_view this_platform() {
#if defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-x86_64";
#endif
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto va = parse_version(a), vb = parse_version(b);
  if (!va || !vb) return std::nullopt;
  auto cmp = [](std::uint64_t x, std::uint64_t y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(va->major, vb->major)) return c;
  if (int c = cmp(va->minor, vb->minor)) return c;
  if (int c = cmp(va->patch, vb->patch)) return c;
  // A release ranks above its own pre-releases: "1.2.0" against "1.2.0-rc.1" gives 1.
  if (va->pre.empty() || vb->pre.empty())
    return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
  for (std::size_t i = 0; i < std::min(va->pre.size(), vb->pre.size()); ++i)
    if (int c = compare_identifiers(va->pre[i], vb->pre[i])) return c;
  // With all shared identifiers equal, the longer list wins: "rc" is below "rc.1".
  return cmp(va->pre.size(), vb->pre.size());
}

Result<UpdateOffer> parse_manifest(std::string_view json, std::string_view platform) {
  Json doc = Json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return malformed("geen JSON-object");
  auto text = [&](const Json& obj, const char* key) -> std::optional<std::string> {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  UpdateOffer offer;
  auto version = text(doc, "version");
  // Comparing the version with itself gives a value only when it parses.
  if (!version || !compare_versions(*version, *version)) return malformed("\"version\" is geen versienummer");
  offer.version = *version;
  if (offer.version.starts_with('v')) offer.version.erase(0, 1);
  // Null or missing is accepted. A wrong type is caught here because text() would turn it into a
  // missing value.
  for (const char* key : {"notes", "pub_date"}) {
    auto it = doc.find(key);
    if (it != doc.end() && !it->is_null() && !it->is_string())
      return malformed("\"" + std::string(key) + "\" is geen tekst");
  }
  offer.notes = text(doc, "notes");
  offer.date = text(doc, "pub_date");
  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object()) return malformed("\"platforms\" ontbreekt");
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end() || !entry->is_object())
    return malformed("er is geen pakket voor " + std::string(platform));
  auto url = text(*entry, "url");
  auto signature = text(*entry, "signature");
  if (!url || url->empty()) return malformed("het pakket heeft geen \"url\"");
  // Only its presence is tested here; the text goes into the offer as received.
  if (!signature || signature->empty()) return malformed("het pakket heeft geen handtekening");
  offer.url = *url;
  offer.signature = *signature;
  return offer;
}

}  // namespace od::webview::update
