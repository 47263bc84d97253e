// What the router takes from a page before any command or file is reached: the nesting of a JSON body,
// and the path of a /file/ request under the same rules as a command's path argument.
#include "webview/router.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace od::webview {
namespace {

RouteResponse route(const Router& router, RouteRequest request) {
  RouteResponse out;
  bool answered = false;
  router.handle(request, [&](RouteResponse r) {
    out = std::move(r);
    answered = true;
  });
  EXPECT_TRUE(answered);
  return out;
}

std::string file_text(const RouteResponse& r) {
  if (!r.file) return r.body;
  std::string out(r.file->length, '\0');
  EXPECT_EQ(::pread(r.file->fd, out.data(), out.size(), static_cast<off_t>(r.file->offset)),
            static_cast<ssize_t>(out.size()));
  return out;
}

TEST(Router, DeepJsonNeverReachesACommand) {
  AssetStore assets({});
  int calls = 0;
  Router router(
      assets,
      [&calls](std::string, std::string, RequestBody, std::function<void(Answer)> done) {
        ++calls;
        done(Answer::null());
      },
      "loopback");
  auto ipc = [&](std::string body) {
    return route(router, {"POST",
                          "/ipc/list_dir",
                          {{"content-type", "application/json"}},
                          Bytes(body.begin(), body.end()),
                          "main"});
  };
  const std::string deep = "{\"path\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto refused = ipc(deep);
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.body, "\"De gegevens van het verzoek zijn te diep genest\"");
  EXPECT_EQ(refused.body, ipc(std::string(100000, '[')).body);  // also unclosed
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ipc("{\"path\":\"/tmp\",\"x\":[[[[1]]]]}").status, 200);
  EXPECT_EQ(calls, 1);
}

TEST(Router, FilePathsFollowThePathArgumentRules) {
  char tmpl[] = "/tmp/od-router-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/caf\xE9.txt") << "latin";
  std::ofstream(dir + "/gewoon.txt") << "gewoon";
  AssetStore assets({});
  Router router(assets, nullptr, "loopback");
  auto get = [&](const std::string& path) { return route(router, {"GET", "/file/" + path, {}, {}, "main"}); };
  struct Case {
    std::string url_path;
    int status;
    std::string body;
  } cases[] = {
      {dir + "/gewoon.txt", 200, "gewoon"},
      {dir + "/caf%EE%BF%A9.txt", 200, "latin"},  // the name's text form, percent-encoded as the page does
      {dir + "/caf%E9.txt", 200, "latin"},        // raw bytes pass through unchanged
      {"gewoon.txt", 400, "Geen volledig pad: gewoon.txt"},
      {dir + "/gewoon.txt%00.pdf", 400, "Ongeldig pad: een pad mag geen NUL-teken bevatten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url_path);
    auto r = get(c.url_path);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(file_text(r), c.body);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace od::webview
