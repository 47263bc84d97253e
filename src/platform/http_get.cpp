/*
 * Performs one blocking GET with libcurl and passes the body to a receiver piece by piece.
 * http_get sets up a Transfer, on_body fills it in while curl runs, and afterwards its flags are
 * read together with curl's result code to choose between an answer and a failure. http_get_bytes
 * is the same request with a receiver that collects the body in memory.
 */
#include "platform/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace od::platform {
namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// What the write callback saw.
struct Transfer {
  HttpReceiver* receiver;
  CURL* curl;
  std::uint64_t max_bytes;
  std::uint64_t received = 0;
  bool started = false;
  bool over_cap = false;
  bool stopped = false;
};

bool is_redirect(long status) { return status >= 300 && status < 400; }

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  // Claiming the bytes as handled lets the transfer finish normally, without calling on_start or
  // on_data.
  if (is_redirect(status)) return n;  // the body of a redirect is not the answer
  if (!t->started) {
    t->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // curl gives -1 when the server announced no length, which the receiver sees as an empty
    // optional.
    if (t->receiver->on_start)
      t->receiver->on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  // Counts before delivering, so the receiver never gets more than max_bytes. With a cap of 1000
  // and 900 received, a piece of 100 passes and one of 101 is refused whole.
  if (t->received + n > t->max_bytes) {
    t->over_cap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->received += n;
  // on_data is called without a check, so every receiver must set it.
  if (!t->receiver->on_data(data, n)) {
    t->stopped = true;
    return 0;
  }
  return n;
}

void set_options(CURL* c, const std::string& url, const HttpGetOptions& o, Transfer& t, char* detail) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we run on worker threads
  const long ms = static_cast<long>(o.timeout.count());
  if (o.deadline == HttpGetOptions::Deadline::WholeRequest) {
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, ms);
  } else {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // curl counts this limit in whole seconds, so round up: 1500 ms becomes 2. A time-out of 0
    // would switch the check off, hence the minimum of 1 below.
    const long seconds = (ms + 999) / 1000;
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds > 0 ? seconds : 1L);
  }
  // Makes a status of 400 or above end as CURLE_HTTP_RETURNED_ERROR, so an error page does not
  // reach the receiver as the body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name, besides being signed by a trusted
  // authority.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!o.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.ca_file.c_str());
  // Refuses early when the announced length is already too large; on_body keeps the cap for bodies
  // without an announced length.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvalde");
}

std::string curl_text(CURLcode code, const char* detail) {
  // The error buffer stays empty for some failures; curl's general text for the code then stands
  // in.
  return *detail ? detail : curl_easy_strerror(code);
}

// A receive error before any answer is a connection failure, after it a broken body.
bool broke_off(CURLcode code, long status) {
  return status != 0 &&
         (code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_BAD_CONTENT_ENCODING);
}

HttpFailure failure(CURLcode code, const char* detail, long status, const HttpGetOptions& o) {
  using K = HttpFailure::Kind;
  if (code == CURLE_HTTP_RETURNED_ERROR)
    return {K::HttpStatus, status, "HTTP-status " + std::to_string(status)};
  // Comes before the switch, because these codes mean a broken body only when a status has already
  // arrived; with status 0 they end up as Other.
  if (broke_off(code, status)) {
    return {K::BrokenOff, status,
            code == CURLE_PARTIAL_FILE ? "de verbinding werd verbroken voordat alles binnen was"
                                       : curl_text(code, detail)};
  }
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return {K::HostNotFound, status, "de server is niet gevonden"};
    case CURLE_COULDNT_CONNECT:
      return {K::NoConnection, status, "geen verbinding met de server"};
    case CURLE_OPERATION_TIMEDOUT:
      return {K::TimedOut, status, "geen antwoord binnen " + duration_text(o.timeout)};
    case CURLE_PEER_FAILED_VERIFICATION:
      return {K::Untrusted, status,
              "het certificaat van de server is niet vertrouwd (" + curl_text(code, detail) + ")"};
    default:
      return {K::Other, status, curl_text(code, detail)};
  }
}

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string duration_text(std::chrono::milliseconds t) {
  auto ms = t.count();
  return ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
}

HttpOutcome http_get(const std::string& url, const HttpGetOptions& options, HttpReceiver& receiver) {
  static std::once_flag init;
  // Global initialisation must happen once, before the first handle, even when several threads
  // make their first request together.
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) return HttpFailure{HttpFailure::Kind::NoClient, 0, "de HTTP-client kon niet starten"};
  CURL* c = curl.get();
  Transfer t{&receiver, c, options.max_bytes};
  char detail[CURL_ERROR_SIZE] = {};
  set_options(c, url, options, t, detail);

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // The cap and the stop are tested before the general code check: both make curl return a write
  // error, which failure() would report as Other.
  if (t.over_cap || code == CURLE_FILESIZE_EXCEEDED)
    return HttpFailure{HttpFailure::Kind::TooLarge, status,
                       "het antwoord is groter dan " + byte_size_text(options.max_bytes)};
  if (t.stopped) return HttpFailure{HttpFailure::Kind::Stopped, status, {}};
  if (code != CURLE_OK) return failure(code, detail, status, options);
  HttpAnswer answer{status, {}};
  if (is_redirect(status)) {
    char* next = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
    if (next) answer.redirect = next;
    return answer;
  }
  // An empty body never reaches on_body, so on_start is called here with length 0. Redirects have
  // returned above and do not get the call.
  if (!t.started && receiver.on_start) receiver.on_start(std::uint64_t{0});
  return answer;
}

std::variant<HttpBytes, HttpFailure> http_get_bytes(const std::string& url, const HttpGetOptions& options) {
  HttpBytes out;
  HttpReceiver receiver;
  receiver.on_data = [&out](const char* data, std::size_t n) {
    out.body.insert(out.body.end(), data, data + n);
    return true;
  };
  auto outcome = http_get(url, options, receiver);
  // On failure, the part of the body collected so far is dropped with out.
  if (auto* failed = std::get_if<HttpFailure>(&outcome)) return std::move(*failed);
  out.answer = std::get<HttpAnswer>(std::move(outcome));
  return out;
}

}  // namespace od::platform
