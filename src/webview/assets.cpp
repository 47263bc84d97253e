/*
 * Serves the embedded interface files from memory. A lookup decodes the request path and tries a
 * few keys in turn; the first hit is unpacked with Brotli, kept for later requests and returned
 * with its MIME type. The bytes are shared, so an answer stays valid on its own.
 */
#include "webview/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "common/hex.hpp"

namespace od::webview {

std::string mime_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTable{{
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},      {".woff", "font/woff"},
      {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},
      {".map", "application/json"},  {".pdf", "application/pdf"},
      {".xml", "application/xml"},   {".bcmap", "application/octet-stream"},
  }};
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Each extension holds just its leading dot, so at most one can match and the table's order is
  // free: "a.mjs" does not end in ".js".
  for (const auto& [ext, mime] : kTable)
    if (lower.ends_with(ext)) return std::string(mime);
  return "application/octet-stream";
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Both digits must be present and valid: "%41" gives "A", while "%zz" and a final "%4" stay as
    // they are.
    const int hi = in[i] == '%' && i + 2 < in.size() ? hex_digit_value(in[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit_value(in[i + 2]) : -1;
    if (lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += in[i];
    }
  }
  return out;
}

AssetStore::AssetStore(std::vector<EmbeddedAsset> assets) {
  // The map copies only the view of the packed bytes, so those must outlive the store; of two
  // assets with the same key the first stays.
  for (auto& a : assets) assets_.emplace(a.key, a);
}

std::optional<Asset> AssetStore::load(const std::string& key) const {
  auto it = assets_.find(key);
  if (it == assets_.end()) return std::nullopt;
  // Held while unpacking too, so simultaneous requests for one file unpack it once. The asset map
  // needs no lock, since only the constructor changes it.
  std::lock_guard lock(mutex_);
  auto& cached = cache_[key];
  if (!cached) {
    auto out = std::make_shared<std::string>(it->second.size, '\0');
    size_t size = out->size();
    // The size goes in as the buffer's capacity and comes out as the bytes written. A mismatch
    // leaves the cache slot empty, and the next request tries again.
    if (BrotliDecoderDecompress(it->second.packed.size(), it->second.packed.data(), &size,
                                reinterpret_cast<uint8_t*>(out->data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != it->second.size)
      return std::nullopt;
    cached = std::move(out);
  }
  return Asset{cached, mime_for(key)};
}

std::optional<Asset> AssetStore::lookup(std::string_view raw) const {
  std::string path = percent_decode(raw);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || path == "/") path = "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  // For "/about/" this tries "/about", "/about.html", "/about/index.html" and last "/index.html",
  // so an unknown path gets the start page.
  for (const std::string& key : {path, path + ".html", path + "/index.html", std::string("/index.html")})
    if (auto a = load(key)) return a;
  return std::nullopt;
}

}  // namespace od::webview
