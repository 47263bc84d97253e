// Where the rates come from: the base address of the ECB's reference-rate service (a setting, so tests
// can point it at a server of their own) and the limits of each download.
#pragma once
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "rates/http_get.hpp"

namespace od::rates {

inline constexpr std::string_view kDefaultEcbBaseUrl = "https://www.ecb.europa.eu";
// Environment variable that replaces the base address (tests, a mirror).
inline constexpr const char* kEcbBaseUrlVariable = "ORVALDE_ECB_URL";
inline constexpr std::string_view kFeedPath = "/stats/eurofxref/eurofxref-hist-90d.xml";
inline constexpr std::string_view kHistoryPath = "/stats/eurofxref/eurofxref-hist.zip";

struct RateSource {
  std::string base_url{kDefaultEcbBaseUrl};  // without a trailing "/"
  HttpLimits limits;

  std::string feed_url() const { return base_url + std::string(kFeedPath); }
  std::string history_url() const { return base_url + std::string(kHistoryPath); }
};

// The source for a base address: https, or plain http to a loopback address only, since the rates feed
// VAT amounts. A trailing "/" is dropped.
Result<RateSource> rate_source(std::string_view base_url);

// The source the program uses: the environment variable when set, the ECB otherwise.
Result<RateSource> configured_rate_source();

}  // namespace od::rates
