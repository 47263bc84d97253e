// The drag out as the page asks for it: which image reaches the window host, which paths, and what the
// page hears back.
#include "shell/drag_out.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <future>

#include "common/paths.hpp"
#include "shell/app.hpp"
#include "shell/test_host.hpp"

namespace od::shell {
namespace {

// The start of a PNG file up to the IHDR chunk's width and height; enough for the header check.
std::string png_head(std::uint32_t width, std::uint32_t height) {
  std::string out = "\x89PNG\r\n\x1a\n";
  out += std::string("\0\0\0\x0dIHDR", 8);
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
  out += std::string("\x08\x06\0\0\0", 5);
  return out;
}

std::string data_url(std::string_view mime, const std::string& bytes) {
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out = "data:" + std::string(mime) + ";base64," + b64;
  g_free(b64);
  return out;
}

TEST(DragImage, OnlyASmallPngFromADataUrlIsUsed) {
  struct Case {
    const char* what;
    std::string url;
    std::string png;  // what reaches the host; empty for the default image
  };
  const std::string small = png_head(64, 64), largest = png_head(256, 256);
  const Case cases[] = {
      {"the page's 64 x 64 image", data_url("image/png", small), small},
      {"at the limit", data_url("image/png", largest), largest},
      {"wider than the limit", data_url("image/png", png_head(257, 64)), ""},
      {"a huge height in a tiny text", data_url("image/png", png_head(64, 0x7fffffff)), ""},
      {"no pixels", data_url("image/png", png_head(0, 64)), ""},
      {"another type", data_url("image/jpeg", small), ""},
      {"not a PNG", data_url("image/png", std::string(40, 'x')), ""},
      {"cut short", data_url("image/png", small.substr(0, 20)), ""},
      {"not Base64", "data:image/png;base64,@@@@", ""},
      {"no image", "", ""},
      {"a file address", "file:///etc/passwd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(drag_image_png(c.url), c.png) << c.what;
}

// Records what the window host was asked and ends the drag with the given outcome.
class DragHost final : public testing::TestHost {
 public:
  void start_file_drag(const std::string& label, std::vector<std::string> paths, std::string png,
                       std::function<void(Result<void>)> done) override {
    window = label;
    dragged = std::move(paths);
    image = std::move(png);
    done(outcome);
  }

  Result<void> outcome = ok();
  std::string window, image;
  std::vector<std::string> dragged;
};

Answer call(App& app, const std::string& window, Json args) {
  RequestBody body;
  body.json = std::move(args);
  std::promise<Answer> answer;
  app.ipc("plugin:drag|start_drag", window, std::move(body),
          [&answer](Answer a) { answer.set_value(std::move(a)); });
  return answer.get_future().get();
}

TEST(DragOut, TheHostGetsNativePathsAndThePageHearsHowItEnded) {
  DragHost host;
  App app(app_context());
  app.attach(host);
  const std::string not_utf8 = "/data/factuur \xff.pdf";
  const std::string image = data_url("image/png", png_head(64, 64));

  Answer a = call(app, "venster-2", {{"item", {"/data/a b.pdf", path_to_text(not_utf8)}}, {"image", image}});
  ASSERT_FALSE(a.is_error()) << a.error_text();
  EXPECT_EQ(a.json_value(), nullptr);
  EXPECT_EQ(host.window, "venster-2");
  EXPECT_EQ(host.dragged, (std::vector<std::string>{"/data/a b.pdf", not_utf8}));
  EXPECT_EQ(host.image, png_head(64, 64));

  host.outcome = fail("Het andere programma nam de bestanden niet op tijd aan");
  a = call(app, "main", {{"item", {"/data/a.pdf"}}, {"image", ""}});
  ASSERT_TRUE(a.is_error());
  EXPECT_EQ(a.error_text(), "Het andere programma nam de bestanden niet op tijd aan");
  EXPECT_TRUE(host.image.empty());

  // Refused before the host is asked.
  host.window.clear();
  a = call(app, "main", {{"item", Json::array()}, {"image", ""}});
  EXPECT_EQ(a.error_text(), "Er is niets om te slepen");
  a = call(app, "main", {{"item", {"relatief.pdf"}}, {"image", ""}});
  EXPECT_TRUE(a.is_error());
  EXPECT_TRUE(host.window.empty());
}

}  // namespace
}  // namespace od::shell
