#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ios>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/daydata/NagrMCPResidual.h"
#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/TemperatureTaskResult.h"
#include "tests/daydata/byte_helpers.h"

namespace tolmo {

namespace {

using daydata_test::Hex;
using daydata_test::LimitedBuffer;
using daydata_test::LittleEndian;
using daydata_test::MakeTm;
using daydata_test::ThrowingBuffer;
using daydata_test::ToHex;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::ios::iostate kFailMask = std::ios::failbit | std::ios::badbit;

template <typename Block>
std::string Written(Block&& block) {
  std::ostringstream out;
  EXPECT_TRUE(block.Write(&out));
  return ToHex(out.str());
}

// A day-data file that could not be opened (its folder does not exist), with the exception
// mask set afterwards: every write to it fails and throws.
class UnopenedFile {
 public:
  UnopenedFile() : file_(testing::TempDir() + "no-such-folder/brk1_2024_03_15_TolmoT.dat") {
    EXPECT_FALSE(file_.is_open());
    file_.clear();
    file_.exceptions(kFailMask);
  }
  std::ofstream* get() { return &file_; }

 private:
  std::ofstream file_;
};

// A stream that takes the first `limit` bytes and fails after them, throwing on failure.
class FailingAfter {
 public:
  explicit FailingAfter(size_t limit) : buffer_(limit), stream_(&buffer_) {
    stream_.exceptions(kFailMask);
  }
  std::ostream* get() { return &stream_; }
  std::string hex() const { return ToHex(buffer_.data()); }

