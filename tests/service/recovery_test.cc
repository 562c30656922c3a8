#include "engine/service/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/service/record_gate.h"
#include "engine/service/recovery_format.h"
#include "tests/support/calendar.h"
#include "tests/support/files.h"

namespace tolmo {
namespace {

using test::utcStamp;

// A module whose whole state is the number of cycles it has seen today and in all, and the sum
// of the first value of every record of the day (a record taken twice shows in both).
class CountingModule : public CTolmoModule {
 public:
  int run(const CTolmoInput& input, CTolmoOutput*) override {
    ++today_;
    ++total_;
    sum_ += static_cast<long>(input.values[0]);
    return 0;
  }
  std::string dayData(const tm&) const override {
    return "[" + std::to_string(today_) + " " + std::to_string(sum_) + "]";
  }
  std::string dayReport() const override {
    return "today " + std::to_string(today_) + ", in all " + std::to_string(total_) + "\n";
  }
  void clearDayData() override { today_ = sum_ = 0; }
  void saveState(StateWriter& out) const override {
    out.i32(today_);
    out.i32(total_);
    out.i64(sum_);
  }
  void loadState(StateReader& in) override {
    today_ = in.i32();
    total_ = in.i32();
    sum_ = in.i64();
  }

 private:
  int today_ = 0;
  int total_ = 0;
  long sum_ = 0;
};

// The day files as a folder holds them: the last content written for each date, and how often
// the date was written.
class FilesByDate : public DaySink {
 public:
  struct Day {
    std::string report;
    std::string data;
    int writes = 0;
  };
  void openDay(const tm& date, std::string_view head) override {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday);
    date_ = text;
    open_ = Day{"", std::string(head), 0};
  }
  void append(DayFile file, std::string bytes) override {
    (file == DayFile::kReport ? open_.report : open_.data).append(bytes);
  }
  void closeDay() override {
    Day& day = days[date_];
    day.report = open_.report;
    day.data = open_.data;
    ++day.writes;
    written.push_back(date_ + ": " + open_.report);
  }
  std::map<std::string, Day> days;
  std::vector<std::string> written;  // every report written, in order, after its date

