// The engine's cycle with the service watch around it: the log's lines for the hours, the
// alarms and the records that stay away, and what the service manager is told, on a wall
// clock the test moves.
#include "engine/service/service_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "tests/support/calendar.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/service_fakes.h"

namespace tolmo {
namespace {

using std::chrono::seconds;
using test::FakeWallClock;
using test::RecordingNotifier;
using test::utcStamp;

// An endpoint that never opens its queue: the test makes it look in, as its wait would.
class LookingEndpoint : public QueueEndpoint {
 public:
  explicit LookingEndpoint(std::ostream& out)
      : QueueEndpoint("Looking", "/tolmo_service_watch_test", 0, 1, out) {
    keepQueueName();
  }
  // A wait of `span` seconds of wall clock, with a tick after each.
  void wait(FakeWallClock& clock, long span) {
    for (long second = 0; second < span; ++second) {
      clock.advance(std::chrono::seconds(1));
      tick();
    }
  }
  void look() { tick(); }
};

// Records that each come after a pause of the wall clock, through the input endpoint: it looks
// in at every read and once a second while it waits, as the input queue's does.
class PacedSource : public RecordSource {
 public:
  PacedSource(FakeWallClock& clock, LookingEndpoint& input) : clock_(clock), input_(input) {}
  // Record number `number` at `t`, after `pause` seconds without one.
  void add(long pause, const timespec& t, int number) {
    CTolmoInput input{};
    input.time = t;
    input.values[0] = number;
    records_.emplace_back(pause, input);
  }
  int read_input(CTolmoInput& input) override {
    input_.look();
    if (records_.empty()) return 1;
    input_.wait(clock_, records_.front().first);
    input = records_.front().second;
    records_.pop_front();
    return 0;
  }

 private:
  FakeWallClock& clock_;
  LookingEndpoint& input_;
  std::deque<std::pair<long, CTolmoInput>> records_;
};

class NullSink : public RecordSink {
 public:
  int send_output(const CTolmoOutput&) override { return 0; }
};

// Its first send waits for room for a while, through the output endpoint.
class WaitingSink : public RecordSink {
 public:
  WaitingSink(FakeWallClock& clock, LookingEndpoint& output, long span)
      : clock_(clock), output_(output), span_(span) {}
  int send_output(const CTolmoOutput&) override {
    if (sent++ == 0) output_.wait(clock_, span_);
    return 0;
  }
  int sent = 0;

 private:
  FakeWallClock& clock_;
  LookingEndpoint& output_;
  long span_;
};

// The day file lines of 7 March 2012 from modules without content.
const std::string kDay7Written =
    "Day 07.03.2012 written: out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol 0 bytes, "
    "out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat 10 bytes\n";

// Alarms that begin to stand at a given record (its number in values[0]); a day alarm is
// cleared by the change of day, as a stratification exceedance is.
class ScriptedAlarms : public CTolmoModule {
 public:
  struct Alarm {
    int from;  // the first record it stands at
    bool daily;
    bool standing = false;
  };
  explicit ScriptedAlarms(std::vector<Alarm> alarms) : alarms_(std::move(alarms)) {}
  int run(const CTolmoInput& input, CTolmoOutput*) override {
    for (Alarm& alarm : alarms_) alarm.standing |= input.values[0] >= alarm.from;
    return 0;
  }
  std::string dayData(const tm&) const override { return ""; }
  std::string dayReport() const override { return ""; }
  void clearDayData() override {
    for (Alarm& alarm : alarms_) alarm.standing &= !alarm.daily;
  }
  void alarmStates(std::vector<AlarmState>& states) const override {
    for (const Alarm& alarm : alarms_) states.push_back({alarm.standing, alarm.daily});
  }
  std::string alarmText(std::size_t index) const override {
    return "alarm " + std::to_string(index);
  }

 private:
  std::vector<Alarm> alarms_;
};

// Names each call it gets; it says the run goes on after 2012-03-07 05:00:00.
class NamingObserver : public CycleObserver {
 public:
  explicit NamingObserver(std::ostream& out) : out_(out) {}
  void beforeFirst(const CTolmoInput&) override { out_ << "first\n"; }
  std::optional<timespec> resumedAfter() const override { return timespec{1331096400, 0}; }
  void received(const CTolmoInput& input) override {
    out_ << "received " << input.values[0] << "\n";
  }
  void completed(const CTolmoInput& input) override {
    out_ << "completed " << input.values[0] << "\n";
  }

