// The file chooser as the page asks for it: what the window host is asked and what the page hears back.
#include "shell/file_chooser.hpp"

#include <gtest/gtest.h>

#include <future>

#include "common/paths.hpp"
#include "shell/app.hpp"
#include "shell/test_host.hpp"

namespace od::shell {
namespace {

// Records the request and answers with the given outcome.
class PickHost final : public testing::TestHost {
 public:
  void pick_paths(const std::string& label, webview::PickOptions options,
                  std::function<void(webview::PickResult)> done) override {
    window = label;
    asked = std::move(options);
    ++calls;
    done(outcome);
  }

  webview::PickResult outcome = std::optional<std::vector<std::string>>{};
  std::string window;
  webview::PickOptions asked;
  int calls = 0;
};

Answer call(App& app, const std::string& window, Json args) {
  RequestBody body;
  body.json = std::move(args);
  std::promise<Answer> answer;
  app.ipc("plugin:dialog|open", window, std::move(body),
          [&answer](Answer a) { answer.set_value(std::move(a)); });
  return answer.get_future().get();
}

using Paths = std::vector<std::string>;

TEST(FileChooser, TheHostIsAskedWithNativePathsAndThePageGetsPathText) {
  PickHost host;
  App app(app_context());
  app.attach(host);
  const std::string not_utf8 = "/data/inkoop \xff";
  struct Case {
    const char* what;
    Json options;
    webview::PickResult outcome;
    Json answer;  // null for an error
    std::string error;
  };
  const Case cases[] = {
      {"a folder chosen",
       {{"directory", true}, {"title", "Uitpakken naar"}, {"defaultPath", "/data"}},
       std::optional<Paths>(Paths{"/data/2026"}),
       "/data/2026",
       ""},
      {"cancelled", {{"directory", true}}, std::optional<Paths>{}, nullptr, ""},
      {"a name that is not UTF-8 comes back as path text", Json::object(),
       std::optional<Paths>(Paths{not_utf8}), path_to_text(not_utf8), ""},
      {"several files",
       {{"directory", false}, {"multiple", true}},
       std::optional<Paths>(Paths{"/a.pdf", "/b.pdf"}),
       Json{"/a.pdf", "/b.pdf"},
       ""},
      {"the host's refusal", Json::object(), fail("Venster niet gevonden"), nullptr, "Venster niet gevonden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.outcome = c.outcome;
    Answer a = call(app, "venster-2", {{"options", c.options}});
    EXPECT_EQ(host.window, "venster-2");
    if (c.error.empty()) {
      ASSERT_FALSE(a.is_error()) << a.error_text();
      EXPECT_EQ(a.json_value(), c.answer);
    } else {
      ASSERT_TRUE(a.is_error());
      EXPECT_EQ(a.error_text(), c.error);
    }
  }

  // Defaults, and the start folder in its native form.
  host.outcome = std::optional<Paths>{};
  ASSERT_FALSE(call(app, "main", {{"options", {{"defaultPath", path_to_text(not_utf8)}}}}).is_error());
  EXPECT_TRUE(host.asked.directory);
  EXPECT_FALSE(host.asked.multiple);
  EXPECT_EQ(host.asked.title, "Map kiezen");
  EXPECT_EQ(host.asked.start, not_utf8);
  ASSERT_FALSE(call(app, "main", {{"options", {{"directory", false}, {"defaultPath", ""}}}}).is_error());
  EXPECT_EQ(host.asked.title, "Bestand kiezen");
  EXPECT_EQ(host.asked.start, std::nullopt);
}

TEST(FileChooser, BadOptionsAreRefusedBeforeTheHostIsAsked) {
  PickHost host;
  App app(app_context());
  app.attach(host);
  const Json bad[] = {
      {{"options", "map"}},
      {{"options", {{"directory", "ja"}}}},
      {{"options", {{"title", 3}}}},
      {{"options", {{"defaultPath", "relatief/map"}}}},
      {{"options", {{"defaultPath", std::string("/data\0/x", 8)}}}},
      Json::object(),
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.dump());
    EXPECT_TRUE(call(app, "main", args).is_error());
  }
  EXPECT_EQ(host.calls, 0);
}

}  // namespace
}  // namespace od::shell
