/*
 * Takes an address apart with libcurl's URL parser and decides from scheme and host whether
 * fetching is allowed. fetch_allowed compares the scheme with lower-case text, so it relies on the
 * form parse_web_address delivers.
 */
#include "platform/web_address.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace od::platform {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// A missing part reads as "". The text is allocated by libcurl, hence the copy and curl_free.
std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

}  // namespace

std::optional<WebAddress> parse_web_address(std::string_view url) {
  std::unique_ptr<CURLU, UrlFree> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  WebAddress a{part(u.get(), CURLUPART_SCHEME), part(u.get(), CURLUPART_HOST),
               part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT), part(u.get(), CURLUPART_USER),
               part(u.get(), CURLUPART_QUERY)};
  if (a.host.empty()) return std::nullopt;
  return a;
}

bool is_loopback_host(const std::string& host) {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "[::1]";
}

bool fetch_allowed(const WebAddress& address) {
  return address.scheme == "https" || (address.scheme == "http" && is_loopback_host(address.host));
}

}  // namespace od::platform