 private:
  std::ostream& out_;
};

class ServiceWatchTest : public ::testing::Test {
 protected:
  // A watch that warns after `no_data` seconds, ready as the queues open.
  void makeWatch(long no_data) {
    watch_ = std::make_unique<ServiceWatch>(
        ServiceWatch::Parts{clock_, modules_, out_, notifier_, wall_}, seconds(no_data));
    watch_->watch(files_, input_, output_);
    watch_->ready();
  }
  // The records through the cycle, then the engine's end: the watch's, then the last day's.
  void run() {
    NullSink sink;
    CTolmoInput input{};
    CTolmoOutput output{};
    runCycles(Engine{source_, sink, clock_, modules_, days_, watch_->around(nullptr)}, input,
              output, [] { return false; });
    watch_->ending();
    days_.finish(modules_);
  }
  // The messages to the service manager that carry a status.
  std::vector<std::string> statuses() const {
    std::vector<std::string> found;
    for (const std::string& message : notifier_.messages) {
      if (message.find("STATUS=") != std::string::npos) found.push_back(message);
    }
    return found;
  }

  CReportManager clock_{utcTimeZone()};
  ModuleList modules_;
  std::ostringstream out_;
  test::MemoryFileSystem disk_;
  DayFiles files_{{"out"}, out_, disk_};
  DayWriter days_{files_, clock_};
  RecordingNotifier notifier_{std::chrono::milliseconds(4000)};
  FakeWallClock wall_;
  LookingEndpoint input_{out_};
  LookingEndpoint output_{out_};
  PacedSource source_{wall_, input_};
  std::unique_ptr<ServiceWatch> watch_;
};

// Each alarm is named at the record that raises it, before the line of an hour that ends after
// it; a day alarm standing at the first record of the next day is raised again, after the line
// of the day written; the hour the engine ends in is told before its last day, and STOPPING=1
// goes with the last status.
TEST_F(ServiceWatchTest, AlarmsAreNamedWhenRaisedAndCountedInTheirHour) {
  modules_.push_back(
      std::make_unique<ScriptedAlarms>(std::vector<ScriptedAlarms::Alarm>{{1, false}, {3, true}}));
  makeWatch(300);
  source_.add(0, utcStamp(2012, 3, 7, 22, 59, 58), 0);
  source_.add(0, utcStamp(2012, 3, 7, 22, 59, 59), 1);
  source_.add(0, utcStamp(2012, 3, 7, 23, 0, 0), 2);
  source_.add(0, utcStamp(2012, 3, 7, 23, 59, 59), 3);
  source_.add(0, utcStamp(2012, 3, 8, 0, 0, 0), 4);
  run();
  EXPECT_EQ(
      "Alarm raised at 2012.03.07_22:59:59: alarm 0\n"
      "Hour 2012.03.07_22:00:00 to 22:59:59: 2 records taken, 1 alarm raised\n"
      "Alarm raised at 2012.03.07_23:59:59: alarm 1\n"
      "Hour 2012.03.07_23:00:00 to 23:59:59: 2 records taken, 1 alarm raised\n"
      "Day 07.03.2012 written: out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol 0 bytes, "
      "out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat 10 bytes\n"
      "Alarm raised at 2012.03.08_00:00:00: alarm 1\n"
      "Hour 2012.03.08_00:00:00 to 00:00:00, when the engine ends: 1 record taken, 1 alarm "
      "raised\n"
      "Day 08.03.2012 written: out/brk1_2012_03/brk1_2012_03_08_TolmoT.tol 0 bytes, "
      "out/brk1_2012_03/brk1_2012_03_08_TolmoT.dat 10 bytes\n",
      out_.str());
  EXPECT_EQ((std::vector<std::string>{
                "READY=1\nSTATUS=waiting for the first record",
                "STOPPING=1\nSTATUS=stopping, the running day is written; last record "
                "2012.03.08_00:00:00, 5 records"}),
            notifier_.messages);
}

// No record for the time set: a warning, again an hour later, one line when records come
// again, and the status says so meanwhile.
TEST_F(ServiceWatchTest, RecordsThatStayAwayAreWarnedOfHourlyUntilTheyComeAgain) {
  makeWatch(300);
  source_.add(3910, utcStamp(2012, 3, 7, 5, 0, 0), 0);
  source_.add(310, utcStamp(2012, 3, 7, 5, 0, 1), 1);
  run();
  EXPECT_EQ(
      "No record has come for 5 min since the engine started; the engine waits for its feeder\n"
      "No record has come for 1 h 5 min since the engine started; the engine waits for its "
      "feeder\n"
      "Records come again after 1 h 5 min 10 s without one: 2012.03.07_05:00:00 is taken\n"
      "No record has come for 5 min: the last record taken is 2012.03.07_05:00:00; the engine "
      "waits for its feeder\n"
      "Records come again after 5 min 10 s without one: 2012.03.07_05:00:01 is taken\n"
      "Hour 2012.03.07_05:00:00 to 05:00:01, when the engine ends: 2 records taken, 0 alarms "
      "raised\n" +
          kDay7Written,
      out_.str());
  EXPECT_EQ((std::vector<std::string>{
                "READY=1\nSTATUS=waiting for the first record",
                "STATUS=no record for over 5 min; waiting for the first record",
                "STATUS=no record for over 1 h 5 min; waiting for the first record",
                "STATUS=last record 2012.03.07_05:00:00, 1 record",
                "STATUS=no record for over 5 min; last record 2012.03.07_05:00:00, 1 record",
                "STATUS=last record 2012.03.07_05:00:01, 2 records",
                "STOPPING=1\nSTATUS=stopping, the running day is written; last record "
                "2012.03.07_05:00:01, 2 records"}),
            statuses());
}

// NoDataWarning 0: no warning however long none comes.
TEST_F(ServiceWatchTest, NoWarningWhenSwitchedOff) {
  makeWatch(0);
  source_.add(2 * 86400, utcStamp(2012, 3, 7, 5, 0, 0), 0);
  run();
  EXPECT_EQ(
      "Hour 2012.03.07_05:00:00 to 05:00:00, when the engine ends: 1 record taken, 0 alarms "
      "raised\n" +
          kDay7Written,
      out_.str());
}

// While the output queue is full the engine waits for its consumer: the keep-alives go on
// (a watchdog of 4 s wants one at least every 2 s), and that wait is no time without records.
TEST_F(ServiceWatchTest, WaitingForRoomKeepsTheServiceAliveAndIsNoTimeWithoutRecords) {
  makeWatch(300);
  WaitingSink sink(wall_, output_, 600);
  source_.add(0, utcStamp(2012, 3, 7, 5, 0, 0), 0);
  source_.add(0, utcStamp(2012, 3, 7, 5, 0, 1), 1);  // its output waits 600 s for room
  source_.add(299, utcStamp(2012, 3, 7, 5, 0, 2), 2);
  source_.add(300, utcStamp(2012, 3, 7, 5, 0, 3), 3);
  CTolmoInput input{};
  CTolmoOutput output{};
  runCycles(Engine{source_, sink, clock_, modules_, days_, watch_->around(nullptr)}, input, output,
            [] { return false; });
  watch_->ending();
  days_.finish(modules_);
  EXPECT_EQ(
      "No record has come for 5 min: the last record taken is 2012.03.07_05:00:02; the engine "
      "waits for its feeder\n"
      "Records come again after 5 min without one: 2012.03.07_05:00:03 is taken\n"
      "Hour 2012.03.07_05:00:00 to 05:00:03, when the engine ends: 4 records taken, 0 alarms "
      "raised\n" +
          kDay7Written,
      out_.str());
  EXPECT_EQ(3, sink.sent);
  EXPECT_GE(std::count(notifier_.messages.begin(), notifier_.messages.end(), "WATCHDOG=1"),
            (600 + 299 + 300) / 2);
}

// The watch passes every call on to the observer it is placed around, first.
TEST_F(ServiceWatchTest, TheObserverInsideSeesEveryRecordFirst) {
  NamingObserver inner(out_);
  makeWatch(300);
  CycleObserver* observer = watch_->around(&inner);
  ASSERT_TRUE(observer->resumedAfter().has_value());
  EXPECT_EQ(1331096400, observer->resumedAfter()->tv_sec);
  source_.add(0, utcStamp(2012, 3, 7, 5, 0, 1), 7);
  NullSink sink;
  CTolmoInput input{};
  CTolmoOutput output{};
  runCycles(Engine{source_, sink, clock_, modules_, days_, observer}, input, output,
            [] { return false; });
  EXPECT_EQ("first\nreceived 7\ncompleted 7\n", out_.str());
}

}  // namespace
}  // namespace tolmo
