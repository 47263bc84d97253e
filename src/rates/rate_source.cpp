#include "rates/rate_source.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace od::rates {
namespace {

struct UrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

std::string part(CURLU* url, CURLUPart which) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}

// Only a literal loopback address: a name such as "127.0.0.1.example" must not pass.
bool is_loopback_host(const std::string& host) {
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  return host == "[::1]";
}

}  // namespace

Result<RateSource> rate_source(std::string_view base_url) {
  std::string text(base_url);
  while (text.ends_with('/')) text.pop_back();
  auto refused = [&base_url] {
    return fail("Ongeldig adres voor de ECB-koersen: \"" + std::string(base_url) +
                "\"; alleen https, of http naar dit apparaat zelf, is toegestaan");
  };
  std::unique_ptr<CURLU, UrlFree> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return refused();
  std::string scheme = part(url.get(), CURLUPART_SCHEME);
  std::string host = part(url.get(), CURLUPART_HOST);
  if (host.empty() || !part(url.get(), CURLUPART_QUERY).empty() || !part(url.get(), CURLUPART_USER).empty())
    return refused();
  if (scheme != "https" && !(scheme == "http" && is_loopback_host(host))) return refused();
  RateSource source;
  source.base_url = std::move(text);
  return source;
}

Result<RateSource> configured_rate_source() {
  const char* value = std::getenv(kEcbBaseUrlVariable);
  return rate_source(value && *value ? std::string_view(value) : kDefaultEcbBaseUrl);
}

}  // namespace od::rates