 private:
  LimitedBuffer buffer_;
  std::ostream stream_;
};

std::string Repeat(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

// Runs the calendar conversions in UTC, whatever the machine's zone, and restores it.
class LocalTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    had_tz_ = tz != nullptr;
    if (had_tz_) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_tz_ = false;
  std::string saved_tz_;
};

// ---------------------------------------------------------------------------------------------
// Pulsation points

TEST(StructTmWrapperTest, DefaultsToTheFirstOfJanuary1900) {
  CStructTmWrapper wrapper;
  EXPECT_EQ(0, wrapper.m_tm.tm_sec);
  EXPECT_EQ(0, wrapper.m_tm.tm_min);
  EXPECT_EQ(0, wrapper.m_tm.tm_hour);
  EXPECT_EQ(1, wrapper.m_tm.tm_mday);
  EXPECT_EQ(0, wrapper.m_tm.tm_mon);
  EXPECT_EQ(0, wrapper.m_tm.tm_year);
  EXPECT_EQ(0, wrapper.m_tm.tm_wday);
  EXPECT_EQ(0, wrapper.m_tm.tm_yday);
  EXPECT_EQ(0, wrapper.m_tm.tm_isdst);

  const tm t = MakeTm(2024, 3, 15, 23, 59, 30);
  wrapper = t;
  EXPECT_EQ(30, wrapper.m_tm.tm_sec);
  EXPECT_EQ(59, wrapper.m_tm.tm_min);
  EXPECT_EQ(23, wrapper.m_tm.tm_hour);
  EXPECT_EQ(15, wrapper.m_tm.tm_mday);
  EXPECT_EQ(2, wrapper.m_tm.tm_mon);
  EXPECT_EQ(124, wrapper.m_tm.tm_year);

  wrapper.clear();
  EXPECT_EQ(1, wrapper.m_tm.tm_mday);
  EXPECT_EQ(0, wrapper.m_tm.tm_year);
  EXPECT_EQ(0, wrapper.m_tm.tm_hour);
}

using PulseTimeTest = LocalTimeTest;

TEST_F(PulseTimeTest, IsPrevDateCountsSecondsBeforeTheStartOfTheDay) {
  struct Case {
    tm moment;
    long seconds;
  } const cases[] = {
      {MakeTm(2024, 3, 14, 23, 59, 30), 30},
      {MakeTm(2024, 3, 14, 0, 0, 0), 86400},
      {MakeTm(2024, 2, 29, 12, 0, 0), 14 * 86400 + 12 * 3600},
      // At or after the start of the day.
      {MakeTm(2024, 3, 15, 0, 0, 0), 0},
      {MakeTm(2024, 3, 15, 0, 0, 1), 0},
      {MakeTm(2024, 3, 15, 23, 59, 59), 0},
      {MakeTm(2024, 3, 16, 0, 0, 0), 0},
  };
  for (const Case& c : cases) {
    CStructTmWrapper wrapper(c.moment);
    tm day = MakeTm(2024, 3, 15, 17, 45, 12);
    EXPECT_EQ(c.seconds, wrapper.isPrevDate(day))
        << c.moment.tm_mday << " " << c.moment.tm_hour << ":" << c.moment.tm_min;
    // The day given is moved to its start and normalised.
    EXPECT_EQ(0, day.tm_hour);
    EXPECT_EQ(0, day.tm_min);
    EXPECT_EQ(0, day.tm_sec);
    EXPECT_EQ(15, day.tm_mday);
    EXPECT_EQ(5, day.tm_wday);  // a Friday
    EXPECT_EQ(74, day.tm_yday);
  }
}

TEST_F(PulseTimeTest, UpdateTimeRebasesOnlyThePointsOfEarlierDays) {
  struct Point {
    tm time;
    int second;      // as registered
    int written_as;  // after updateTime of 15 March 2024
  } const points[] = {
      {MakeTm(2024, 3, 14, 23, 59, 30), 86370, -30},  // 30 s before midnight
      {MakeTm(2024, 3, 15, 0, 0, 0), 0, 0},
      {MakeTm(2024, 3, 15, 12, 0, 0), 43200, 43200},
      {MakeTm(2024, 3, 13, 23, 0, 0), 82800, -90000},
      {MakeTm(2024, 3, 15, 23, 59, 59), 86399, 86399},
  };
  CPulseTaskResult result;
  for (const Point& p : points) result.add(Registered1, p.second, p.time, 1.0, 0.0);

  tm day = MakeTm(2024, 3, 15, 23, 59, 59);
  EXPECT_EQ(2, result.updateTime(day));
  ASSERT_EQ(5u, result.size());
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(points[i].written_as, result.get_Points()[i].m_second) << "point " << i;
  }
  EXPECT_EQ(0, day.tm_hour);
  EXPECT_EQ(0, day.tm_min);
  EXPECT_EQ(0, day.tm_sec);
}

TEST_F(PulseTimeTest, UpdateTimeOfADayWithOnlyItsOwnPointsChangesNothing) {
  CPulseTaskResult result;
  result.add(Registered0, 10, MakeTm(2024, 3, 15, 0, 0, 10), 2.0, 0.0);
  result.add(Registered1, 3600, MakeTm(2024, 3, 15, 1, 0, 0), 3.0, 0.0);
  const std::string before = Written(result);

  tm day = MakeTm(2024, 3, 15, 12, 0, 0);
  EXPECT_EQ(0, result.updateTime(day));
  EXPECT_EQ(before, Written(result));

  CPulseTaskResult empty;
  EXPECT_EQ(0, empty.updateTime(day));
}

TEST(PulseCyclePointTest, RecordWritesKindBeforeSecond) {
  CPulseCyclePoint point;
  point.m_type = Registered1;
  point.m_second = 3600;
  point.m_value1 = 12.5;
  point.m_value2 = 0.0;
  EXPECT_EQ(Hex("01 00 00 00  10 0e 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 00 00"),
            Written(point));

  // A default point has kind -1 at second 0.
  CPulseCyclePoint fresh;
  EXPECT_EQ(Hex("ff ff ff ff  00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"),
            Written(fresh));

  // Negative seconds and the second value.
  point.m_type = Registered0;
  point.m_second = -30;
  point.m_value1 = -1.0;
  point.m_value2 = 2.0;
  EXPECT_EQ(Hex("00 00 00 00  e2 ff ff ff  00 00 00 00 00 00 f0 bf  00 00 00 00 00 00 00 40"),
            Written(point));

  EXPECT_FALSE(point.Write(nullptr));
}

TEST(PulseCyclePointTest, ClearRestoresTheDefaultsAndOrderIsBySecond) {
  CPulseCyclePoint point;
  point.m_type = Registered0;
  point.m_second = 77;
  point.m_value1 = 3.0;
  point.m_value2 = 4.0;
  point.m_time = MakeTm(2024, 3, 15, 0, 1, 17);
  point.clear();
  EXPECT_EQ(RegisteredNone, point.m_type);
  EXPECT_EQ(0, point.m_second);
  EXPECT_EQ(0.0, point.m_value1);
  EXPECT_EQ(0.0, point.m_value2);
  EXPECT_EQ(1, point.m_time.m_tm.tm_mday);
  EXPECT_EQ(0, point.m_time.m_tm.tm_year);
  EXPECT_EQ("", point.get_FormatString());

  CPulseCyclePoint early;
  CPulseCyclePoint late;
  early.m_second = -30;
  late.m_second = 10;
  EXPECT_TRUE(early < late);
  EXPECT_FALSE(late < early);
  EXPECT_FALSE(early < early);
}

TEST(PulseTaskResultTest, PointListBlock) {
  CPulseTaskResult result;
  EXPECT_EQ(Hex("00 00 00 00"), Written(result));

  const tm time = MakeTm(2024, 3, 15, 1, 0, 0);
  EXPECT_EQ(1, result.add(Registered1, 3600, time, 12.5, 0.0));
  CPulseCyclePoint second;
  second.m_type = Registered0;
  second.m_second = 7200;
  second.m_value1 = -1.0;
  EXPECT_EQ(2, result.add(second));
  EXPECT_EQ(2u, result.size());
  EXPECT_EQ(Hex("02 00 00 00"
                "01 00 00 00  10 0e 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 00 00"
                "00 00 00 00  20 1c 00 00  00 00 00 00 00 00 f0 bf  00 00 00 00 00 00 00 00"),
            Written(result));
  EXPECT_FALSE(result.Write(nullptr));

  // The point list writes the same block.
  CPulseCycleArray array;
  EXPECT_EQ(Hex("00 00 00 00"), Written(array));
  EXPECT_EQ(1, array.add(Registered1, 3600, time, 12.5, 0.0));
  EXPECT_EQ(2, array.add(second));
  EXPECT_EQ(Written(result), Written(array));
  EXPECT_FALSE(array.Write(nullptr));

  // Whole lists append in their order.
  EXPECT_EQ(4, array.add(array));
  EXPECT_EQ(6, result.add(array));
  ASSERT_EQ(6u, result.size());
  const int seconds[] = {3600, 7200, 3600, 7200, 3600, 7200};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(seconds[i], result.get_Points()[i].m_second) << i;
  EXPECT_EQ(15, result.get_Points()[2].m_time.m_tm.tm_mday);
}

TEST(PulseTaskResultTest, SortOrdersBySecondAndClearKeepsTheState) {
  CPulseTaskResult result;
  const tm time = MakeTm(2024, 3, 15, 0, 0, 0);
  result.add(Registered0, 50, time, 50.0, 0.0);
  result.add(Registered1, -30, time, -30.0, 0.0);
  result.add(Registered0, 10, time, 10.0, 0.0);
  result.sort();
  ASSERT_EQ(3u, result.size());
  EXPECT_EQ(-30, result.get_Points()[0].m_second);
  EXPECT_EQ(10, result.get_Points()[1].m_second);
  EXPECT_EQ(50, result.get_Points()[2].m_second);
  EXPECT_EQ(-30.0, result.get_Points()[0].m_value1);

  result.set_TypeTaskCalc(CalcDone);
  CPulseTaskResult copy(result);
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(CalcDone, result.m_typeTaskCalc);
  EXPECT_EQ(TaskTypePulse, result.get_TaskType());
  // The copy kept its points.
  EXPECT_EQ(3u, copy.size());
  EXPECT_EQ(CalcDone, copy.m_typeTaskCalc);
}

TEST(PulseCycleTest, PairingOperationsAnswerWithNothing) {
  CPulseCycleArray array;
  array.add(Registered0, 10, MakeTm(2024, 3, 15, 0, 0, 10), 1.0, 0.0);
  array.add(Registered1, 20, MakeTm(2024, 3, 15, 0, 0, 20), 2.0, 0.0);
  std::vector<CPulseCycle> cycles(2);
  array.get_CycleData(cycles);
  EXPECT_TRUE(cycles.empty());
  cycles.resize(1);
  array.get_BoundCycleData(cycles);
  EXPECT_EQ(1u, cycles.size());
  EXPECT_TRUE(array.recalcCycleNomer());

  CPulseCycle cycle;
  cycle.set_PointS(array.m_points[0]);
  cycle.set_PointE(array.m_points[1]);
  cycle.m_number = 4;
  EXPECT_EQ(10, cycle.m_start.m_second);
  EXPECT_EQ(20, cycle.m_end.m_second);
  cycle.clear();
  EXPECT_EQ(0, cycle.m_number);
  EXPECT_EQ(RegisteredNone, cycle.m_start.m_type);
  EXPECT_EQ(RegisteredNone, cycle.m_end.m_type);
}

TEST(PulseWriteFailureTest, PointReportsTheFailureAndAnswersFalse) {
  CPulseCyclePoint point;
  point.m_type = Registered1;
  point.m_second = 3600;
  UnopenedFile file;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(point.Write(file.get()));
  EXPECT_EQ("Exception writing to file\n", testing::internal::GetCapturedStderr());
}

TEST(PulseWriteFailureTest, ListGoesOnAfterAFailedPoint) {
  CPulseTaskResult result;
  const tm time = MakeTm(2024, 3, 15, 0, 0, 0);
  result.add(Registered0, 10, time, 1.0, 0.0);
  result.add(Registered1, 20, time, 2.0, 0.0);
  result.add(Registered0, 30, time, 3.0, 0.0);

  // The count and the first point fit, the rest fails.
  FailingAfter stream(4 + 24);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(result.Write(stream.get()));
  EXPECT_EQ(Repeat("Exception writing to file\n", 2), testing::internal::GetCapturedStderr());
  EXPECT_EQ(LittleEndian().i32(3).i32(0).i32(10).f64(1.0).f64(0.0).hex(), stream.hex());
}

TEST(PulseWriteFailureTest, FailedCountPassesToTheCaller) {
  CPulseTaskResult result;
  result.add(Registered0, 10, MakeTm(2024, 3, 15, 0, 0, 10), 1.0, 0.0);
  UnopenedFile file;
  testing::internal::CaptureStderr();
  EXPECT_THROW(result.Write(file.get()), std::ios_base::failure);
  testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------------------------------------
// Stratification residuals

TEST(StratifTaskResultTest, ResidualBlock) {
  CStratifTaskResult result;
  EXPECT_EQ(Hex("00 00 00 00"), Written(result));

  EXPECT_EQ(1, result.add(5, 1.5, 0.0, 1.5));
  ASSERT_EQ(1u, result.size());
  const CStratifResidual& stored = result.get_Residuals()[0];
  EXPECT_EQ(5, stored.m_time);
  EXPECT_EQ(1.5, stored.m_value1);
  EXPECT_EQ(0.0, stored.m_value2);
  EXPECT_EQ(1.5, stored.m_value3);
  EXPECT_EQ("", stored.m_text);
  EXPECT_EQ(Hex("01 00 00 00"
                "05 00 00 00  00 00 00 00 00 00 f8 3f  00 00 00 00 00 00 00 00"
                "00 00 00 00 00 00 f8 3f"),
            Written(result));
  EXPECT_FALSE(result.Write(nullptr));
}

TEST(StratifTaskResultTest, ValuesAreWrittenInTheirOwnOrderAndTheTextIsNot) {
  CStratifResidual residual;
  residual.m_text = "превышение";
  residual.m_time = 86399;
  residual.m_value1 = 12.5;
  residual.m_value2 = -1.0;
  residual.m_value3 = 2.0;
  EXPECT_EQ(Hex("7f 51 01 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 f0 bf"
                "00 00 00 00 00 00 00 40"),
            Written(residual));
  EXPECT_FALSE(residual.Write(nullptr));
  EXPECT_EQ("", residual.get_FormatString());

  CStratifResidual copy(residual);
  EXPECT_EQ("превышение", copy.m_text);
  residual.clear();
  EXPECT_EQ("", residual.m_text);
  EXPECT_EQ(0, residual.m_time);
  EXPECT_EQ(0.0, residual.m_value1);
  EXPECT_EQ(0.0, residual.m_value2);
  EXPECT_EQ(0.0, residual.m_value3);
  EXPECT_FALSE(residual < copy);
  EXPECT_FALSE(copy < residual);
}

TEST(StratifTaskResultTest, LastSecondOfTheDayIsNotCounted) {
  CStratifTaskResult result;
  EXPECT_EQ(1, result.add(100, 3.0, 0.0, 3.0));
  EXPECT_EQ(2, result.add(86399, 4.0, 0.0, 4.0));
  EXPECT_EQ(2u, result.size());
  EXPECT_EQ(1, result.get_CountResidual());

  std::ostringstream out;
  EXPECT_TRUE(result.Write(&out));
  EXPECT_EQ(4u + 2u * 28u, out.str().size());
  EXPECT_EQ(LittleEndian()
                .i32(2)
                .i32(100)
                .f64(3.0)
                .f64(0.0)
                .f64(3.0)
                .i32(86399)
                .f64(4.0)
                .f64(0.0)
                .f64(4.0)
                .hex(),
            ToHex(out.str()));
}

TEST(StratifTaskResultTest, AddsCopiesAndBatchesInOrder) {
  CStratifTaskResult result;
  CStratifResidual residual;
  residual.m_text = "t";
  residual.m_time = 7;
  EXPECT_EQ(1u, result.add(residual));
  std::vector<CStratifResidual> batch(2);
  batch[0].m_time = 8;
  batch[1].m_time = 9;
  EXPECT_EQ(3u, result.add(batch));
  ASSERT_EQ(3u, result.size());
  EXPECT_EQ("t", result.get_Residuals()[0].m_text);
  EXPECT_EQ(8, result.get_Residuals()[1].m_time);
  EXPECT_EQ(9, result.get_Residuals()[2].m_time);
  EXPECT_EQ(3u, result.add(std::vector<CStratifResidual>()));

  result.set_TypeTaskCalc(CalcFailed);
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(0, result.get_CountResidual());
  EXPECT_EQ(CalcFailed, result.m_typeTaskCalc);
}

TEST(StratifWriteFailureTest, ResidualReportsTheFailureAndAnswersFalse) {
  CStratifResidual residual;
  residual.m_time = 100;
  UnopenedFile file;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(residual.Write(file.get()));
  EXPECT_EQ("Exception writing to file\n", testing::internal::GetCapturedStderr());
}

TEST(StratifWriteFailureTest, FailedCountStopsTheWriteButAnswersTrue) {
  CStratifTaskResult result;
  result.add(100, 3.0, 0.0, 3.0);
  result.add(200, 4.0, 0.0, 4.0);
  UnopenedFile file;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(result.Write(file.get()));
  EXPECT_EQ("Exception writing to file\n", testing::internal::GetCapturedStderr());
}

TEST(StratifWriteFailureTest, EachFailedResidualReportsAndTheSetGoesOn) {
  CStratifTaskResult result;
  result.add(100, 3.0, 0.0, 3.0);
  result.add(200, 4.0, 0.0, 4.0);
  FailingAfter stream(4);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(result.Write(stream.get()));
  EXPECT_EQ(Repeat("Exception writing to file\n", 2), testing::internal::GetCapturedStderr());
  EXPECT_EQ(Hex("02 00 00 00"), stream.hex());
}

TEST(StratifWriteFailureTest, OtherExceptionsPassThrough) {
  ThrowingBuffer buffer;
  std::ostream stream(&buffer);
  stream.exceptions(kFailMask);
  CStratifResidual residual;
  EXPECT_THROW(residual.Write(&stream), std::runtime_error);

  std::ostream again(&buffer);
  again.exceptions(kFailMask);
  CStratifTaskResult result;
  result.add(100, 3.0, 0.0, 3.0);
  EXPECT_THROW(result.Write(&again), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Temperature residuals

TEST(TemperatureTaskResultTest, ResidualBlock) {
  CTemperatureTaskResult result;
  EXPECT_EQ(Hex("00 00 00 00"), Written(result));

  EXPECT_EQ(1, result.add(7, 36.5));
  EXPECT_EQ(Hex("01 00 00 00  07 00 00 00  00 00 00 00 00 40 42 40"), Written(result));
  EXPECT_FALSE(result.Write(nullptr));

  CTemperatureTaskResult other;
  EXPECT_EQ(1, other.add(7, 36.6));
  EXPECT_EQ(LittleEndian().i32(1).i32(7).f64(36.6).hex(), Written(other));
  EXPECT_EQ("", other.get_Residuals()[0].m_text);
}

TEST(TemperatureTaskResultTest, AddSortAndClear) {
  CTemperatureTaskResult result;
  CTemperatureResidual residual;
  residual.m_text = "t";
  residual.m_time = 50;
  residual.m_value = 5.0;
  EXPECT_EQ(1, result.add(residual));
  std::vector<CTemperatureResidual> batch(2);
  batch[0].m_time = -30;
  batch[0].m_value = -3.0;
  batch[1].m_time = 10;
  batch[1].m_value = 1.0;
  EXPECT_EQ(3, result.add(batch));
  EXPECT_EQ(3u, result.size());

  result.sort();
  EXPECT_EQ(LittleEndian().i32(3).i32(-30).f64(-3.0).i32(10).f64(1.0).i32(50).f64(5.0).hex(),
            Written(result));

  EXPECT_TRUE(batch[0] < batch[1]);
  EXPECT_FALSE(batch[1] < batch[0]);
  EXPECT_FALSE(batch[0] < batch[0]);

  CTemperatureTaskResult copy(result);
  result.set_TypeTaskCalc(CalcDone);
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(CalcDone, result.m_typeTaskCalc);
  EXPECT_EQ(3u, copy.size());

  residual.clear();
  EXPECT_EQ(0, residual.m_time);
  EXPECT_EQ(0.0, residual.m_value);
  EXPECT_EQ("", residual.m_text);
  EXPECT_EQ("", residual.get_FormatString());
  EXPECT_FALSE(residual.Write(nullptr));
}

TEST(TemperatureWriteFailureTest, FailureIsReportedAndAnswersFalse) {
  const std::string line = "Exception writing to file temperature residual\n";
  CTemperatureTaskResult result;
  result.add(7, 36.5);
  result.add(8, 37.0);

  {
    UnopenedFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(result.Write(file.get()));
    EXPECT_EQ(line, testing::internal::GetCapturedStderr());
  }
  {
    UnopenedFile file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(result.get_Residuals()[0].Write(file.get()));
    EXPECT_EQ(line, testing::internal::GetCapturedStderr());
  }
  {
    // The count fits, the first residual fails: the write stops there.
    FailingAfter stream(4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(result.Write(stream.get()));
    EXPECT_EQ(line, testing::internal::GetCapturedStderr());
    EXPECT_EQ(Hex("02 00 00 00"), stream.hex());
  }
}

// ---------------------------------------------------------------------------------------------
// Main-circulation-pump load residuals

CNagrMCPResidual Residual(int time, std::vector<std::pair<int, double>> pairs) {
  CNagrMCPResidual residual;
  residual.m_time = time;
  residual.m_pairs = std::move(pairs);
  return residual;
}

TEST(NagrMCPTaskResultTest, RecordOfTwoPairsIs32Bytes) {
  const CNagrMCPResidual residual = Residual(100, {{0, 1.0}, {1, 2.0}});
  EXPECT_EQ(Hex("64 00 00 00  02 00 00 00"
                "00 00 00 00  00 00 00 00 00 00 f0 3f"
                "01 00 00 00  00 00 00 00 00 00 00 40"),
            Written(residual));
  EXPECT_FALSE(residual.Write(nullptr));

  CNagrMCPTaskResult result;
  EXPECT_EQ(Hex("00 00 00 00"), Written(result));
  EXPECT_FALSE(result.add(100, 0, 1.0));
  EXPECT_TRUE(result.add(100, 1, 2.0));
  EXPECT_EQ(Hex("01 00 00 00"
                "64 00 00 00  02 00 00 00"
                "00 00 00 00  00 00 00 00 00 00 f0 3f"
                "01 00 00 00  00 00 00 00 00 00 00 40"),
            Written(result));
  EXPECT_FALSE(result.Write(nullptr));

  // A residual without pairs is its second and a zero count.
  EXPECT_EQ(Hex("0a 00 00 00  00 00 00 00"), Written(Residual(10, {})));
}

TEST(NagrMCPTaskResultTest, KeyedValueJoinsTheResidualOfItsSecond) {
  CNagrMCPTaskResult result;
  EXPECT_FALSE(result.add(100, 0, 1.0));  // new residual
  ASSERT_EQ(1u, result.size());
  EXPECT_TRUE(result.add(100, 1, 2.0));  // joins it
  ASSERT_EQ(1u, result.size());
  ASSERT_EQ(2u, result.get_Residuals()[0].m_pairs.size());
  EXPECT_FALSE(result.add(100, 1, 3.0));  // the key is taken: nothing changes
  ASSERT_EQ(2u, result.get_Residuals()[0].m_pairs.size());
  EXPECT_EQ(2.0, result.get_Residuals()[0].m_pairs[1].second);
  EXPECT_FALSE(result.add(200, 1, 4.0));  // another second: new residual
  EXPECT_EQ(2u, result.size());
  EXPECT_EQ(200, result.get_Residuals()[1].m_time);
}

TEST(NagrMCPTaskResultTest, KeyedValueGoesToTheLastResidualOfItsSecond) {
  CNagrMCPTaskResult result;
  EXPECT_EQ(1, result.add(Residual(100, {{1, 1.0}})));
  EXPECT_EQ(2, result.add(Residual(100, {{0, 2.0}})));
  EXPECT_TRUE(result.add(100, 1, 9.0));
  ASSERT_EQ(2u, result.size());
  EXPECT_EQ(1u, result.get_Residuals()[0].m_pairs.size());
  ASSERT_EQ(2u, result.get_Residuals()[1].m_pairs.size());
  EXPECT_EQ(1, result.get_Residuals()[1].m_pairs[1].first);
  EXPECT_EQ(9.0, result.get_Residuals()[1].m_pairs[1].second);
  // The last residual of the second already holds key 0.
  EXPECT_FALSE(result.add(100, 0, 5.0));
  EXPECT_EQ(2u, result.size());
}

TEST(NagrMCPTaskResultTest, BatchDropsResidualsWithoutSignificantLoad) {
  struct Case {
    const char* name;
    std::vector<CNagrMCPResidual> stored;  // added one by one, without any test
    std::vector<CNagrMCPResidual> batch;
    std::vector<int> seconds_after;
  } const cases[] = {
      {"all three small", {}, {Residual(100, {{0, 1e-6}, {1, 0.01}, {2, -0.04}})}, {}},
      {"limit is not small", {}, {Residual(100, {{0, 1e-6}, {1, 0.01}, {2, 0.05}})}, {100}},
      {"key 0 limit", {}, {Residual(100, {{0, 5e-6}, {1, 0.0}, {2, 0.0}})}, {100}},
      {"key 0 below limit", {}, {Residual(100, {{0, -4.9e-6}, {1, 0.0}, {2, 0.0}})}, {}},
      {"key 1 limit", {}, {Residual(100, {{0, 0.0}, {1, -0.05}, {2, 0.0}})}, {100}},
      {"NaN is never small", {}, {Residual(100, {{0, kNaN}, {1, 0.0}, {2, 0.0}})}, {100}},
      {"other keys are never small", {}, {Residual(100, {{0, 0.0}, {1, 0.0}, {3, 0.0}})}, {100}},
      {"two pairs", {}, {Residual(100, {{0, 0.0}, {1, 0.0}})}, {100}},
      {"no pairs", {}, {Residual(100, {})}, {100}},
      {"four small pairs in a batch", {}, {Residual(100, {{0, 0}, {1, 0}, {2, 0}, {2, 0}})}, {}},
      {"three small among four", {}, {Residual(100, {{0, 0}, {1, 0}, {2, 0.5}, {2, 0}})}, {}},
      {"batch order kept",
       {},
       {Residual(30, {{0, 1.0}}), Residual(10, {{0, 0}, {1, 0}, {2, 0}}), Residual(20, {})},
       {30, 20}},
      {"stored all small dropped", {Residual(5, {{0, 0}, {1, 0}, {2, 0}})}, {}, {}},
      // A stored residual is dropped only with exactly three small pairs.
      {"stored four small kept", {Residual(5, {{0, 0}, {1, 0}, {2, 0}, {2, 0}})}, {}, {5}},
      {"stored empty kept", {Residual(5, {})}, {}, {5}},
      {"stored then batch",
       {Residual(5, {{0, 1.0}}), Residual(6, {{0, 0}, {1, 0}, {2, 0}}), Residual(7, {})},
       {Residual(8, {{1, 1.0}})},
       {5, 7, 8}},
  };
  for (const Case& c : cases) {
    CNagrMCPTaskResult result;
    for (const CNagrMCPResidual& r : c.stored) result.add(r);
    EXPECT_EQ(static_cast<int>(c.seconds_after.size()), result.add(c.batch)) << c.name;
    std::vector<int> seconds;
    for (const CNagrMCPResidual& r : result.get_Residuals()) seconds.push_back(r.m_time);
    EXPECT_EQ(c.seconds_after, seconds) << c.name;
  }
}

TEST(NagrMCPTaskResultTest, CountSortAndClear) {
  CNagrMCPTaskResult result;
  result.add(Residual(86399, {{0, 1.0}, {1, 1.0}, {2, 1.0}}));
  result.add(Residual(10, {{0, 1.0}, {1, 1.0}}));
  result.add(Residual(-5, {}));
  EXPECT_EQ(2, result.get_CountResidual());
  EXPECT_EQ(3u, result.size());

  result.sort();
  std::vector<int> seconds;
  for (const CNagrMCPResidual& r : result.get_Residuals()) seconds.push_back(r.m_time);
  EXPECT_EQ((std::vector<int>{-5, 10, 86399}), seconds);
  EXPECT_TRUE(Residual(1, {}) < Residual(2, {}));
  EXPECT_FALSE(Residual(2, {}) < Residual(2, {}));

  CNagrMCPTaskResult copy(result);
  result.set_TypeTaskCalc(CalcFailed);
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(0, result.get_CountResidual());
  EXPECT_EQ(CalcFailed, result.m_typeTaskCalc);
  EXPECT_EQ(3u, copy.size());

  CNagrMCPResidual residual = Residual(3, {{0, 1.0}});
  residual.clear();
  EXPECT_EQ(0, residual.m_time);
  EXPECT_TRUE(residual.m_pairs.empty());
  EXPECT_EQ("", residual.get_FormatString());
}

TEST(NagrMCPWriteFailureTest, FailuresPassToTheCaller) {
  CNagrMCPTaskResult result;
  result.add(100, 0, 1.0);
  {
    UnopenedFile file;
    testing::internal::CaptureStderr();
    EXPECT_THROW(result.Write(file.get()), std::ios_base::failure);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
  }
  {
    FailingAfter stream(4);
    testing::internal::CaptureStderr();
    EXPECT_THROW(result.Write(stream.get()), std::ios_base::failure);
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
  }
  {
    UnopenedFile file;
    EXPECT_THROW(result.get_Residuals()[0].Write(file.get()), std::ios_base::failure);
  }
}

}  // namespace

}  // namespace tolmo
