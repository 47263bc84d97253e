/*
 * Drives the progress reporter and the progress guard with a recorder of sent events, and the
 * reporter also with a hand-moved clock, to pin down when an update goes out, when it is dropped
 * and how a transfer's events open and close.
 */
#include "explorer/transfer/transfer_progress.hpp"

#include <gtest/gtest.h>

#include "explorer/recording_events.hpp"

namespace od::explorer {
namespace {

using namespace std::chrono_literals;
using od::test::RecordingEvents;

struct FakeClock {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  // The returned function reads now through this, so changing now moves the reporter's time; the
  // clock must outlive the reporter.
  SteadyClock fn() {
    return [this] { return now; };
  }
};

TEST(ProgressReporter, SendsAtMostOneUpdatePer100msPlusEveryCompletion) {
  RecordingEvents events;
  FakeClock clock;
  ProgressReporter reporter(events, true, clock.fn());
  // 500 updates over 2 seconds, the last one reporting completion.
  for (int i = 1; i <= 500; ++i) {
    clock.now += 4ms;
    reporter.on_progress(static_cast<std::uint64_t>(i) * 2, 1000);
  }
  auto sent = events.sent();
  // Steps of 4 ms fill 100 ms in 25 calls: updates 1, 26, 51 and so on to 476 make 20, and
  // completion at 500 makes 21. The bounds leave one either way.
  EXPECT_GE(sent.size(), 20u);
  EXPECT_LE(sent.size(), 22u);
  EXPECT_EQ(sent.front().second, Json(TransferProgress{true, true, 2, 1000}));  // the first always goes
  EXPECT_EQ(sent.back().second, Json(TransferProgress{true, true, 1000, 1000}));
  for (const auto& [name, payload] : sent) EXPECT_EQ(name, kTransferProgressEvent);
}

TEST(ProgressReporter, AClockThatWentBackSendsNothingUntilDone) {
  RecordingEvents events;
  FakeClock clock;
  ProgressReporter reporter(events, false, clock.fn());
  reporter.on_progress(1, 10);
  clock.now -= 5s;
  reporter.on_progress(2, 10);
  clock.now += 99ms;
  reporter.on_progress(3, 10);
  // The clock still stands 4.901 s before the update that was sent, so updates 2 and 3 are
  // dropped.
  EXPECT_EQ(events.sent().size(), 1u);
  reporter.on_progress(10, 10);
  EXPECT_EQ(events.sent().size(), 2u);
}

TEST(ProgressGuard, FirstAndLastEvent) {
  RecordingEvents events;
  { ProgressGuard guard(events, true); }
  auto sent = events.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].second.dump(), R"({"active":true,"moving":true,"done":0,"total":0})");
  EXPECT_EQ(sent[1].second.dump(), R"({"active":false,"moving":true,"done":0,"total":0})");
}

}  // namespace
}  // namespace od::explorer
