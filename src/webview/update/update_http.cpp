#include "webview/update/update_http.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/web_address.hpp"

namespace od::webview::update {
namespace {

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

std::string seconds_text(std::chrono::milliseconds t) {
  auto ms = t.count();
  return ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
}

std::string size_text(std::uint64_t bytes) {
  return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

struct Transfer {
  Download* out;
  CURL* curl;
  std::uint64_t max_bytes;
  std::uint64_t received = 0;
  bool started = false;
  bool over_cap = false;
  bool sink_failed = false;
};

bool is_redirect(long status) { return status >= 300 && status < 400; }

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  long status = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
  if (is_redirect(status)) return n;  // the body of a redirect is not the download
  if (!t->started) {
    t->started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t->out->on_start) t->out->on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
  }
  if (t->received + n > t->max_bytes) {
    t->over_cap = true;
    return 0;
  }
  t->received += n;
  if (!t->out->on_data(data, n)) {
    t->sink_failed = true;
    return 0;
  }
  return n;
}

std::string reason(CURLcode code, const char* detail, const HttpSettings& settings) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "de server is niet gevonden";
    case CURLE_COULDNT_CONNECT:
      return "geen verbinding met de server";
    case CURLE_OPERATION_TIMEDOUT:
      return "geen antwoord binnen " + seconds_text(settings.timeout) + " (timed out)";
    case CURLE_PEER_FAILED_VERIFICATION:
      return std::string("het certificaat van de server is niet vertrouwd (") +
             (*detail ? detail : curl_easy_strerror(code)) + ")";
    default:
      return *detail ? detail : curl_easy_strerror(code);
  }
}

bool while_reading_body(CURLcode code) {
  return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_BAD_CONTENT_ENCODING;
}

}  // namespace

Result<std::string> update_origin(std::string_view address) {
  auto a = platform::parse_web_address(address);
  if (!a || !a->user.empty() || !platform::fetch_allowed(*a))
    return fail("Ongeldig adres voor updates: \"" + std::string(address) +
                "\"; alleen https, of http naar dit apparaat zelf, is toegestaan");
  return a->scheme + "://" + a->host + ":" + a->port;
}

Result<void> http_download(const std::string& url, const std::string& origin, const HttpSettings& settings,
                           Download& out) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::string address = url;
  for (int hops = 0; hops <= 5; ++hops) {
    auto where = update_origin(address);
    if (!where) return fail(where.error());
    if (*where != origin)
      return fail("Het adres " + address + " ligt niet op de updateserver " + origin +
                  "; de update is geweigerd");

    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return fail(std::string(kUnreachable) + "de HTTP-client kon niet starten");
    CURL* c = curl.get();
    Transfer t{&out, c, settings.max_bytes};
    char detail[CURL_ERROR_SIZE] = {};
    const long timeout_s = static_cast<long>((settings.timeout.count() + 999) / 1000);
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // each hop is checked above
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.timeout.count()));
    // A large package may take long; what counts is that data keeps coming.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeout_s > 0 ? timeout_s : 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, settings.ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.max_bytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvalde");

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (t.over_cap || code == CURLE_FILESIZE_EXCEEDED)
      return fail("Het antwoord van de updateserver is groter dan " + size_text(settings.max_bytes) +
                  "; de update is geweigerd");
    if (t.sink_failed) return fail(out.sink_error);
    if (code == CURLE_HTTP_RETURNED_ERROR)
      return fail("De updateserver antwoordde met HTTP-status " + std::to_string(status));
    if (code != CURLE_OK) {
      if (while_reading_body(code) && status != 0)
        return fail(
            "Download onderbroken (network error): de verbinding werd verbroken voordat alles binnen was");
      return fail(std::string(kUnreachable) + reason(code, detail, settings));
    }
    if (is_redirect(status)) {
      char* next = nullptr;
      curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
      if (!next)
        return fail("De updateserver stuurt door zonder adres (HTTP-status " + std::to_string(status) + ")");
      address = next;
      continue;
    }
    if (!t.started && out.on_start) out.on_start(std::uint64_t{0});
    return ok();
  }
  return fail("De updateserver stuurt te vaak door; de update is geweigerd");
}

}  // namespace od::webview::update
