#include "engine/service/day_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/state_codec.h"
#include "engine/service/day_files.h"
#include "tests/support/calendar.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/string_day_sink.h"

namespace tolmo {
namespace {

using test::utcStamp;

// A module whose day content is its name and what it has been told; its hook calls are logged.
class NoteModule : public CTolmoModule {
 public:
  NoteModule(std::string name, std::vector<std::string>* log) : name_(name), log_(log) {}
  int run(const CTolmoInput&, CTolmoOutput*) override { return 0; }
  std::string dayData(const tm& day_start) const override {
    log_->push_back(name_ + " data at " + std::to_string(day_start.tm_hour));
    return "[" + name_ + " blocks: " + note + "]";
  }
  std::string dayReport() const override {
    log_->push_back(name_ + " report");
    return name_ + " report: " + note + "\n";
  }
  void clearDayData() override {
    log_->push_back(name_ + " clear");
    note.clear();
  }

  std::string note;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

class DayWriterTest : public ::testing::Test {
 protected:
  DayWriterTest() {
    modules_.push_back(std::make_unique<NoteModule>("first", &log_));
    modules_.push_back(std::make_unique<NoteModule>("second", &log_));
  }
  NoteModule& module(int i) { return static_cast<NoteModule&>(*modules_[i]); }
  void record(const timespec& time) {
    clock_.updateCurrentTime(time);
    writer_.onRecord(modules_);
  }