 private:
  std::string date_;
  Day open_;
};

// A record of second `t` whose first value is `value`.
CTolmoInput record(time_t t, double value = 1) {
  CTolmoInput input{};
  input.time = {t, 0};
  input.values[0] = value;
  return input;
}

std::vector<CTolmoInput> seconds(time_t first, int count) {
  std::vector<CTolmoInput> records;
  for (time_t t = first; t < first + count; ++t)
    records.push_back(record(t, static_cast<double>(t % 7)));
  return records;
}

std::vector<CTolmoInput> operator+(std::vector<CTolmoInput> a, const std::vector<CTolmoInput>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class VectorSource : public RecordSource {
 public:
  explicit VectorSource(std::vector<CTolmoInput> records) : records_(std::move(records)) {}
  int read_input(CTolmoInput& input) override {
    if (next_ == records_.size()) return 1;
    input = records_[next_++];
    return 0;
  }

 private:
  std::vector<CTolmoInput> records_;
  std::size_t next_ = 0;
};

class NullSink : public RecordSink {
 public:
  int send_output(const CTolmoOutput&) override { return 0; }
};

// One engine run over the records as the entry point drives it, with recovery in `folder` and
// the day files in `files`. A run that does not `end` is killed after its last record.
class EngineRun {
 public:
  EngineRun(const std::string& folder, FilesByDate& files, std::string settings = "BaseFunc20=1")
      : days_(files, clock_),
        recovery_(
            diskFileSystem(), folder, std::move(settings), EngineState{clock_, days_, modules_},
            [this](const CTolmoInput& input) {
              CTolmoOutput output{};
              runRecord(clock_, days_, modules_, input, output);
            },
            [this] { fresh(); }, out_) {
    fresh();
    recovery_.start();
  }
  EngineRun& records(const std::vector<CTolmoInput>& records, bool end) {
    VectorSource source(records);
    NullSink sink;
    CTolmoInput input{};
    CTolmoOutput output{};
    runCycles(Engine{source, sink, clock_, modules_, days_, &recovery_, &gate_}, input, output,
              [] { return false; });
    if (end) {
      days_.finish(modules_);
      recovery_.ended();
    }
    return *this;
  }
  std::string said() const { return out_.str(); }

 private:
  void fresh() {
    clock_ = CReportManager(utcTimeZone());
    modules_.clear();
    modules_.push_back(std::make_unique<CountingModule>());
  }

  std::ostringstream out_;
  CReportManager clock_{utcTimeZone()};
  DayWriter days_;
  ModuleList modules_;
  Recovery recovery_;
  RecordGate gate_{utcTimeZone(), out_};
};

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string path(const char* name) const { return folder_ + "/" + name; }
  // The day files of one uninterrupted run over the records, in a folder of its own.
  std::map<std::string, FilesByDate::Day> uninterrupted(const std::vector<CTolmoInput>& records) {
    const std::string folder = test::makeTempDir();
    FilesByDate files;
    EngineRun(folder, files).records(records, true);
    std::filesystem::remove_all(folder);
    return files.days;
  }

  std::string folder_;
  const time_t nine_ = utcStamp(2012, 3, 7, 9).tv_sec;
  const time_t april7_ = utcStamp(2012, 4, 7, 9).tv_sec;
};

void expectSameFiles(const std::map<std::string, FilesByDate::Day>& expected,
                     const std::map<std::string, FilesByDate::Day>& got) {
  ASSERT_EQ(expected.size(), got.size());
  for (const auto& [date, day] : expected) {
    ASSERT_EQ(1u, got.count(date)) << date;
    EXPECT_EQ(day.report, got.at(date).report) << date;
    EXPECT_EQ(day.data, got.at(date).data) << date;
  }
}

// Every way a feed goes on after a stop or a kill: the first run takes `before` and is killed
// (or stopped), the second takes `after`; the files equal those of one uninterrupted run fed
// `fed` (the records as a continuous engine would have received them).
TEST_F(RecoveryTest, RestartsGiveTheUninterruptedRunsFiles) {
  const time_t midnight = utcStamp(2012, 3, 8).tv_sec;
  struct Case {
    const char* name;
    std::vector<CTolmoInput> before;
    bool stopped;
    std::vector<CTolmoInput> after;
    std::vector<CTolmoInput> fed;
    std::vector<std::string> dates;  // of the day files written
  } const cases[] = {
      {"a later record of the day after a kill",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 10, 5),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"the named record re-sent after a stop",
       seconds(nine_, 10),
       true,
       seconds(nine_ + 9, 6),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"the named record re-sent after a kill",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 9, 6),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"a re-send from ten records earlier",
       seconds(nine_, 10),
       false,
       seconds(nine_, 15),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"records left in the queue, then a re-send",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 10, 10) + seconds(nine_ + 5, 21),
       seconds(nine_, 26),
       {"2012-03-07"}},
      {"a kill just after midnight, re-sent from before it",
       seconds(midnight - 5, 7),
       false,
       seconds(midnight - 7, 12),
       seconds(midnight - 5, 10),
       {"2012-03-07", "2012-03-08"}},
      {"a stop at 23:59:59, going on at midnight",
       seconds(midnight - 5, 5),
       true,
       seconds(midnight, 3),
       seconds(midnight - 5, 8),
       {"2012-03-07", "2012-03-08"}},
      {"a two-day gap after a kill",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 2 * 86400, 5),
       seconds(nine_, 10) + seconds(nine_ + 2 * 86400, 5),
       {"2012-03-07", "2012-03-09"}},
      {"a thirty-day gap after a stop",
       seconds(nine_, 10),
       true,
       seconds(nine_ + 30 * 86400, 5),
       seconds(nine_, 10) + seconds(nine_ + 30 * 86400, 5),
       {"2012-03-07", "2012-04-06"}},
      {"a kill two records after the hourly checkpoint, the hour re-sent",
       seconds(nine_ - 5, 8),
       false,
       seconds(nine_, 10),
       seconds(nine_ - 5, 15),
       {"2012-03-07"}},
      {"a record a day early amid the records after a kill",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 10, 2) + seconds(nine_ - 86400, 1) + seconds(nine_ + 12, 3),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"a record a month ahead amid the records after a kill",
       seconds(nine_, 10),
       false,
       seconds(nine_ + 10, 2) + seconds(april7_, 1) + seconds(nine_ + 12, 3),
       seconds(nine_, 15),
       {"2012-03-07"}},
      {"a jump of one month that lasts, after a stop",
       seconds(nine_, 10),
       true,
       seconds(nine_ + 10, 2) + seconds(april7_, 3),
       seconds(nine_, 12) + seconds(april7_, 3),
       {"2012-03-07", "2012-04-07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    FilesByDate files;
    { EngineRun(folder_, files).records(c.before, c.stopped); }
    EngineRun second(folder_, files);
    second.records(c.after, true);
    const auto expected = uninterrupted(c.fed);
    std::vector<std::string> dates;
    for (const auto& day : expected) dates.push_back(day.first);
    EXPECT_EQ(c.dates, dates);
    expectSameFiles(expected, files.days);
    EXPECT_EQ(std::string::npos, second.said().find("not resumed")) << second.said();
  }
}

