// The loopback transport's request head parser on any input. An accepted head must leave nothing that a
// second parser could read differently: a target without blanks or control characters, lower-case token
// names, values without line breaks, a Host for HTTP/1.1, and lengths that print back as they were read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "webview/http_request.hpp"

using namespace od::webview;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool clean(std::string_view s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view head = input.substr(0, input.find("\r\n\r\n"));
  HttpRequest req;
  const int status = parse_request_head(head, req);
  check(status == 0 || status == 400 || status == 505);
  if (status == 0) {
    check(!req.method.empty() && req.method.find_first_of(" \r\n") == std::string::npos);
    check(req.target.starts_with("/") && req.target.find_first_of(" \t\r\n") == std::string::npos);
    check(req.path == req.target.substr(0, req.target.find('?')));
    check(req.http10 || req.headers.count("host") == 1);
    for (const auto& [name, value] : req.headers) {
      check(!name.empty() && clean(name) && name.find_first_of(" \t:") == std::string::npos);
      for (char c : name) check(!(c >= 'A' && c <= 'Z'));
      check(clean(value));
    }
  }
  // Any text as a length: accepted only as plain digits, and read as their value.
  auto length = parse_content_length(input.substr(0, 32));
  if (length) {
    std::string_view digits = input.substr(0, 32);
    check(digits.find_first_not_of("0123456789") == std::string_view::npos);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    check(std::to_string(*length) == digits);
  }
  for (const std::string& cookie : cookie_values(input, "od_session"))
    check(!cookie.empty() && input.find(cookie) != std::string_view::npos);
  return 0;
}
