/*
 * Fetches an address from the update server and turns failures into the user's text. http_download
 * follows redirects itself, one request per hop, and compares the origin of each address with the
 * expected one before contacting it. The body goes to the callbacks of the caller's Download,
 * which also carries back the reason when the receiving side stops the transfer.
 */
#include "webview/update/update_http.hpp"

#include "platform/http_get.hpp"
#include "platform/web_address.hpp"

namespace od::webview::update {
namespace {

platform::HttpGetOptions get_options(const HttpSettings& settings) {
  platform::HttpGetOptions o;
  o.timeout = settings.timeout;
  // A large package may take long; what counts is that data keeps coming.
  o.deadline = platform::HttpGetOptions::Deadline::WhileIdle;
  o.max_bytes = settings.max_bytes;
  o.ca_file = settings.ca_file;
  return o;
}

std::string failure_text(const platform::HttpFailure& f, const Download& out, const HttpSettings& settings) {
  using K = platform::HttpFailure::Kind;
  switch (f.kind) {
    case K::TooLarge:
      return "Het antwoord van de updateserver is groter dan " +
             platform::byte_size_text(settings.max_bytes) + "; de update is geweigerd";
    // The receiving side has to fill sink_error before its on_data returns false, or the user gets
    // an empty message here.
    case K::Stopped:
      return out.sink_error;
    case K::HttpStatus:
      return "De updateserver antwoordde met HTTP-status " + std::to_string(f.status);
    case K::BrokenOff:
      return "Download onderbroken (network error): de verbinding werd verbroken voordat alles binnen was";
    case K::TimedOut:
      return std::string(kUnreachable) + f.reason + " (timed out)";
    default:
      return std::string(kUnreachable) + f.reason;
  }
}

}  // namespace

Result<std::string> update_origin(std::string_view address) {
  auto a = platform::parse_web_address(address);
  if (!a || !a->user.empty() || !platform::fetch_allowed(*a))
    return fail("Ongeldig adres voor updates: \"" + std::string(address) +
                "\"; alleen https, of http naar dit apparaat zelf, is toegestaan");
  // The path is left out, so two addresses on one server give equal strings; callers compare
  // origins as plain text, port included.
  return a->scheme + "://" + a->host + ":" + a->port;
}

Result<void> http_download(const std::string& url, const std::string& origin, const HttpSettings& settings,
                           Download& out) {
  platform::HttpReceiver receiver{out.on_start, out.on_data};
  std::string address = url;
  // Hops 0 to 5 make at most six requests, so five redirects are followed; a sixth redirect answer
  // ends the loop and is refused below.
  for (int hops = 0; hops <= 5; ++hops) {
    auto where = update_origin(address);
    if (!where) return fail(where.error());
    if (*where != origin)
      return fail("Het adres " + address + " ligt niet op de updateserver " + origin +
                  "; de update is geweigerd");
    auto outcome = platform::http_get(address, get_options(settings), receiver);
    if (auto* failed = std::get_if<platform::HttpFailure>(&outcome))
      return fail(failure_text(*failed, out, settings));
    const auto& answer = std::get<platform::HttpAnswer>(outcome);
    if (answer.status < 300 || answer.status >= 400) return ok();
    // Without a target the next hop would have no address to check, so this gets its own error.
    if (answer.redirect.empty())
      return fail("De updateserver stuurt door zonder adres (HTTP-status " + std::to_string(answer.status) +
                  ")");
    address = answer.redirect;  // checked at the top of the next hop
  }
  return fail("De updateserver stuurt te vaak door; de update is geweigerd");
}

}  // namespace od::webview::update
