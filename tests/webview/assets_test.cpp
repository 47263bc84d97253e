/*
 * Tests finding embedded web assets by request path, and the percent decoding of such paths.
 * TestAssets compresses each text with Brotli and keeps the packed bytes next to a list of entries
 * that point into them. An AssetStore built from that list must return the unpacked bytes with a
 * MIME type, also where a fallback picks the page.
 */
#include "webview/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <list>

namespace od::webview {
namespace {

// Compressed copies live as long as the test's store.
struct TestAssets {
  // A std::list because its elements never move: the spans in `list` point into these strings, and
  // a growing vector could move short strings together with their characters.
  std::list<std::string> packed;
  std::vector<EmbeddedAsset> list;
  void add(const std::string& key, const std::string& raw) {
    std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 64, '\0');
    // Holds the room in the buffer on the way in and the compressed length on the way out; the
    // resize below cuts the string to that length.
    size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                          reinterpret_cast<const uint8_t*>(raw.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    packed.push_back(out);
    list.push_back({key,
                    std::span<const unsigned char>(
                        reinterpret_cast<const unsigned char*>(packed.back().data()), packed.back().size()),
                    static_cast<unsigned>(raw.size())});
  }
};

TEST(AssetStore, LooksUpWithTheFallbacks) {
  TestAssets t;
  t.add("/index.html", "<html>start</html>");
  t.add("/auditfile-viewer.html", "<html>audit</html>");
  t.add("/assets/main-AbC123.js", std::string(5000, 'x') + "export{}");
  t.add("/map/index.html", "<html>map</html>");
  t.add("/assets/een spatie.css", "body{}");
  AssetStore store(t.list);
  struct Case {
    const char* request;
    const char* body_start;
    const char* mime;
  };
  // An empty path, a slash and an unknown path give /index.html. Otherwise a missing ".html" is
  // added, a closing slash is ignored or leads to the folder's index.html, and %20 is decoded
  // before the search.
  const Case cases[] = {
      {"/", "<html>start", "text/html"},
      {"", "<html>start", "text/html"},
      {"/assets/missing.js", "<html>start", "text/html"},
      {"/auditfile-viewer", "<html>audit", "text/html"},
      {"/auditfile-viewer.html/", "<html>audit", "text/html"},
      {"/map/", "<html>map", "text/html"},
      {"/assets/main-AbC123.js", "xxxxx", "text/javascript"},
      {"/assets/een%20spatie.css", "body{}", "text/css"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto a = store.lookup(c.request);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->bytes->rfind(c.body_start, 0), 0u);
    EXPECT_EQ(a->mime, c.mime);
  }
  // 5000 times x plus the 8 characters of "export{}": the whole text is unpacked, not just the
  // start compared above.
  EXPECT_EQ(store.lookup("/assets/main-AbC123.js")->bytes->size(), 5008u);
}

TEST(AssetStore, NotFoundOnlyWithoutIndex) {
  TestAssets t;
  t.add("/icon.png", "png");
  AssetStore store(t.list);
  EXPECT_TRUE(store.lookup("/icon.png").has_value());
  // The unknown path finds nothing because this store has no /index.html to fall back on.
  EXPECT_FALSE(store.lookup("/x").has_value());
}

TEST(PercentDecode, KeepsIncompleteEscapes) {
  EXPECT_EQ(percent_decode("%41%42"), "AB");
  EXPECT_EQ(percent_decode("a%4"), "a%4");
  // An escape that is not hexadecimal stays as it is, and decoding goes on behind it; lower-case
  // digits count too.
  EXPECT_EQ(percent_decode("%zz%2f"), "%zz/");
  EXPECT_EQ(percent_decode("%C3%AB"), "\xC3\xAB");
}

}  // namespace
}  // namespace od::webview
