// The update manifest, its version numbers and its package address, all of which come from the update
// server. An accepted manifest must offer something the updater can use, the version order must be a
// total order that agrees with itself both ways round, and an accepted address must name one origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "webview/update/manifest.hpp"
#include "webview/update/update_http.hpp"

using namespace od::webview::update;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string_view next_line(std::string_view& rest) {
  auto nl = rest.find('\n');
  std::string_view line = rest.substr(0, nl);
  rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  return line;
}

void check_versions(std::string_view input) {
  std::string_view a = next_line(input), b = next_line(input), c = next_line(input);
  auto ab = compare_versions(a, b), ba = compare_versions(b, a);
  check(ab.has_value() == ba.has_value());
  if (!ab) return;
  check(*ab == -*ba);
  check(compare_versions(a, a) == 0);
  if (auto bc = compare_versions(b, c); bc && *ab <= 0 && *bc <= 0) check(*compare_versions(a, c) <= 0);
}

void check_origin(std::string_view address) {
  auto origin = update_origin(address);
  if (!origin) return;
  check(origin->starts_with("https://") || origin->starts_with("http://"));
  // The origin is itself an address on the same server.
  auto again = update_origin(*origin);
  check(again && *again == *origin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto offer = parse_manifest(input, this_platform())) {
    check(!offer->version.empty() && !offer->version.starts_with('v'));
    check(compare_versions(offer->version, offer->version) == 0);
    check(!offer->url.empty() && !offer->signature.empty());
    check_origin(offer->url);
  } else {
    check(offer.error().find("release JSON") != std::string::npos);
  }
  check_versions(input);
  check_origin(input.substr(0, input.find('\n')));
  return 0;
}
