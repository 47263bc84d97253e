// Web addresses taken apart by libcurl's URL parser, and the rule for where the program may fetch from:
// https anywhere, plain http only to this machine (tests and a local mirror).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace od::platform {

struct WebAddress {
  std::string scheme;  // lower case
  std::string host;
  std::string port;  // the scheme's default when none is given
  std::string user;
  std::string query;
};

// Nullopt when `url` is no absolute address with a host.
std::optional<WebAddress> parse_web_address(std::string_view url);

// A literal loopback address only: a name such as "127.0.0.1.example" does not pass.
bool is_loopback_host(const std::string& host);

// https, or http to a loopback address.
bool fetch_allowed(const WebAddress& address);

}  // namespace od::platform
