/*
 * Fetches the rate feed through the platform's HTTP client and turns its outcome into either the
 * body or a Dutch message. The limits are passed on unchanged.
 */
#include "rates/http_get.hpp"

#include "platform/http_get.hpp"

namespace od::rates {

Result<std::vector<std::uint8_t>> http_get_bytes(const std::string& url, const HttpLimits& limits) {
  platform::HttpGetOptions options;
  options.timeout = limits.timeout;
  options.max_bytes = limits.max_bytes;
  options.ca_file = limits.ca_file;
  auto outcome = platform::http_get_bytes(url, options);
  // Dividing by 100 catches the whole 3xx range, so a 304 is refused even when it names no other
  // address.
  if (auto* got = std::get_if<platform::HttpBytes>(&outcome)) {
    // The feed's address is fixed: a server that sends us elsewhere has not given the rates.
    if (!got->answer.redirect.empty() || got->answer.status / 100 == 3)
      return fail("ECB niet bereikbaar: HTTP-status " + std::to_string(got->answer.status) +
                  (got->answer.redirect.empty() ? "" : " (doorverwezen naar " + got->answer.redirect + ")"));
    return std::move(got->body);
  }
  const auto& failed = std::get<platform::HttpFailure>(outcome);
  using K = platform::HttpFailure::Kind;
  // Only these two kinds are worded as an interrupted download; the others count as the ECB being
  // unreachable.
  if (failed.kind == K::TooLarge || failed.kind == K::BrokenOff)
    return fail("Download onderbroken: " + failed.reason);
  return fail("ECB niet bereikbaar: " + failed.reason);
}

}  // namespace od::rates
