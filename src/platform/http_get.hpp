// The program's one HTTP client: a GET through libcurl with the server's certificate checked, a time-out, a
// cap on the body and no redirect followed (a caller that allows one checks the next address itself). The
// callers word a failure for their user; the reason given here is a Dutch clause they can quote.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace od::platform {

struct HttpGetOptions {
  std::chrono::milliseconds timeout{30'000};
  // WholeRequest: the request ends after `timeout`. WhileIdle: connecting, and any stretch without data,
  // may take `timeout`; a large download may take longer as long as data keeps coming.
  enum class Deadline { WholeRequest, WhileIdle } deadline = Deadline::WholeRequest;
  std::uint64_t max_bytes = 1u << 20;  // a longer body is refused (TooLarge)
  std::string ca_file;                 // trusted certificates; empty: the system's
};

// Where the body goes. `on_start` (optional) is called once before the first byte, with the announced
// length when there is one; `on_data` gets each piece and returns false to stop (Stopped).
struct HttpReceiver {
  std::function<void(std::optional<std::uint64_t>)> on_start;
  std::function<bool(const char*, std::size_t)> on_data;
};

struct HttpAnswer {
  long status = 0;
  // For a redirect (3xx): the address the server names, empty when it names none. Its body is not handed
  // to the receiver.
  std::string redirect;
};

struct HttpFailure {
  enum class Kind {
    NoClient,      // libcurl could not start
    HostNotFound,  // the name did not resolve
    NoConnection,  // nothing answered
    TimedOut,
    Untrusted,   // the certificate was refused
    HttpStatus,  // the server answered with status 400 or above
    TooLarge,    // the body passed max_bytes
    BrokenOff,   // the body stopped before its end
    Stopped,     // the receiver said stop
    Other,
  };
  Kind kind = Kind::Other;
  long status = 0;
  std::string reason;  // e.g. "de server is niet gevonden", "HTTP-status 404", "geen antwoord binnen 30 s"
};

using HttpOutcome = std::variant<HttpAnswer, HttpFailure>;

HttpOutcome http_get(const std::string& url, const HttpGetOptions& options, HttpReceiver& receiver);

struct HttpBytes {
  HttpAnswer answer;
  std::vector<std::uint8_t> body;
};

// The whole body in memory.
std::variant<HttpBytes, HttpFailure> http_get_bytes(const std::string& url, const HttpGetOptions& options);

// "20 MiB" for whole mebibytes, otherwise "1500 bytes".
std::string byte_size_text(std::uint64_t bytes);

// "30 s" for whole seconds, otherwise "1500 ms".
std::string duration_text(std::chrono::milliseconds t);

}  // namespace od::platform
