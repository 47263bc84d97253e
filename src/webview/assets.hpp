// The embedded interface: Brotli-compressed files served decompressed, with the lookup fallbacks and a
// MIME type by extension.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace od::webview {

struct EmbeddedAsset {
  std::string key;  // "/index.html", "/assets/main-XXXX.js"
  std::span<const unsigned char> packed;
  unsigned size;
};

// Generated at build time from the built interface.
std::vector<EmbeddedAsset> embedded_assets();

struct Asset {
  std::shared_ptr<const std::string> bytes;
  std::string mime;
};

std::string mime_for(std::string_view path);

// Percent-decoding of a URL path; an incomplete escape ("%4" at the end) is kept literally.
std::string percent_decode(std::string_view in);

class AssetStore {
 public:
  explicit AssetStore(std::vector<EmbeddedAsset> assets);
  // The path, then path + ".html", then path + "/index.html", then "/index.html"; nullopt only when that
  // is missing too. `path` is the raw request path (percent-encoded, with or without a trailing "/").
  std::optional<Asset> lookup(std::string_view path) const;
  bool contains(const std::string& key) const { return assets_.count(key) != 0; }

 private:
  std::optional<Asset> load(const std::string& key) const;
  std::map<std::string, EmbeddedAsset> assets_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::shared_ptr<const std::string>> cache_;
};

}  // namespace od::webview
