/*
 * Starts the app on temporary home folders and checks what it loads, registers and refuses. A
 * Start points the process environment at a fresh home, so it has to be made before setup_app or
 * load_shared_state runs. The first test lets the background refresher fetch from a local feed
 * server and holds one reply back, to look at the state before and after the rates arrive. The
 * others put state files or settings in place first, then compare the registered state, the files
 * on disk or the error text.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <future>

#include "explorer/status_store.hpp"
#include "rates/feed_server.hpp"
#include "rates/fixtures.hpp"
#include "rates/refresh.hpp"
#include "shell/app.hpp"
#include "shell/setup.hpp"
#include "shell/test_host.hpp"

namespace od::shell {
namespace {

using rates::testing::FeedServer;
using rates::testing::Reply;
using rates::testing::TempDir;

// A window host without windows: answers nothing itself and records the events it is asked to send.
class QuietHost final : public shell::testing::TestHost {
 public:
  void emit(std::string_view event, const Json& payload) override { events.emit(event, payload); }

  rates::testing::CountingEvents events;
};

// The environment of one start: a fresh home, and the ECB address when given.
struct Start {
  TempDir home;
  // The environment belongs to the whole process, so two Starts must not overlap. Clearing both
  // XDG variables makes HOME decide the folders, which is what data_dir() counts on.
  explicit Start(const std::string& ecb_url = {}) {
    setenv("HOME", home.path().c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    if (ecb_url.empty()) unsetenv(rates::kEcbBaseUrlVariable);
    else setenv(rates::kEcbBaseUrlVariable, ecb_url.c_str(), 1);
  }
  ~Start() { unsetenv(rates::kEcbBaseUrlVariable); }
  std::string data_dir() const { return home.path() + "/.local/share/" + app_context().identifier; }
};

// The callback holds the promise by reference, so this blocks on the future to keep it alive until
// the answer arrives, on whichever thread that happens. A second answer would make set_value
// throw.
Answer call(App& app, const std::string& command) {
  std::promise<Answer> answer;
  app.ipc(command, "main", RequestBody{}, [&answer](Answer a) { answer.set_value(std::move(a)); });
  return answer.get_future().get();
}

TEST(SetupApp, RegistersTheRateStateBeforeTheRefresherRuns) {
  FeedServer server;
  // The history stays behind the gate until open_gate(), which gives the test time to look at the
  // state while the refresh is under way.
  server.script(
      rates::testing::kHistory,
      Reply{Reply::Gated, rates::testing::make_zip({{"eurofxref-hist.csv", rates::testing::history_csv()}})});
  server.script(rates::testing::kFeed,
                Reply::bytes(rates::testing::feed_xml({{"2025-03-05", {{"USD", "1.0694"}}}})));
  Start start(server.base_url());
  // The refresher outlives the test: its host must too.
  static auto* host = new QuietHost;
  App app(app_context());
  app.attach(*host);
  ASSERT_TRUE(setup_app(app));

  // The refresher waits on the server; meanwhile the page is answered from the registered (empty) state,
  // and nothing has been written yet.
  server.wait_for_hits(1);
  Answer empty = call(app, "get_ecb_rates");
  ASSERT_FALSE(empty.is_error()) << empty.error_text();
  EXPECT_EQ(empty.json_value().dump(), rates::write_rates_json({}));
  EXPECT_FALSE(std::filesystem::exists(start.data_dir()));

  server.open_gate();
  while (host->events.count() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // From here on nothing is waited for, so the new state and the file must both be in place by the
  // time the event is sent.
  EXPECT_EQ(host->events.events()[0].first, "ecb-rates-updated");
  Answer filled = call(app, "get_ecb_rates");
  EXPECT_EQ(filled.json_value()["dates"].back(), "2025-03-05");
  EXPECT_EQ(rates::testing::read_file(start.data_dir() + "/ecb-rates.json"), filled.json_value().dump());
}

TEST(SetupApp, LoadsTheStateFilesStrictlyAndLeavesThemAlone) {
  const std::string statuses = R"({"/boeken/f1.pdf":"geboekt","/boeken/f2.pdf":"vraag"})";
  const explorer::StatusStore::Map loaded{{"/boeken/f1.pdf", "geboekt"}, {"/boeken/f2.pdf", "vraag"}};
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file
    bool loads;
  };
  // White space after the object and a byte-order mark before it are tolerated. One bad value
  // discards the whole file: with "a":5 the sound f1 entry is dropped too, and the map is empty.
  const Case cases[] = {
      {"missing", std::nullopt, false},
      {"trailing whitespace", statuses + "\n \t\r", true},
      {"byte-order mark", "\xEF\xBB\xBF" + statuses, true},
      {"trailing garbage", statuses + "x", false},
      {"a status that is not text", R"({"/boeken/f1.pdf":"geboekt","a":5})", false},
      {"not an object", R"(["geboekt"])", false},
      {"invalid UTF-8", "{\"/boeken/f\xFF.pdf\":\"geboekt\"}", false},
      {"empty file", "", false},
  };
  for (const auto& c : cases) {
    Start start;
    if (c.file) {
      std::filesystem::create_directories(start.data_dir());
      rates::testing::write_file(start.data_dir() + "/statuses.json", *c.file);
    }
    App app(app_context());
    // A file that cannot be used does not stop the start: the load still succeeds and registers an
    // empty store.
    ASSERT_TRUE(load_shared_state(app)) << c.name;
    auto store = app.state().get<explorer::StatusStore>();
    ASSERT_NE(store, nullptr) << c.name;
    EXPECT_EQ(store->snapshot(), c.loads ? loaded : explorer::StatusStore::Map{}) << c.name;
    EXPECT_EQ(store->file(), start.data_dir() + "/statuses.json");
    // Loading never writes: a damaged file stays as it was, a missing one is not made, nor its folder.
    if (c.file) EXPECT_EQ(rates::testing::read_file(start.data_dir() + "/statuses.json"), *c.file) << c.name;
    else EXPECT_FALSE(std::filesystem::exists(start.data_dir())) << c.name;
  }
}

TEST(SetupApp, LoadsTheRateCacheInBothFormsAndKeepsTheFirstRegistration) {
  const std::string object =
      R"({"currencies":["USD"],"dates":["2025-03-05"],"rates":[[1.0694]],"fetchedAt":1,"attemptedAt":2,"lastError":null})";
  const std::string array = R"([["USD"],["2025-03-05"],[[1.0694]],1,2,null])";
  for (const std::string& text : {object, array, object + " x"}) {
    Start start;
    std::filesystem::create_directories(start.data_dir());
    rates::testing::write_file(start.data_dir() + "/ecb-rates.json", text);
    App app(app_context());
    ASSERT_TRUE(load_shared_state(app));
    auto state = app.state().get<rates::EcbRates>();
    ASSERT_NE(state, nullptr);
    // The array holds the same values by position and is written back as the object, so both forms
    // give one text. Only the third input ends in x, and those trailing characters leave the rates
    // empty.
    EXPECT_EQ(rates::write_rates_json(state->snapshot()),
              text.ends_with("x") ? rates::write_rates_json({}) : object)
        << text;

    // A second load registers nothing new: commands keep seeing the first state.
    ASSERT_TRUE(load_shared_state(app));
    EXPECT_EQ(app.state().get<rates::EcbRates>(), state);
  }
}

TEST(SetupApp, AStartThatCannotWorkEndsWithTheReason) {
  {
    Start start("http://www.ecb.europa.eu");
    App app(app_context());
    auto r = setup_app(app);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("Ongeldig adres voor de ECB-koersen: ")) << r.error();
  }
  {
    Start start;
    // Start has already cleared XDG_DATA_HOME, so without HOME neither variable is left to give
    // the data folder; setup stops and no rate state is registered.
    unsetenv("HOME");
    App app(app_context());
    auto r = setup_app(app);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("XDG_DATA_HOME"), std::string::npos) << r.error();
    EXPECT_EQ(app.state().get<rates::EcbRates>(), nullptr);
  }
}

}  // namespace
}  // namespace od::shell