// The start line names exactly the last record taken, and the skipped re-sends are named.
TEST_F(RecoveryTest, NamesTheLastRecordTakenAndTheRecordsSkipped) {
  FilesByDate files;
  { EngineRun(folder_, files).records(seconds(nine_, 10), false); }
  EngineRun second(folder_, files);
  second.records(seconds(nine_ + 7, 5), true);
  EXPECT_EQ("Recovery: the saved state " + path(kCheckpointName) +
                " holds the records up to 2012.03.07_09:00:09; a first record of that day or "
                "later, or at most an hour before it, goes on from it\n"
                "Recovery: the engine goes on from the state saved at 2012.03.07_09:00:00 and 9 "
                "journaled records, up to 2012.03.07_09:00:09\n"
                "Records not later than the last record taken, 2012.03.07_09:00:09, are not "
                "calculated: 3 records, 2012.03.07_09:00:07 to 2012.03.07_09:00:09\n",
            second.said());
}

// A first record of an earlier day is a re-run: the saved day is completed, then the engine
// starts afresh; so does a run with other calculation settings.
TEST_F(RecoveryTest, EarlierDayOrOtherSettingsCompleteTheSavedDayAndStartAfresh) {
  struct Case {
    const char* name;
    time_t restart;
    std::string settings;
    std::string line;
    std::vector<std::string> written;
  } const cases[] = {
      {"a re-run of the day before",
       nine_ - 86400 + 3598,
       "BaseFunc20=1",
       "Recovery: the state saved at 2012.03.07_09:00:09 is not resumed: the first record, "
       "2012.03.06_09:59:58, lies on an earlier day; the files of its day were completed up to "
       "2012.03.07_09:00:09\n",
       {"2012-03-07: today 10, in all 10\n", "2012-03-06: today 2, in all 2\n"}},
      {"other settings",
       nine_ + 10,
       "BaseFunc20=0",
       "Recovery: the state saved at 2012.03.07_09:00:09 is not resumed: it was calculated with "
       "the settings \"BaseFunc20=1\", this run has \"BaseFunc20=0\"; the files of its day were "
       "completed up to 2012.03.07_09:00:09\n",
       {"2012-03-07: today 10, in all 10\n", "2012-03-07: today 2, in all 2\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    FilesByDate files;
    { EngineRun(folder_, files).records(seconds(nine_, 10), false); }
    EXPECT_EQ(0u, files.days.size()) << "a killed run writes no day";
    EngineRun second(folder_, files, c.settings);
    second.records(seconds(c.restart, 2), true);
    EXPECT_NE(std::string::npos, second.said().find(c.line)) << second.said();
    EXPECT_EQ(c.written, files.written) << "the saved day, then the fresh run's";
  }
}

// Damaged or foreign recovery files are named and never resumed; a journal's torn tail is
// ignored and the whole records before it still count; its unused reserved room is no damage.
TEST_F(RecoveryTest, DamagedFilesAreNamed) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(std::string&)> damage;
    std::string line;
    bool resumes;
  } const cases[] = {
      {"a flipped byte", kCheckpointName, [](std::string& b) { b[b.size() / 2] ^= 0x55; },
       "is damaged (its checksum does not match), the engine starts afresh", false},
      {"another layout", kCheckpointName, [](std::string& b) { b[8] = 1; },
       "is damaged (a saved state of another layout, version 1), the engine starts afresh", false},
      {"no saved state at all", kCheckpointName, [](std::string& b) { b = "hello"; },
       "is damaged (not a saved state), the engine starts afresh", false},
      // The journal's reserved room that a killed engine leaves: its end, not damage.
      {"2560 zero bytes after the journal", kJournalName,
       [](std::string& b) { b.append(2560, '\0'); },
       "the engine goes on from the state saved at 2012.03.07_09:00:00 and 9 journaled records",
       true},
      {"2560 other bytes after the journal", kJournalName,
       [](std::string& b) { b.append(2560, '\x55'); },
       "holds 9 records, then an entry whose checksum does not match: its last 2560 bytes are "
       "ignored",
       true},
      {"a journal entry cut short", kJournalName, [](std::string& b) { b.resize(b.size() - 5); },
       "holds 8 records, then an entry cut short: its last 643 bytes are ignored", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    FilesByDate files;
    { EngineRun(folder_, files).records(seconds(nine_, 10), false); }
    std::string bytes = test::readFile(path(c.file));
    c.damage(bytes);
    std::ofstream(path(c.file), std::ios::binary | std::ios::trunc) << bytes;
    EngineRun second(folder_, files);
    second.records(seconds(nine_ + 10, 2), true);
    EXPECT_NE(std::string::npos, second.said().find(c.line)) << second.said();
    EXPECT_EQ(c.resumes, second.said().find("the engine goes on from") != std::string::npos)
        << second.said();
  }
}

// A recovery that cannot write switches itself off and removes the saved state, so that a
// later start never goes on from a state older than what this run calculated.
TEST_F(RecoveryTest, AFailedWriteRemovesTheSavedState) {
  FilesByDate files;
  {
    EngineRun first(folder_, files);
    first.records(seconds(nine_, 10), false);
    // The next checkpoint's temporary name cannot be created: a folder stands there.
    std::filesystem::create_directories(path(kCheckpointName) + std::string(".tmp/x"));
    first.records(seconds(nine_ + 3600, 2), true);
    EXPECT_NE(std::string::npos,
              first.said().find("recovery is off for this run and its saved state is removed"))
        << first.said();
  }
  EXPECT_FALSE(std::filesystem::exists(path(kCheckpointName)));
  EXPECT_FALSE(std::filesystem::exists(path(kJournalName)));
  std::filesystem::remove_all(path(kCheckpointName) + std::string(".tmp"));
  EngineRun second(folder_, files);
  second.records(seconds(nine_ + 3602, 2), true);
  EXPECT_EQ(std::string::npos, second.said().find("Recovery:")) << second.said();
}

TEST_F(RecoveryTest, RecoveryFilesAreTheEnginesAlone) {
  FilesByDate files;
  const mode_t before = umask(0);
  EngineRun(folder_, files).records(seconds(nine_, 3), false);
  umask(before);
  for (const char* name : {kCheckpointName, kJournalName}) {
    EXPECT_EQ(std::filesystem::perms(0600),
              std::filesystem::status(path(name)).permissions() & std::filesystem::perms::mask)
        << name;
  }
}

TEST_F(RecoveryTest, SavedStatesOfLaterFoldersAreNamed) {
  const std::string other = test::makeTempDir();
  std::ofstream(other + "/" + kCheckpointName) << "x";
  std::ostringstream out;
  nameIgnoredSavedStates(diskFileSystem(), {folder_, other}, out);
  EXPECT_EQ("Recovery: " + other + "/" + kCheckpointName + " is not read: only the first output " +
                "folder, " + folder_ + ", holds the saved state the engine goes on from\n",
            out.str());
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace tolmo

namespace tolmo {
namespace {

// A FIFO in place of the checkpoint or the journal never holds the engine up: it is named as a
// state that cannot be read, and the run goes on with recovery.
TEST_F(RecoveryTest, AFifoInPlaceOfARecoveryFileNeverBlocks) {
  for (const char* name : {kCheckpointName, kJournalName}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    FilesByDate files;
    { EngineRun(folder_, files).records(seconds(nine_, 10), false); }
    std::filesystem::remove(path(name));
    ASSERT_EQ(0, mkfifo(path(name).c_str(), 0600));
    std::string said;
    ASSERT_TRUE(test::returnsWithoutBlocking({path(name)}, [&] {
      EngineRun second(folder_, files);
      second.records(seconds(nine_ + 10, 2), true);
      said = second.said();
    }));
    EXPECT_NE(std::string::npos, said.find(path(name) + " cannot be read (Invalid argument)"))
        << said;
  }
}

}  // namespace
}  // namespace tolmo

namespace tolmo {
namespace {

// A checkpoint larger than its bound is refused before it is read (a sparse file here: the
// test reads nothing of it either).
TEST_F(RecoveryTest, ACheckpointLargerThanItsBoundIsNotRead) {
  FilesByDate files;
  { EngineRun(folder_, files).records(seconds(nine_, 10), false); }
  std::filesystem::resize_file(path(kCheckpointName), kMaxCheckpointBytes + 1);
  EngineRun second(folder_, files);
  second.records(seconds(nine_ + 10, 2), true);
  EXPECT_EQ("Recovery: the saved state " + path(kCheckpointName) +
                " cannot be read (it is larger than 512 MiB), the engine starts afresh\n",
            second.said());
}

}  // namespace
}  // namespace tolmo
