#include "engine/service/engine_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/tolmo_module.h"
#include "engine/runtime/value_check.h"
#include "engine/service/record_gate.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {

namespace {

class FakeSource : public RecordSource {
 public:
  // `count` records, one a second from `first` (default 2012-03-07 05:00:00 UTC).
  explicit FakeSource(int count, time_t first = 1331096400) {
    for (int i = 0; i < count; ++i) {
      CTolmoInput input{};
      input.time = {first + i, 1000 * i + 7};
      input.values[0] = i;
      records_.push_back(input);
    }
  }
  int read_input(CTolmoInput& input) override {
    if (records_.empty()) return 1;
    input = records_.front();
    records_.pop_front();
    return 0;
  }

 private:
  std::deque<CTolmoInput> records_;
};

// The records it is given, in order.
struct ListSource : RecordSource {
  int read_input(CTolmoInput& input) override {
    if (records.empty()) return 1;
    input = records.front();
    records.pop_front();
    return 0;
  }
  std::deque<CTolmoInput> records;
};

class FakeSink : public RecordSink {
 public:
  int send_output(const CTolmoOutput& output) override {
    if (fail) return 1;
    sent.push_back(output);
    return 0;
  }
  bool fail = false;
  std::vector<CTolmoOutput> sent;
};

// Returns the result scripted for each record (numbered by values[0]), 0 otherwise, and
// writes the record's number into the output's first counter.
class ScriptedModule : public CTolmoModule {
 public:
  ScriptedModule(CReportManager* clock, std::string name, std::vector<std::string>* log)
      : clock_(clock), name_(std::move(name)), log_(log) {}
  int run(const CTolmoInput& input, CTolmoOutput* output) override {
    const int record = static_cast<int>(input.values[0]);
    log_->push_back(name_ + std::to_string(record));
    ++cycles_;
    seconds.push_back(clock_->getSecondFromStartDay());
    if (silent.count(record) == 0) output->lab_eu903[0] = record;
    auto it = results.find(record);
    return it == results.end() ? 0 : it->second;
  }
  // The day content names the module and the cycles it has seen since its day was cleared.
  std::string dayData(const tm&) const override {
    log_->push_back(name_ + " data");
    return name_ + " data " + std::to_string(cycles_) + ";";
  }
  std::string dayReport() const override { return name_ + " report;"; }
  void clearDayData() override { cycles_ = 0; }
  std::map<int, int> results;
  std::set<int> silent;  // records whose output the module leaves alone
  std::vector<int> seconds;

 private:
  CReportManager* clock_;
  std::string name_;
  std::vector<std::string>* log_;
  int cycles_ = 0;
};

class EngineLoopTest : public ::testing::Test {
 protected:
  ScriptedModule& addModule(const std::string& name) {
    modules_.push_back(std::make_unique<ScriptedModule>(&clock_, name, &log_));
    return static_cast<ScriptedModule&>(*modules_.back());
  }
  CycleOutcome run(int records, bool interrupt = false, time_t first = 1331096400) {
    FakeSource source(records, first);
    return runCycles(Engine{source, sink_, clock_, modules_, days_}, input_, output_,
                     [interrupt] { return interrupt; });
  }

