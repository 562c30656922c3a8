// What the engine tells the service manager, and when, on a clock the test moves.
#include "engine/service/service_heartbeat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/service_fakes.h"

namespace tolmo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using test::FakeWallClock;
using test::RecordingNotifier;

// Without a watchdog: READY=1 with the first status, then nothing while the status stays.
TEST(ServiceHeartbeat, ReadyCarriesTheFirstStatusAndNoKeepAliveWithoutAWatchdog) {
  RecordingNotifier notifier;
  FakeWallClock clock;
  ServiceHeartbeat heartbeat(notifier, clock);
  EXPECT_EQ(milliseconds(1000), heartbeat.tickPeriod());
  heartbeat.ready("waiting for the first record");
  for (int i = 0; i < 600; ++i) {
    clock.advance(milliseconds(1000));
    heartbeat.beat([] { return std::string("waiting for the first record"); });
  }
  EXPECT_EQ(std::vector<std::string>{"READY=1\nSTATUS=waiting for the first record"},
            notifier.messages);
}

// Beaten once every tick period, the keep-alives are never more than half the watchdog
// interval apart, nor closer than a quarter of it.
TEST(ServiceHeartbeat, KeepAlivesAreNeverMoreThanHalfTheIntervalApart) {
  const struct {
    long interval_ms;
    long tick_ms;
  } cases[] = {{400, 100}, {3000, 750}, {4000, 1000}, {60000, 1000}, {90000, 1000}};
  for (const auto& c : cases) {
    RecordingNotifier notifier(milliseconds(c.interval_ms));
    FakeWallClock clock;
    ServiceHeartbeat heartbeat(notifier, clock);
    EXPECT_EQ(milliseconds(c.tick_ms), heartbeat.tickPeriod()) << c.interval_ms;
    std::vector<long> pings;  // milliseconds since the start
    long now = 0;
    for (; now < 10 * c.interval_ms; now += c.tick_ms) {
      clock.advance(milliseconds(c.tick_ms));
      const std::size_t before = notifier.messages.size();
      heartbeat.beat([] { return std::string("same"); });
      if (std::count(notifier.messages.begin() + before, notifier.messages.end(), "WATCHDOG=1")) {
        pings.push_back(now + c.tick_ms);
      }
    }
    ASSERT_GE(pings.size(), 10u) << c.interval_ms;
    long previous = 0;
    for (long ping : pings) {
      EXPECT_LE(ping - previous, c.interval_ms / 2) << c.interval_ms << " ms, at " << ping;
      EXPECT_GE(ping - previous, c.interval_ms / 4) << c.interval_ms << " ms, at " << ping;
      previous = ping;
    }
  }
}

// A status goes out at most once a second, and only when it says something new; what changed
// within the second goes out with the next beat after it.
TEST(ServiceHeartbeat, StatusAtMostOnceASecondAndOnlyWhenNew) {
  RecordingNotifier notifier;
  FakeWallClock clock;
  ServiceHeartbeat heartbeat(notifier, clock);
  heartbeat.ready("waiting for the first record");
  const struct {
    long after_ms;  // since the step before
    const char* status;
    const char* sent;  // "" for nothing
  } steps[] = {
      {200, "last record 2012.03.07_05:00:00, 1 record", ""},
      {700, "last record 2012.03.07_05:00:01, 2 records", ""},
      {100, "last record 2012.03.07_05:00:02, 3 records",
       "STATUS=last record 2012.03.07_05:00:02, 3 records"},
      {500, "last record 2012.03.07_05:00:03, 4 records", ""},
      {1000, "last record 2012.03.07_05:00:03, 4 records",
       "STATUS=last record 2012.03.07_05:00:03, 4 records"},
      {5000, "last record 2012.03.07_05:00:03, 4 records", ""},
  };
  for (const auto& step : steps) {
    notifier.messages.clear();
    clock.advance(milliseconds(step.after_ms));
    heartbeat.beat([&step] { return std::string(step.status); });
    const std::vector<std::string> expected =
        *step.sent ? std::vector<std::string>{step.sent} : std::vector<std::string>{};
    EXPECT_EQ(expected, notifier.messages) << step.status;
  }
}

// STOPPING=1 goes with the last status; after it neither keep-alives nor statuses.
TEST(ServiceHeartbeat, StoppingIsTheLastMessage) {
  RecordingNotifier notifier(milliseconds(4000));
  FakeWallClock clock;
  ServiceHeartbeat heartbeat(notifier, clock);
  heartbeat.ready("waiting for the first record");
  heartbeat.stopping("stopping, the running day is written; waiting for the first record");
  for (int i = 0; i < 10; ++i) {
    clock.advance(milliseconds(1000));
    heartbeat.beat([] { return std::string("new"); });
  }
  EXPECT_EQ((std::vector<std::string>{
                "READY=1\nSTATUS=waiting for the first record",
                "STOPPING=1\nSTATUS=stopping, the running day is written; waiting for the first "
                "record"}),
            notifier.messages);
}

}  // namespace
}  // namespace tolmo
