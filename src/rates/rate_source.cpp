/*
 * Turns a base address into a checked RateSource; the environment's value passes the same check as
 * any other, and the download limits keep their defaults.
 */
#include "rates/rate_source.hpp"

#include <cstdlib>

#include "platform/web_address.hpp"

namespace od::rates {

Result<RateSource> rate_source(std::string_view base_url) {
  std::string text(base_url);
  while (text.ends_with('/')) text.pop_back();
  auto address = platform::parse_web_address(text);
  // A query is refused because feed_url() appends its path to this text.
  if (!address || !address->query.empty() || !address->user.empty() || !platform::fetch_allowed(*address))
    return fail("Ongeldig adres voor de ECB-koersen: \"" + std::string(base_url) +
                "\"; alleen https, of http naar dit apparaat zelf, is toegestaan");
  RateSource source;
  source.base_url = std::move(text);
  return source;
}

Result<RateSource> configured_rate_source() {
  const char* value = std::getenv(kEcbBaseUrlVariable);
  return rate_source(value && *value ? std::string_view(value) : kDefaultEcbBaseUrl);
}

}  // namespace od::rates
