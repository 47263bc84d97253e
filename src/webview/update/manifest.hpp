// The update manifest on the update server, and how versions compare. The manifest is JSON:
//   {"version": "2.2.0", "notes": "...", "pub_date": "2026-12-01T09:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../orvalde-2.2.0.tar.gz", "signature": "..."}}}
// where the signature is the minisign signature file of the package (its text, or Base64 of it).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::webview::update {

struct UpdateOffer {
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  std::string url;
  std::string signature;
};

// The platform key of this build ("linux-x86_64", "linux-aarch64").
std::string_view this_platform();

// The offer for `platform`. A malformed manifest is refused with a text that names the "release JSON"
// (the interface's word for it).
Result<UpdateOffer> parse_manifest(std::string_view json, std::string_view platform);

// -1, 0 or 1 as semantic versions (a leading "v" allowed, build metadata ignored, a pre-release lower
// than its release); nullopt when either is no version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace od::webview::update
