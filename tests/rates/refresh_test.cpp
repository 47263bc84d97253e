#include "rates/refresh.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "rates/feed_server.hpp"
#include "rates/fixtures.hpp"

namespace od::rates {
namespace {

using namespace testing;
using std::chrono::milliseconds;

// Wednesday 2025-03-05, 16:00 UTC: the ECB has published that day's rates.
const std::uint64_t kNow = utc_ms(2025, 3, 5, 16);

const std::string kFeedXml = feed_xml({{"2025-03-05", {{"USD", "1.0694"}, {"GBP", "0.8372"}}},
                                       {"2025-03-04", {{"USD", "1.0602"}, {"GBP", "0.8286"}}}});

// A table with one USD rate on `date`, last attempted (and fetched, when `fetched`) at `attempted`.
RateTable one_day(const char* date, double usd, std::uint64_t attempted, bool fetched = true) {
  RateTable t;
  t.currencies = {"USD"};
  t.dates = {date};
  t.rates = {{usd}};
  t.attempted_at = attempted;
  if (fetched) t.fetched_at = attempted;
  return t;
}

TEST(ExpectedDate, FollowsPublicationTimeAndWeekends) {
  struct Case {
    std::uint64_t now;
    const char* date;
  };
  const Case cases[] = {
      {utc_ms(2025, 3, 3, 10), "2025-02-28"},               // Monday morning: the Friday before
      {utc_ms(2025, 3, 4, 16), "2025-03-04"},               // Tuesday afternoon: that day
      {utc_ms(2025, 3, 8, 16), "2025-03-07"},               // Saturday: Friday
      {utc_ms(2025, 3, 9, 23, 59), "2025-03-07"},           // Sunday night: Friday
      {utc_ms(2025, 3, 5, 15), "2025-03-05"},               // exactly 15:00:00
      {utc_ms(2025, 3, 3, 14, 59, 59, 999), "2025-02-28"},  // Monday just before 15:00
      {utc_ms(2024, 3, 1, 9), "2024-02-29"},                // leap day
      {utc_ms(2026, 1, 1, 12), "2025-12-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(expected_date(c.now), c.date) << c.date;
}

TEST(RateSourceSetting, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Case {
    const char* url;
    const char* base;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://www.ecb.europa.eu", "https://www.ecb.europa.eu"},
      {"https://spiegel.example/ecb/", "https://spiegel.example/ecb"},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
      {"http://[::1]:8123/", "http://[::1]:8123"},
      {"http://www.ecb.europa.eu", nullptr},
      {"http://127.0.0.1.example:80", nullptr},
      {"ftp://127.0.0.1", nullptr},
      {"file:///tmp/koersen", nullptr},
      {"www.ecb.europa.eu", nullptr},
      {"https://gebruiker:wachtwoord@spiegel.example", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto r = rate_source(c.url);
    if (!c.base) {
      ASSERT_FALSE(r) << c.url;
      EXPECT_TRUE(r.error().starts_with("Ongeldig adres voor de ECB-koersen: ")) << r.error();
      continue;
    }
    ASSERT_TRUE(r) << c.url << ": " << r.error();
    EXPECT_EQ(r->base_url, c.base);
    EXPECT_EQ(r->feed_url(), std::string(c.base) + "/stats/eurofxref/eurofxref-hist-90d.xml");
  }
}

// One rate state in a temporary folder against one loopback server.
struct Refresh : ::testing::Test {
  TempDir dir;
  FeedServer server;
  std::string path = dir.file("ecb-rates.json");
  std::shared_ptr<EcbRates> state = EcbRates::load(path);
  std::uint64_t now = kNow;
  Clock clock = [this] { return now; };
  CountingEvents events;

  RefreshOutcome run(bool force = false, RateSource source = {}) {
    if (source.base_url == kDefaultEcbBaseUrl) source = server.source();
    return refresh_rates(*state, force, source, clock);
  }
  void start_with(RateTable table) {
    write_file(path, write_rates_json(table));
    state = EcbRates::load(path);
  }
  RateTable table() const { return state->snapshot(); }
  void expect_cache_matches_memory() const { EXPECT_EQ(read_file(path), write_rates_json(table())); }
};

TEST_F(Refresh, EmptyTableLoadsTheHistoryThenTheFeed) {
  server.script(kHistory, Reply::bytes(make_zip({{"eurofxref-hist.csv", history_csv()}})));
  server.script(kFeed, Reply::bytes(kFeedXml));
  EXPECT_EQ(run(), RefreshOutcome::Updated);
  EXPECT_EQ(server.hits(), (std::vector<std::string>{kHistory, kFeed}));

  RateTable t = table();
  // The feed's 2025-03-04 replaces the history's whole day: JPY and BGN are gone from it, and BGN had no
  // other rate, so its column is gone.
  EXPECT_EQ(t.currencies, (std::vector<std::string>{"GBP", "JPY", "USD"}));
  EXPECT_EQ(t.dates, (std::vector<std::string>{"2010-01-04", "2025-03-04", "2025-03-05"}));  // no 2009 row
  using C = std::optional<double>;
  EXPECT_EQ(t.rates[0], (std::vector<C>{std::nullopt, 133.05, 1.4389}));
  EXPECT_EQ(t.rates[1], (std::vector<C>{0.8286, std::nullopt, 1.0602}));
  EXPECT_EQ(t.rates[2], (std::vector<C>{0.8372, std::nullopt, 1.0694}));
  EXPECT_EQ(t.fetched_at, kNow);
  EXPECT_EQ(t.attempted_at, kNow);
  EXPECT_EQ(t.last_error, std::nullopt);
  expect_cache_matches_memory();
}

TEST_F(Refresh, UpToDateIsSkippedUnlessForced) {
  RateTable t = one_day("2025-03-05", 1.07, kNow - 3'600'000 * 5);
  start_with(t);
  server.script(kFeed, Reply::bytes(kFeedXml));
  EXPECT_EQ(run(), RefreshOutcome::Skipped);
  EXPECT_TRUE(server.hits().empty());
  EXPECT_EQ(table(), t);

  EXPECT_EQ(run(true), RefreshOutcome::Updated);
  EXPECT_EQ(server.hits(), (std::vector<std::string>{kFeed}));
  EXPECT_EQ(table().rates.back(), (std::vector<std::optional<double>>{0.8372, 1.0694}));
}

TEST_F(Refresh, ClosedPortFailsWithoutTheFeedAndWaitsAnHour) {
  RateSource closed;
  closed.base_url = "http://127.0.0.1:1";
  closed.limits.timeout = milliseconds(2000);
  EXPECT_EQ(run(false, closed), RefreshOutcome::Failed);
  RateTable t = table();
  ASSERT_TRUE(t.last_error);
  EXPECT_TRUE(t.last_error->starts_with("ECB niet bereikbaar: ")) << *t.last_error;
  EXPECT_EQ(t.attempted_at, kNow);
  EXPECT_EQ(t.fetched_at, std::nullopt);
  EXPECT_TRUE(t.dates.empty());
  expect_cache_matches_memory();

  // The gap holds for an empty table too; a clock that went back counts as no time passed.
  server.script(kHistory, Reply::http_status(404));
  for (std::uint64_t later : {kNow + 3'599'999, kNow - 60'000}) {
    now = later;
    EXPECT_EQ(run(), RefreshOutcome::Skipped);
  }
  EXPECT_TRUE(server.hits().empty());
  now = kNow + 3'600'000;
  EXPECT_EQ(run(), RefreshOutcome::Failed);
  EXPECT_EQ(server.hits(), (std::vector<std::string>{kHistory}));
  EXPECT_EQ(table().attempted_at, kNow + 3'600'000);
}

TEST_F(Refresh, BehindWithARecentAttemptWaitsForTheGap) {
  start_with(one_day("2025-03-04", 1.06, kNow - 3'599'999, false));
  server.script(kFeed, Reply::bytes(kFeedXml));
  EXPECT_EQ(run(), RefreshOutcome::Skipped);
  now = kNow + 1;
  EXPECT_EQ(run(), RefreshOutcome::Updated);
  EXPECT_EQ(server.hits().size(), 1u);
}

TEST_F(Refresh, BadAnswersFailWithTheRightTextAndKeepTheTable) {
  RateTable t = one_day("2025-03-03", 1.05, kNow - 86'400'000);
  struct Case {
    const char* name;
    Reply reply;
    const char* error;
    std::uint64_t max_bytes = 20u << 20;
  };
  const std::size_t cap = 20u << 20;
  const Case cases[] = {
      {"HTTP 500", Reply::http_status(500), "ECB niet bereikbaar: HTTP-status 500"},
      {"HTTP 404", Reply::http_status(404), "ECB niet bereikbaar: HTTP-status 404"},
      {"redirect", Reply::http_status(302), "ECB niet bereikbaar: HTTP-status 302"},
      {"no answer", Reply::of(Reply::Hang), "ECB niet bereikbaar: geen antwoord binnen 1 s"},
      {"announced over the cap", Reply::of(Reply::Oversize, cap + 1),
       "Download onderbroken: het antwoord is groter dan 20 MiB"},
      // A smaller cap: streaming 20 MiB under the sanitizers takes longer than any sane time-out on a
      // loaded machine, and the counting is the same at any size.
      {"streamed over the cap", Reply::of(Reply::Stream, (1u << 20) + 1),
       "Download onderbroken: het antwoord is groter dan 1 MiB", 1u << 20},
      {"closed early", Reply::of(Reply::EarlyClose, 1000),
       "Download onderbroken: de verbinding werd verbroken voordat alles binnen was"},
      {"HTML page with status 200", Reply::bytes("<html><body>Welkom op het gastnetwerk</body></html>"),
       "Ongeldig antwoord van de ECB: er staan geen koersen in"},
      {"XML without rates", Reply::bytes(feed_xml({{"2025-03-05", {{"USD", "x"}, {"GBP", "N/A"}}}})),
       "Ongeldig antwoord van de ECB: er staan geen koersen in"},
      {"broken XML", Reply::bytes("<gesmes:Envelope><Cube><Cube time='2025-03-05'><Cube currency="),
       "Ongeldig antwoord van de ECB: er staan geen koersen in"},
  };
  for (const auto& c : cases) {
    start_with(t);
    server.script(kFeed, c.reply);
    now += 3'600'000;
    // One second for the server that never answers.
    milliseconds timeout(c.reply.mode == Reply::Hang ? 1000 : 30000);
    RateSource source = server.source(timeout);
    source.limits.max_bytes = c.max_bytes;
    EXPECT_EQ(run(false, source), RefreshOutcome::Failed) << c.name;
    RateTable after = table();
    EXPECT_EQ(after.last_error, std::string(c.error)) << c.name;
    EXPECT_EQ(after.attempted_at, now) << c.name;
    after.attempted_at = t.attempted_at;
    after.last_error = std::nullopt;
    EXPECT_EQ(after, t) << c.name;  // rates, dates and fetchedAt as they were
    expect_cache_matches_memory();
  }
}

TEST_F(Refresh, BadHistoryEndsTheAttemptBeforeTheFeed) {
  struct Case {
    const char* name;
    std::string zip;
    const char* error;
  };
  const Case cases[] = {
      {"not a zip", "PK\x03\x04 kapot", "Ongeldig zip-bestand: "},
      {"encrypted", make_zip({{"eurofxref-hist.csv", history_csv(), true}}),
       "Het eerste bestand in het zip-bestand is versleuteld"},
      {"no rows", make_zip({{"eurofxref-hist.csv", "Date,USD,\r\n2009-12-31,1.44,\r\n"}}),
       "Ongeldig antwoord van de ECB: de koersgeschiedenis bevat geen koersen"},
  };
  server.script(kFeed, Reply::bytes(kFeedXml));
  for (const auto& c : cases) {
    server.script(kHistory, Reply::bytes(c.zip));
    now += 3'600'000;
    EXPECT_EQ(run(), RefreshOutcome::Failed) << c.name;
    ASSERT_TRUE(table().last_error) << c.name;
    EXPECT_TRUE(table().last_error->starts_with(c.error)) << *table().last_error;
    EXPECT_TRUE(table().dates.empty());
  }
  for (const auto& hit : server.hits()) EXPECT_EQ(hit, kHistory);
}

TEST_F(Refresh, CurrencyDroppedFromTheFeedKeepsItsOlderDates) {
  RateTable t;
  t.currencies = {"RUB", "USD"};
  t.dates = {"2022-02-28", "2025-03-04"};
  t.rates = {{117.0, 1.12}, {100.0, 1.05}};
  t.fetched_at = t.attempted_at = kNow - 86'400'000;
  start_with(t);
  server.script(kFeed, Reply::bytes(kFeedXml));
  EXPECT_EQ(run(), RefreshOutcome::Updated);
  RateTable after = table();
  EXPECT_EQ(after.currencies, (std::vector<std::string>{"GBP", "RUB", "USD"}));
  EXPECT_EQ(after.dates, (std::vector<std::string>{"2022-02-28", "2025-03-04", "2025-03-05"}));
  using C = std::optional<double>;
  EXPECT_EQ(after.rates[0], (std::vector<C>{std::nullopt, 117.0, 1.12}));
  EXPECT_EQ(after.rates[1], (std::vector<C>{0.8286, std::nullopt, 1.0602}));
  EXPECT_EQ(after.rates[2], (std::vector<C>{0.8372, std::nullopt, 1.0694}));
}

TEST_F(Refresh, ForcedRefreshDuringABackgroundRefreshAnswersAtOnce) {
  RateTable t = one_day("2025-03-03", 1.05, kNow - 86'400'000);
  start_with(t);
  server.script(kFeed, Reply{Reply::Gated, kFeedXml});
  auto stop = std::make_shared<StopSignal>();
  std::thread background(
      [&] { ecb_refresh_loop(state, server.source(), clock, events, std::chrono::hours(1), stop); });
  server.wait_for_hits(1);  // the background refresh now holds the busy flag

  auto answer = refresh_ecb_rates(*state, server.source(), clock, events);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, t);
  EXPECT_EQ(events.count(), 1u);
  EXPECT_EQ(server.hits().size(), 1u);

  server.open_gate();
  while (events.count() < 2) std::this_thread::sleep_for(milliseconds(5));
  stop->stop();
  background.join();
  EXPECT_EQ(events.count(), 2u);
  for (const auto& [name, payload] : events.events()) {
    EXPECT_EQ(name, "ecb-rates-updated");
    EXPECT_TRUE(payload.is_null());
  }
  EXPECT_EQ(table().dates.back(), "2025-03-05");
}

TEST_F(Refresh, TheCommandAnswersTheTableOrTheError) {
  server.script(kHistory, Reply::http_status(503));
  auto failed = refresh_ecb_rates(*state, server.source(), clock, events);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "ECB niet bereikbaar: HTTP-status 503");
  EXPECT_EQ(events.count(), 1u);

  server.script(kHistory, Reply::bytes(make_zip({{"eurofxref-hist.csv", history_csv()}})));
  server.script(kFeed, Reply::bytes(kFeedXml));
  auto updated =
      refresh_ecb_rates(*state, server.source(), clock, events);  // forced: the hour gap does not apply
  ASSERT_TRUE(updated) << updated.error();
  EXPECT_EQ(updated->dates.size(), 3u);
  EXPECT_EQ(updated->last_error, std::nullopt);
  EXPECT_EQ(events.count(), 2u);
}

TEST(RefreshLoop, EmitsForEveryOutcomeButSkipped) {
  const RefreshOutcome script[] = {RefreshOutcome::Skipped, RefreshOutcome::Updated, RefreshOutcome::Skipped,
                                   RefreshOutcome::Failed};
  std::size_t calls = 0;
  std::vector<std::size_t> events_seen;
  CountingEvents events;
  StopSignal stop;
  run_refresh_loop(
      [&] {
        events_seen.push_back(events.count());
        if (calls + 1 == std::size(script)) stop.stop();
        return script[calls++];
      },
      events, milliseconds(50), stop);
  EXPECT_EQ(calls, 4u);
  EXPECT_EQ(events_seen, (std::vector<std::size_t>{0, 0, 1, 1}));
  EXPECT_EQ(events.count(), 2u);
}

TEST_F(Refresh, LoopRunsTheRealRefreshAtOnceAndAgainAfterTheInterval) {
  server.script(kHistory, Reply::bytes(make_zip({{"eurofxref-hist.csv", history_csv()}})));
  server.script(kFeed, Reply::bytes(kFeedXml));
  auto stop = std::make_shared<StopSignal>();
  std::thread loop([&] { ecb_refresh_loop(state, server.source(), clock, events, milliseconds(50), stop); });
  while (events.count() < 1) std::this_thread::sleep_for(milliseconds(5));
  // Later cycles find the table up to date: no requests, no events.
  std::this_thread::sleep_for(milliseconds(200));
  stop->stop();
  loop.join();
  EXPECT_EQ(events.count(), 1u);
  EXPECT_EQ(server.hits().size(), 2u);
}

}  // namespace
}  // namespace od::rates