  std::vector<std::string> log_;
  ModuleList modules_;
  CReportManager clock_{utcTimeZone()};
  test::StringDaySink sink_;
  DayWriter writer_{sink_, clock_};
};

TEST_F(DayWriterTest, FirstRecordOpensItsDayWithTheDateHeadOnly) {
  record(utcStamp(2012, 3, 7, 5, 4, 9));
  ASSERT_EQ(1u, sink_.days().size());
  EXPECT_EQ("2012-03-07", sink_.days()[0].date);
  EXPECT_EQ("07.03.2012", sink_.days()[0].data);
  EXPECT_EQ("", sink_.days()[0].report);
  EXPECT_TRUE(log_.empty()) << "nothing is asked of the modules before the day ends";
}

// The data file is the date head and every module's blocks in module order, the report every
// module's report in module order; the modules clear their day only after both were taken. The
// sink tries its earlier failed files again before it writes the ended day.
TEST_F(DayWriterTest, ChangeOfDayWritesTheEndedDayInModuleOrderThenClears) {
  record(utcStamp(2012, 3, 31, 22));
  record(utcStamp(2012, 3, 31, 23, 59, 59));
  module(0).note = "a";
  module(1).note = "b";
  record(utcStamp(2012, 4, 1));

  const test::StringDaySink::Day& march = sink_.day("2012-03-31");
  EXPECT_EQ("31.03.2012[first blocks: a][second blocks: b]", march.data);
  EXPECT_EQ("first report: a\nsecond report: b\n", march.report);
  EXPECT_TRUE(march.closed);
  EXPECT_EQ("01.04.2012", sink_.day("2012-04-01").data);
  const std::vector<std::string> expected = {"first data at 22", "second data at 22",
                                             "first report",     "second report",
                                             "first clear",      "second clear"};
  EXPECT_EQ(expected, log_) << "the day's start is the time of its first record";
  const std::vector<std::string> calls = {"open 2012-03-31", "retry", "close", "open 2012-04-01"};
  EXPECT_EQ(calls, sink_.calls());

  record(utcStamp(2012, 4, 1, 0, 0, 1));  // the same day: nothing is written
  EXPECT_EQ(expected, log_);
  EXPECT_EQ(calls, sink_.calls());
}

// The calendar date counts: 31 January followed by 31 March, or 7 March of the next year, is
// another day.
TEST_F(DayWriterTest, ADayOfTheSameNumberInAnotherMonthOrYearIsAnotherDay) {
  record(utcStamp(2012, 1, 31, 12));
  record(utcStamp(2012, 3, 31, 12));
  record(utcStamp(2013, 3, 31, 12));
  ASSERT_EQ(3u, sink_.days().size());
  EXPECT_EQ("2012-03-31", sink_.days()[1].date);
  EXPECT_EQ("2013-03-31", sink_.days()[2].date);
}

TEST_F(DayWriterTest, FinishWritesTheRunningDayOnceAndClosesIt) {
  record(utcStamp(2012, 3, 7, 10));
  module(0).note = "running";
  writer_.finish(modules_);
  writer_.finish(modules_);  // nothing is open any more
  ASSERT_EQ(1u, sink_.days().size());
  EXPECT_EQ("07.03.2012[first blocks: running][second blocks: ]", sink_.days()[0].data);
  EXPECT_EQ("first report: running\nsecond report: \n", sink_.days()[0].report);
  EXPECT_TRUE(sink_.days()[0].closed);
  EXPECT_EQ("running", module(0).note) << "a day written at shutdown is not cleared";
  EXPECT_EQ((std::vector<std::string>{"open 2012-03-07", "retry", "close", "retry", "retry"}),
            sink_.calls())
      << "every finish tries the failed files again, the last day's as well";
}

TEST_F(DayWriterTest, FinishBeforeAnyRecordWritesNothing) {
  writer_.finish(modules_);
  EXPECT_TRUE(sink_.days().empty());
  EXPECT_TRUE(log_.empty());
  writer_.retryPending();
  EXPECT_EQ((std::vector<std::string>{"retry", "retry"}), sink_.calls());
}

// A restarted engine loads the saved day: the sink's day starts again from the head, and not a
// file is touched until the day is written whole.
TEST_F(DayWriterTest, LoadedStateStartsTheDayWithoutTouchingAFile) {
  record(utcStamp(2012, 3, 7, 10));
  StateWriter saved;
  writer_.saveState(saved);

  test::MemoryFileSystem disk;
  std::ostringstream said;
  DayFiles files({"out"}, said, disk);
  DayWriter restarted(files, clock_);
  StateReader in(saved.bytes());
  restarted.loadState(in);
  ASSERT_TRUE(in.ok() && in.atEnd());
  EXPECT_TRUE(restarted.isDayOpen());
  EXPECT_EQ(0, disk.operations());
  EXPECT_TRUE(disk.files().empty());

  module(0).note = "resumed";
  restarted.finish(modules_);
  EXPECT_EQ("07.03.2012[first blocks: resumed][second blocks: ]",
            disk.file("out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat"));
  EXPECT_EQ("first report: resumed\nsecond report: \n",
            disk.file("out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol"));
  EXPECT_EQ("", said.str());
}

// The disk is full when the 7th ends and has room again on the 8th: the 7th's files are named,
// and written whole, in their month folder, at the next change of day.
TEST_F(DayWriterTest, FilesAFullDiskRefusedAreWrittenAtTheNextChangeOfDay) {
  test::MemoryFileSystem disk;
  std::ostringstream said;
  DayFiles files({"out"}, said, disk);
  DayWriter writer(files, clock_);
  const auto at = [&](const timespec& time) {
    clock_.updateCurrentTime(time);
    writer.onRecord(modules_);
  };
  at(utcStamp(2012, 3, 7, 23, 59, 59));
  module(0).note = "seventh";
  disk.fillDisk(disk.operations() + 1, 1 << 30);
  at(utcStamp(2012, 3, 8));
  disk.fillDisk(0, -1);
  module(0).note = "eighth";
  at(utcStamp(2012, 3, 9));

  const std::string month = "out/brk1_2012_03/brk1_2012_03_0";
  EXPECT_EQ("07.03.2012[first blocks: seventh][second blocks: ]",
            disk.file(month + "7_TolmoT.dat"));
  EXPECT_EQ("first report: seventh\nsecond report: \n", disk.file(month + "7_TolmoT.tol"));
  EXPECT_EQ("08.03.2012[first blocks: eighth][second blocks: ]", disk.file(month + "8_TolmoT.dat"));
  EXPECT_EQ(4u, disk.files().size());
  EXPECT_EQ(
      "Day file out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol cannot be written: No space left on "
      "device; it is tried again later\n"
      "Day file out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat cannot be written: No space left on "
      "device; it is tried again later\n"
      "Day file out/brk1_2012_03/brk1_2012_03_07_TolmoT.tol written on a later try\n"
      "Day file out/brk1_2012_03/brk1_2012_03_07_TolmoT.dat written on a later try\n",
      said.str());
}

}  // namespace
}  // namespace tolmo
