#include "rates/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace od::rates {
namespace {

struct Body {
  std::vector<std::uint8_t> bytes;
  std::uint64_t max_bytes = 0;
  bool over_cap = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  std::size_t n = size * count;
  if (body->bytes.size() + n > body->max_bytes) {
    body->over_cap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  body->bytes.insert(body->bytes.end(), data, data + n);
  return n;
}

std::string mib(std::uint64_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// The client's reason in Dutch where we know the case, otherwise curl's own text.
std::string reason(CURLcode code, const char* detail, long status, const HttpLimits& limits) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "de server is niet gevonden";
    case CURLE_COULDNT_CONNECT:
      return "geen verbinding met de server";
    case CURLE_OPERATION_TIMEDOUT: {
      auto ms = limits.timeout.count();
      return "geen antwoord binnen " +
             (ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s");
    }
    case CURLE_HTTP_RETURNED_ERROR:
      return "HTTP-status " + std::to_string(status);
    case CURLE_PEER_FAILED_VERIFICATION:
      return std::string("het certificaat van de server is niet vertrouwd (") +
             (*detail ? detail : curl_easy_strerror(code)) + ")";
    case CURLE_FILESIZE_EXCEEDED:
      return "het antwoord is groter dan " + mib(limits.max_bytes);
    case CURLE_PARTIAL_FILE:
      return "de verbinding werd verbroken voordat alles binnen was";
    default:
      return *detail ? detail : curl_easy_strerror(code);
  }
}

bool while_reading_body(CURLcode code) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_RECV_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
      return true;
    default:
      return false;
  }
}

struct CurlCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

Result<std::vector<std::uint8_t>> http_get_bytes(const std::string& url, const HttpLimits& limits) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, CurlCloser> curl(curl_easy_init());
  if (!curl) return fail("ECB niet bereikbaar: de HTTP-client kon niet starten");
  Body body;
  body.max_bytes = limits.max_bytes;
  char detail[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we run on worker threads
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeout.count()));
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, limits.ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvalde");

  CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return std::move(body.bytes);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (body.over_cap) return fail("Download onderbroken: het antwoord is groter dan " + mib(limits.max_bytes));
  // A receive error before any answer is a connection failure, after it a broken download.
  if (while_reading_body(code) && (code != CURLE_RECV_ERROR || status != 0))
    return fail("Download onderbroken: " + reason(code, detail, status, limits));
  return fail("ECB niet bereikbaar: " + reason(code, detail, status, limits));
}

}  // namespace od::rates
