// The update service's downloads through the program's HTTP client: a time-out while nothing arrives and
// a cap on the body. Only the origin (scheme, host and port) of the update endpoint is ever contacted: a
// redirect anywhere else is refused, not followed.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::webview::update {

struct HttpSettings {
  std::chrono::milliseconds timeout{30'000};  // connecting, and any stretch without data
  std::uint64_t max_bytes = 1u << 20;
  std::string ca_file;  // trusted certificates; empty: the system's
};

// "https://host:port" of an address, or an error when it is neither https nor http to a literal loopback
// address (plain http only serves tests and a local mirror; the signature still decides).
Result<std::string> update_origin(std::string_view url);

// Words of the network failures; the interface recognises "network" and shows its own advice.
inline constexpr std::string_view kUnreachable = "Updateserver niet bereikbaar (network error): ";

struct Download {
  // Called once before the first byte, with the announced length when there is one.
  std::function<void(std::optional<std::uint64_t>)> on_start;
  // Each piece of the body; false stops the transfer (the text in `sink_error` is the reason).
  std::function<bool(const char*, std::size_t)> on_data;
  std::string sink_error;
};

// GETs `url`, which must lie on `origin`, into `out`. Errors are the user's text: kUnreachable plus the
// reason for connection failures and time-outs, "Download onderbroken (network error): ..." for a body
// that breaks off, the HTTP status, or the reason why an address was refused.
Result<void> http_download(const std::string& url, const std::string& origin, const HttpSettings& settings,
                           Download& out);

}  // namespace od::webview::update
