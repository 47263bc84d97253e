/*
 * Parses the head of an HTTP/1.x request into an HttpRequest, and reads lengths and cookies out of
 * header values. parse_request_head takes the request line first and then the header lines,
 * stopping at the first rule broken; small character checks decide what a method, target, header
 * name or value may hold. Header names are stored in lower case, so lookups must use lower case
 * too. Nothing here keeps state between calls.
 */
#include "webview/http_request.hpp"

#include <array>
#include <charconv>

namespace od::webview {
namespace {

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!is_tchar(c)) return false;
  return true;
}

// Visible ASCII, blanks, tabs and bytes above 127; no control characters (a bare CR or LF among them).
bool is_field_value(std::string_view s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

bool is_target(std::string_view s) {
  if (s.empty() || s.front() != '/') return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// A stray CR is not trimmed, so is_field_value still sees it and refuses the line.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Headers on which the gate or the routes decide: a second copy could be read differently by another
// parser, so it is refused instead of merged.
bool must_be_single(const std::string& name) {
  static constexpr std::array<std::string_view, 11> kSingle{
      "host",           "content-length", "transfer-encoding", "origin",
      "sec-fetch-site", "sec-fetch-mode", "content-type",      "range",
      "x-path",         "x-language",     "connection"};
  for (auto s : kSingle)
    if (name == s) return true;
  return false;
}

}  // namespace

// `out` must be fresh: http10 is only ever set to true, and a header already in the map counts as
// a second copy. It is filled along the way, so after a bad header line the path is known and can
// shape the error answer; after a bad request line it is still empty.
int parse_request_head(std::string_view head, HttpRequest& out) {
  const auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto sp1 = request_line.find(' ');
  const auto sp2 = request_line.find(' ', sp1 == std::string_view::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
      request_line.find(' ', sp2 + 1) != std::string_view::npos)
    return 400;
  const std::string_view method = request_line.substr(0, sp1);
  const std::string_view target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = request_line.substr(sp2 + 1);
  if (!is_token(method) || !is_target(target)) return 400;
  if (version == "HTTP/1.0") out.http10 = true;
  else if (version != "HTTP/1.1") return version.starts_with("HTTP/") ? 505 : 400;
  out.method = method;
  out.target = target;
  const auto q = target.find('?');
  out.path = target.substr(0, q);
  if (q != std::string_view::npos) out.query = target.substr(q + 1);

  std::size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    auto e = head.find("\r\n", pos);
    // The last header line has no CRLF of its own; `pos` then lands two past the end, which stops
    // the loop.
    if (e == std::string_view::npos) e = head.size();
    const std::string_view line = head.substr(pos, e - pos);
    pos = e + 2;
    const auto colon = line.find(':');
    // A line folded onto the previous one, a blank before the colon or no colon at all is malformed.
    if (colon == std::string_view::npos || !is_token(line.substr(0, colon))) return 400;
    const std::string_view value = trim_blanks(line.substr(colon + 1));
    if (!is_field_value(value)) return 400;
    std::string name = lower(line.substr(0, colon));
    auto [it, fresh] = out.headers.try_emplace(name, value);
    if (fresh) continue;
    if (must_be_single(name)) return 400;
    // Cookies are joined with the separator that cookie_values splits on; "Accept: a" and "Accept:
    // b" become "a, b".
    it->second += name == "cookie" ? "; " : ", ";
    it->second += value;
  }
  if (!out.http10 && !out.headers.count("host")) return 400;
  auto connection = out.headers.find("connection");
  out.keep_alive = !out.http10 && (connection == out.headers.end() || lower(connection->second) != "close");
  return 0;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  // Eighteen digits stay below 10^18, so the number cannot overflow 64 bits.
  if (value.empty() || value.size() > 18) return std::nullopt;
  std::uint64_t n = 0;
  auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars stops at the first non-digit: "12abc" yields 12 with `p` at the "a", which this
  // refuses.
  if (ec != std::errc() || p != value.data() + value.size()) return std::nullopt;
  return n;
}

std::vector<std::string> cookie_values(std::string_view header, std::string_view name) {
  std::vector<std::string> values;
  std::size_t pos = 0;
  while (pos < header.size()) {
    auto end = header.find(';', pos);
    if (end == std::string_view::npos) end = header.size();
    std::string_view part = trim_blanks(header.substr(pos, end - pos));
    // Looking for "sid", "sid2=x" fails on the "2", while "sid=" gives an empty value; the size
    // check keeps the index in range.
    if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=')
      values.emplace_back(part.substr(name.size() + 1));
    pos = end + 1;
  }
  return values;
}

}  // namespace od::webview