  CReportManager clock_{utcTimeZone()};
  test::StringDaySink files_;
  DayWriter days_{files_, clock_};
  ModuleList modules_;
  std::vector<std::string> log_;
  FakeSink sink_;
  CTolmoInput input_{};
  CTolmoOutput output_{};
};

// Given N records, the first complete cycle's output is withheld and the rest are sent, each
// with the time of its own input record.
TEST_F(EngineLoopTest, NRecordsGiveNMinusOneOutputs) {
  addModule("a");
  const CycleOutcome outcome = run(4);
  EXPECT_EQ(0, outcome.result);
  EXPECT_FALSE(outcome.interrupted);
  ASSERT_EQ(3u, sink_.sent.size());
  EXPECT_EQ(1331096401, sink_.sent[0].time.tv_sec);
  EXPECT_EQ(1007, sink_.sent[0].time.tv_nsec);
  EXPECT_EQ(1, sink_.sent[0].lab_eu903[0]);
  EXPECT_EQ(3, sink_.sent[2].lab_eu903[0]);
}

TEST_F(EngineLoopTest, OneRecordRunsOneCycleAndSendsNothing) {
  addModule("a");
  EXPECT_EQ(0, run(1).result);
  EXPECT_EQ(std::vector<std::string>{"a0"}, log_);
  EXPECT_TRUE(sink_.sent.empty());
}

TEST_F(EngineLoopTest, NoRecordGivesResultOne) {
  addModule("a");
  EXPECT_EQ(1, run(0).result);
  EXPECT_TRUE(log_.empty());
}

TEST_F(EngineLoopTest, WithoutModulesEveryCycleIsComplete) {
  EXPECT_EQ(0, run(3).result);
  EXPECT_EQ(2u, sink_.sent.size());
}

TEST_F(EngineLoopTest, ModulesRunInListOrderAfterTheClockAdvanced) {
  ScriptedModule& a = addModule("a");
  addModule("b");
  run(2);
  EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a1", "b1"}), log_);
  EXPECT_EQ((std::vector<int>{5 * 3600, 5 * 3600 + 1}), a.seconds);
}

// 0xFFFF skips the remaining modules and sends nothing, and the loop goes on; the withheld
// first output is the first *complete* cycle's, not the first record's.
TEST_F(EngineLoopTest, NoOutputResultSkipsLaterModulesAndSending) {
  ScriptedModule& a = addModule("a");
  addModule("b");
  a.results = {{0, kNoOutput}, {2, kNoOutput}};
  const CycleOutcome outcome = run(5);
  EXPECT_EQ(0, outcome.result);
  EXPECT_EQ((std::vector<std::string>{"a0", "a1", "b1", "a2", "a3", "b3", "a4", "b4"}), log_);
  ASSERT_EQ(2u, sink_.sent.size());
  EXPECT_EQ(3, sink_.sent[0].lab_eu903[0]);
  EXPECT_EQ(4, sink_.sent[1].lab_eu903[0]);
}

TEST_F(EngineLoopTest, LastCycleWithoutOutputIsTheResult) {
  ScriptedModule& a = addModule("a");
  a.results = {{2, kNoOutput}};
  EXPECT_EQ(kNoOutput, run(3).result);
}

TEST_F(EngineLoopTest, OtherNonZeroResultStopsWithThatValue) {
  ScriptedModule& a = addModule("a");
  addModule("b");
  a.results = {{2, 7}};
  const CycleOutcome outcome = run(5);
  EXPECT_EQ(7, outcome.result);
  EXPECT_FALSE(outcome.interrupted);
  EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a1", "b1", "a2"}), log_);
  EXPECT_EQ(1u, sink_.sent.size());
}

TEST_F(EngineLoopTest, FailedSendEndsTheLoopWithResultZero) {
  addModule("a");
  sink_.fail = true;
  EXPECT_EQ(0, run(4).result);
  EXPECT_EQ((std::vector<std::string>{"a0", "a1"}), log_);
}

// A field that no module writes keeps the previous cycle's value.
TEST_F(EngineLoopTest, OutputRecordIsNeverCleared) {
  ScriptedModule& a = addModule("a");
  a.silent = {2};
  run(3);
  ASSERT_EQ(2u, sink_.sent.size());
  EXPECT_EQ(1, sink_.sent[1].lab_eu903[0]);
  EXPECT_EQ(1331096402, sink_.sent[1].time.tv_sec);
}

// The first record opens its day; the first record of the next day has the old day written,
// in module order, before any module sees it, and the new day starts empty but for its date.
TEST_F(EngineLoopTest, DayIsWrittenBeforeTheModulesRunOnTheNextDaysFirstRecord) {
  addModule("a");
  addModule("b");
  run(3, false, 1331164799);  // 2012-03-07 23:59:59, then 00:00:00 and 00:00:01 of the 8th
  EXPECT_EQ((std::vector<std::string>{"a0", "b0", "a data", "b data", "a1", "b1", "a2", "b2"}),
            log_);
  ASSERT_EQ(2u, files_.days().size());
  const test::StringDaySink::Day& first = files_.days()[0];
  EXPECT_EQ("2012-03-07", first.date);
  EXPECT_EQ("07.03.2012a data 1;b data 1;", first.data);
  EXPECT_EQ("a report;b report;", first.report);
  EXPECT_TRUE(first.closed);
  const test::StringDaySink::Day& second = files_.days()[1];
  EXPECT_EQ("2012-03-08", second.date);
  EXPECT_EQ("08.03.2012", second.data);
  EXPECT_EQ("", second.report);
  days_.finish(modules_);
  EXPECT_EQ("08.03.2012a data 2;b data 2;", second.data) << "each day counts its own cycles";
}

// A module that skips the rest of the cycle does not keep the later modules from their day:
// the day changes for all of them before the first runs.
TEST_F(EngineLoopTest, DayChangesForEveryModuleEvenWhenACycleIsCutShort) {
  ScriptedModule& a = addModule("a");
  addModule("b");
  a.results = {{1, kNoOutput}};
  run(2, false, 1331164799);
  ASSERT_EQ(2u, files_.days().size());
  EXPECT_EQ("07.03.2012a data 1;b data 1;", files_.days()[0].data);
}

TEST_F(EngineLoopTest, InterruptIsReportedWhenTheReadEnds) {
  addModule("a");
  const CycleOutcome outcome = run(2, /*interrupt=*/true);
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_EQ(0, outcome.result);
}

// Notes each record it sees with the output's first counter and how many outputs the sink had
// been sent by then.
class NotingObserver : public OutputObserver {
 public:
  explicit NotingObserver(const FakeSink& sink) : sink_(sink) {}
  void cycleDone(const CTolmoInput& input, const CTolmoOutput& output) override {
    seen.push_back(std::to_string(static_cast<int>(input.values[0])) + ":" +
                   std::to_string(output.lab_eu903[0]) + " after " +
                   std::to_string(sink_.sent.size()) + " sent");
  }
  std::vector<std::string> seen;

