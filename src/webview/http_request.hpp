// One HTTP/1.x request as the loopback transport reads it, and the strict parsing of its head. Whatever two
// parsers could read differently (a doubled Host or length, a length with trailing text, folded lines, a
// bare line feed) is refused rather than guessed.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.hpp"

namespace od::webview {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;
  std::string query;
  std::map<std::string, std::string> headers;  // lower-case names
  bool http10 = false;
  bool keep_alive = false;  // HTTP/1.1 without "Connection: close"
  Bytes body;
  std::string window;  // the calling window, set by the admission check
};

// The request line and header lines, without the blank line that ends them. 0 when they are well formed,
// else the status to answer (400 for a malformed head, 505 for another HTTP version).
int parse_request_head(std::string_view head, HttpRequest& out);

// A Content-Length value: digits only, no sign, no blanks, no trailing text, at most 18 digits.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

// Every value of the cookie `name` in a Cookie header, in the order sent: a page of another port of this
// host can set one of the same name beside ours (with another path or domain), and the browser sends both.
std::vector<std::string> cookie_values(std::string_view header, std::string_view name);

}  // namespace od::webview
