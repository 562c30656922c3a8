#include "engine/service/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/runtime/report_manager.h"
#include "tests/support/calendar.h"
#include "tests/support/files.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {
namespace {

using test::utcStamp;

// A module whose whole state is the number of cycles it has seen today and in all.
class CountingModule : public CTolmoModule {
 public:
  int run(const CTolmoInput&, CTolmoOutput*) override {
    ++today_;
    ++total_;
    return 0;
  }
  std::string dayData(const tm&) const override { return "[" + std::to_string(today_) + "]"; }
  std::string dayReport() const override {
    return "today " + std::to_string(today_) + ", in all " + std::to_string(total_) + "\n";
  }
  void clearDayData() override { today_ = 0; }
  void saveState(StateWriter& out) const override {
    out.i32(today_);
    out.i32(total_);
  }
  void loadState(StateReader& in) override {
    today_ = in.i32();
    total_ = in.i32();
  }

 private:
  int today_ = 0;
  int total_ = 0;
};

// One engine run over the records, as the entry point drives it, with recovery in `folder`.
class EngineRun {
 public:
  explicit EngineRun(const std::string& folder)
      : recovery_(
            folder, EngineState{clock_, days_, modules_}, [this] { fresh(); }, out_) {
    fresh();
    recovery_.start();
  }
  // The records [first, first + count) seconds; `end` writes the day and ends as a stop does.
  void records(time_t first, int count, bool end) {
    for (int i = 0; i < count; ++i) {
      CTolmoInput input{};
      input.time = {first + i, 0};
      if (!started_) recovery_.beforeFirst(input);
      started_ = true;
      recovery_.received(input);
      CTolmoOutput output{};
      runRecord(clock_, days_, modules_, input, output);
      recovery_.completed(input);
    }
    if (!end) return;
    days_.finish(modules_);
    recovery_.ended();
  }
  const test::StringDaySink& sink() const { return sink_; }
  std::string said() const { return out_.str(); }

 private:
  void fresh() {
    clock_ = CReportManager(utcTimeZone());
    modules_.clear();
    modules_.push_back(std::make_unique<CountingModule>());
  }

  std::ostringstream out_;
  CReportManager clock_{utcTimeZone()};
  test::StringDaySink sink_;
  DayWriter days_{sink_, clock_};
  ModuleList modules_;
  Recovery recovery_;
  bool started_ = false;
};

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
  const time_t nine_ = utcStamp(2012, 3, 7, 9).tv_sec;
};

// A run killed at 09:00:09 (ten records, the first checkpointed, nine journaled) and one that
// goes on at 09:00:10 on the same day: the day counts every record once.
TEST_F(RecoveryTest, LaterRecordOfTheSameDayGoesOn) {
  { EngineRun(folder_).records(nine_, 10, false); }
  EngineRun second(folder_);
  second.records(nine_ + 10, 5, true);
  EXPECT_EQ("Recovery: the saved state " + folder_ +
                "/recovery_brk1.chk holds the records up to 2012.03.07_09:00:09, a first record "
                "later on that day goes on from it\n"
                "Recovery: the running day goes on from the state saved at 2012.03.07_09:00:00 "
                "and 9 journaled records, up to 2012.03.07_09:00:09\n",
            second.said());
  ASSERT_EQ(1u, second.sink().days().size());
  EXPECT_EQ("07.03.2012[15]", second.sink().days()[0].data);
  EXPECT_EQ("today 15, in all 15\n", second.sink().days()[0].report);
}

// The restart sends records again from 09:00:05: the journaled ones from there on are replaced
// by the new input, nothing counts twice.
TEST_F(RecoveryTest, OverlappingRestartRunsTheJournalOnlyUpToItsFirstRecord) {
  { EngineRun(folder_).records(nine_, 10, false); }
  EngineRun second(folder_);
  second.records(nine_ + 5, 10, true);
  EXPECT_EQ("07.03.2012[15]", second.sink().days()[0].data);
}

// After a stop on the 7th at 23:59:59, a run beginning at 00:00:00 of the 8th goes on: the
// counts since the start carry on, the new day counts afresh.
TEST_F(RecoveryTest, RestartJustAfterMidnightGoesOn) {
  const time_t last = utcStamp(2012, 3, 7, 23, 59, 55).tv_sec;
  { EngineRun(folder_).records(last, 5, true); }
  EngineRun second(folder_);
  second.records(last + 5, 3, true);
  ASSERT_EQ(1u, second.sink().days().size());
  EXPECT_EQ("2012-03-08", second.sink().days()[0].date);
  EXPECT_EQ("today 3, in all 8\n", second.sink().days()[0].report);
}

// What is not resumed: a first record before the saved state (a re-run) or two days after the
// saved records. A day whose files were never completed (the run was killed) is completed
// first; after a clean stop it was complete already.
TEST_F(RecoveryTest, EarlierOrMuchLaterFirstRecordDoesNotResume) {
  struct Case {
    const char* name;
    bool killed;
    time_t restart;
    std::string line;
    std::string completed;  // the report of the day completed at the restart, if any
  } const cases[] = {
      {"re-run after a kill", true, nine_ - 3600,
       "Recovery: the state saved at 2012.03.07_09:00:00 is not resumed: the first record, "
       "2012.03.07_08:00:00, lies before it; its day files were completed up to "
       "2012.03.07_09:00:09\n",
       "today 10, in all 10\n"},
      {"two days later after a kill", true, nine_ + 2 * 86400,
       "Recovery: the state saved at 2012.03.07_09:00:00 is not resumed: the first record, "
       "2012.03.09_09:00:00, lies on another day; its day files were completed up to "
       "2012.03.07_09:00:09\n",
       "today 10, in all 10\n"},
      {"two days later after a stop", false, nine_ + 2 * 86400,
       "Recovery: the state saved at 2012.03.07_09:00:09 is not resumed: the first record, "
       "2012.03.09_09:00:00, lies on another day\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    { EngineRun(folder_).records(nine_, 10, !c.killed); }
    EngineRun second(folder_);
    second.records(c.restart, 2, true);
    const std::string said = second.said();
    EXPECT_NE(std::string::npos, said.find(c.line)) << said;
    const auto& days = second.sink().days();
    ASSERT_EQ(c.completed.empty() ? 1u : 2u, days.size());
    if (!c.completed.empty()) {
      EXPECT_EQ(c.completed, days[0].report);
    }
    EXPECT_EQ("today 2, in all 2\n", days.back().report) << "the engine starts afresh";
  }
}

TEST_F(RecoveryTest, DamagedStateStartsAfresh) {
  { EngineRun(folder_).records(nine_, 10, true); }
  std::string bytes = test::readFile(folder_ + "/recovery_brk1.chk");
  bytes[bytes.size() / 2] ^= 0x55;
  std::ofstream(folder_ + "/recovery_brk1.chk", std::ios::binary | std::ios::trunc) << bytes;
  EngineRun second(folder_);
  second.records(nine_ + 10, 2, true);
  EXPECT_EQ("Recovery: the saved state " + folder_ +
                "/recovery_brk1.chk is damaged (its checksum does not match), the engine starts "
                "afresh\n",
            second.said());
  EXPECT_EQ("today 2, in all 2\n", second.sink().days()[0].report);
}

}  // namespace
}  // namespace tolmo