 private:
  const FakeSink& sink_;
};

// Every record calculated is seen once its cycle is over, with the output record it left: the
// first complete cycle whose output is withheld, a cycle without output, a sent one (after the
// send) and the one whose module stops the engine. A record the gate refuses is never seen.
TEST_F(EngineLoopTest, OutputObserverSeesEveryCalculatedRecordAfterItsCycle) {
  ScriptedModule& a = addModule("a");
  a.results = {{1, kNoOutput}, {5, 7}};
  // Record 3 carries the time of record 1: not later than the last record taken.
  ListSource source;
  for (int i = 0; i < 6; ++i) {
    CTolmoInput record{};
    record.time = {1331096400 + (i == 3 ? 1 : i), 0};
    record.values[0] = i;
    source.records.push_back(record);
  }
  std::ostringstream lines;
  RecordGate gate(utcTimeZone(), lines);
  NotingObserver observer(sink_);
  Engine engine{source, sink_, clock_, modules_, days_};
  engine.gate = &gate;
  engine.output_observer = &observer;
  EXPECT_EQ(7, runCycles(engine, input_, output_, [] { return false; }).result);
  EXPECT_EQ((std::vector<std::string>{"0:0 after 0 sent", "1:1 after 0 sent", "2:2 after 1 sent",
                                      "4:4 after 2 sent", "5:5 after 2 sent"}),
            observer.seen);
}

}  // namespace

}  // namespace tolmo

namespace tolmo {
namespace {

// Keeps the values of the last record it saw.
class SeeingModule : public CTolmoModule {
 public:
  int run(const CTolmoInput& input, CTolmoOutput*) override {
    seen = input;
    return 0;
  }
  std::string dayData(const tm&) const override { return ""; }
  std::string dayReport() const override { return ""; }
  void clearDayData() override {}
  CTolmoInput seen{};
};

// The modules see an implausible value as no value; the record itself (what the journal keeps)
// stays as it came, and the day's count names the channel.
TEST(RunRecordTest, ModulesSeeImplausibleValuesAsNoValue) {
  CReportManager clock(utcTimeZone());
  test::StringDaySink sink;
  DayWriter days(sink, clock);
  ModuleList modules;
  modules.push_back(std::make_unique<SeeingModule>());
  ValueCheck values{ChannelRanges()};
  CTolmoInput input{};
  input.time = {1331096400, 0};
  input.values[0] = std::numeric_limits<double>::infinity();
  input.values[1] = 9999;
  input.values[2] = 287.5;
  CTolmoOutput output{};
  runRecord(clock, days, modules, input, output, &values);
  const CTolmoInput& seen = static_cast<SeeingModule&>(*modules[0]).seen;
  EXPECT_TRUE(std::isnan(seen.values[0]));
  EXPECT_TRUE(std::isnan(seen.values[1]));
  EXPECT_EQ(287.5, seen.values[2]);
  EXPECT_EQ(std::numeric_limits<double>::infinity(), input.values[0]);
  EXPECT_EQ(1u, values.counts()[0]);
  EXPECT_EQ(1u, values.counts()[1]);
}

}  // namespace
}  // namespace tolmo
