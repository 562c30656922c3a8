// The status files in a memory file system with a fake wall clock: when they are written, what
// they are written from, and a disk that refuses them.
#include "engine/service/status_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/json_member.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::MemoryFileSystem;

constexpr time_t kMarch7At5 = 1331096400;  // 2012-03-07 05:00:00 UTC, the records' times

std::string member(const std::string& json, const std::string& name) {
  return test::jsonMember(json, name);
}

class StatusFilesTest : public ::testing::Test {
 protected:
  StatusFilesTest() { files_.plantFolder("out"); }

  StatusFiles make(unsigned interval) {
    return StatusFiles(files_, "out", interval, {nullptr, [this] { return warnings_; }, {}}, lines_,
                       [this] { return now_; });
  }
  // Record i (time 05:00:00 + i, its make-up counter i) arrives at `wall` seconds.
  void take(StatusFiles& status, int i, double wall) {
    now_ = at(wall);
    CTolmoInput input{};
    input.time = {kMarch7At5 + i, 0};
    CTolmoOutput output{};
    output.time = input.time;
    output.kba_eu905[0] = i;
    status.cycleDone(input, output);
  }
  static timespec at(double wall) {
    const auto seconds = static_cast<time_t>(wall);
    return {seconds, static_cast<long>((wall - static_cast<double>(seconds)) * 1e9 + 0.5)};
  }
  std::string json() {
    return files_.kind("out/status.json") == EntryKind::kRegular ? files_.file("out/status.json")
                                                                 : "";
  }
  std::string metrics() {
    return files_.kind("out/tolmo.prom") == EntryKind::kRegular ? files_.file("out/tolmo.prom")
                                                                : "";
  }

  MemoryFileSystem files_;
  std::ostringstream lines_;
  timespec now_ = at(1000);
  uint64_t warnings_ = 0;
};

// Written at the first record, then at the first record at least the interval after the last
// write, and at the end whatever the time since.
TEST_F(StatusFilesTest, WrittenAtTheFirstRecordThenAtMostOncePerInterval) {
  StatusFiles status = make(60);
  EXPECT_EQ("", json()) << "nothing before the first record";
  const struct {
    double wall;
    const char* written_time;  // in status.json after the record
    const char* records;
  } steps[] = {
      {1000.25, "1000.25", "1"}, {1030, "1000.25", "1"}, {1060.2, "1000.25", "1"},
      {1060.25, "1060.25", "4"}, {1061, "1060.25", "4"}, {1500, "1500", "6"},
      {1559.999, "1500", "6"},   {1560, "1560", "8"},
  };
  int i = 0;
  for (const auto& step : steps) {
    take(status, i++, step.wall);
    EXPECT_EQ(step.written_time, member(json(), "written_time")) << step.wall;
    EXPECT_EQ(step.records, member(json(), "records_taken")) << step.wall;
    EXPECT_NE(std::string::npos,
              metrics().find(std::string("\ntolmo_records_total ") + step.records + "\n"))
        << step.wall;
  }
  now_ = at(1561);
  status.finish();
  EXPECT_EQ("1561", member(json(), "written_time"));
  EXPECT_EQ("8", member(json(), "records_taken"));
  EXPECT_EQ(std::vector<std::string>({"status.json", "tolmo.prom"}), files_.files("out"));
  EXPECT_EQ("", lines_.str());
}

// A wall clock set back is no reason to stop writing until it has caught up again.
TEST_F(StatusFilesTest, ClockSetBackWritesAtOnce) {
  StatusFiles status = make(60);
  take(status, 0, 5000);
  take(status, 1, 4000);
  EXPECT_EQ("4000", member(json(), "written_time"));
  take(status, 2, 4059);
  EXPECT_EQ("4000", member(json(), "written_time"));
}

TEST_F(StatusFilesTest, IntervalZeroWritesNothing) {
  StatusFiles status = make(0);
  take(status, 0, 1000);
  take(status, 1, 2000);
  status.finish();
  EXPECT_TRUE(files_.files("out").empty());
}

// An engine that ends before its first record still says that it ran.
TEST_F(StatusFilesTest, EndWithoutARecordWritesTheStart) {
  StatusFiles status = make(60);
  now_ = at(1010);
  status.finish();
  EXPECT_EQ("1000", member(json(), "start_time"));
  EXPECT_EQ("0", member(json(), "records_taken"));
  EXPECT_EQ("null", member(json(), "last_record_time"));
  EXPECT_NE(std::string::npos, metrics().find("\ntolmo_records_total 0\n"));
}

// What the files tell: the last record, its arrival, the count and rate of the records, the
// warnings, the recovery (off without one) and the tasks from the last output record.
TEST_F(StatusFilesTest, SnapshotTellsTheLastRecordAndTheCounts) {
  StatusFiles status = make(60);
  for (int i = 0; i < 120; ++i) take(status, i, 1000 + i);
  warnings_ = 5;
  const StatusSnapshot snapshot = status.snapshot(at(1119.5));
  EXPECT_EQ(120u, snapshot.records);
  ASSERT_TRUE(snapshot.last_record);
  EXPECT_EQ(kMarch7At5 + 119, snapshot.last_record->tv_sec);
  ASSERT_TRUE(snapshot.last_arrival);
  EXPECT_EQ(1119, snapshot.last_arrival->tv_sec);
  EXPECT_EQ(1000, snapshot.start.tv_sec);
  EXPECT_EQ(1119, snapshot.written.tv_sec);
  EXPECT_EQ(1.0, snapshot.records_per_second);
  EXPECT_EQ(5u, snapshot.warnings);
  EXPECT_EQ(RecoveryState::kOff, snapshot.recovery);
  EXPECT_EQ(60u, snapshot.live_interval);
  ASSERT_EQ(37u, snapshot.tasks.size());
  EXPECT_EQ("10KBA10EU905_XQ01", snapshot.tasks[0].tag);
  EXPECT_EQ(119, snapshot.tasks[0].value);
  EXPECT_EQ(59, snapshot.tasks[0].full_cycles);
}

// A full disk: each file is named once when it cannot be written, nothing more while it stays
// so, and once when it is written on a later try; no temporary file is left.
TEST_F(StatusFilesTest, FileThatCannotBeWrittenIsNamedOnceAndTriedAgain) {
  StatusFiles status = make(60);
  files_.fillDisk(files_.operations() + 1, 1 << 30);
  take(status, 0, 1000);
  take(status, 1, 1060);
  EXPECT_EQ(
      "Status file out/status.json cannot be written: No space left on device; it is tried "
      "again later\n"
      "Status file out/tolmo.prom cannot be written: No space left on device; it is tried again "
      "later\n",
      lines_.str());
  EXPECT_TRUE(files_.files("out").empty());
  files_.fillDisk(0, -1);
  take(status, 2, 1100);
  EXPECT_EQ("", json()) << "tried again only after the interval";
  take(status, 3, 1120);
  EXPECT_EQ("4", member(json(), "records_taken"));
  EXPECT_NE(std::string::npos, lines_.str().find("Status file out/status.json written on a later "
                                                 "try\nStatus file out/tolmo.prom written on a "
                                                 "later try\n"));
  EXPECT_EQ(std::vector<std::string>({"status.json", "tolmo.prom"}), files_.files("out"));
}

}  // namespace
}  // namespace tolmo
