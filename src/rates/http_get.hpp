// The rates' downloads through the program's HTTP client: a time-out for the whole request and a cap on
// the body. Failures come back as the user's text.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace od::rates {

struct HttpLimits {
  std::chrono::milliseconds timeout{30'000};
  std::uint64_t max_bytes = 20ull << 20;  // 20 MiB
  std::string ca_file;                    // trusted certificates; empty: the system's
};

// "ECB niet bereikbaar: ..." when the request fails (no connection, time-out, refused certificate, an HTTP
// error status, a redirect); "Download onderbroken: ..." when the body breaks off or exceeds the cap.
Result<std::vector<std::uint8_t>> http_get_bytes(const std::string& url, const HttpLimits& limits);

}  // namespace od::rates
