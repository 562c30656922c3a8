/*
 * Pins down the binary blocks that the day-data result sets and their entries write, and how they
 * act on streams that fail. Each set (pulsation points, stratification, temperature and
 * main-circulation-pump load residuals) is filled through add, written through Written or
 * WrittenEntry, and its bytes are compared with hex strings or DayFileBytes builders: an i32
 * count, then one record per entry in stored order. Alongside the bytes, the tests check how
 * pulsation times are rebased to a day start in UTC, sort order, what clear keeps, and how
 * MCP-load residuals are grouped and dropped. The last part drives each writer through a stream
 * that fails after a set number of bytes and checks what it reports, answers and lets through.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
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
#include "engine/daydata/TolmoTaskDayData.h"
#include "engine/runtime/time_zone.h"
#include "tests/support/bytes.h"
#include "tests/support/calendar.h"
#include "tests/support/day_file_bytes.h"

namespace tolmo {

namespace {

using test::calendar;
using test::DayFileBytes;
using test::hex;
using test::LimitedBuffer;
using test::ThrowingBuffer;
using test::toHex;

// Used only to show that a NaN load value never counts as small, because every comparison with NaN
// is false.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Streams given this mask throw std::ios_base::failure when a write fails, so the writers' own
// catch blocks and their pass-through cases can be told apart.
const std::ios::iostate kFailMask = std::ios::failbit | std::ios::badbit;

// The bytes a result set (or an entry that reports nothing) writes on a sound stream.
template <typename Block>
std::string Written(Block&& block) {
  // A fresh in-memory stream never fails, so a false answer here fails the test at once rather
  // than showing up as short bytes.
  std::ostringstream out;
  EXPECT_TRUE(block.Write(&out));
  // The bytes come back as hex so that a mismatch prints readably next to the expected hex string.
  return toHex(out.str());
}

// The bytes an entry that reports its failures writes on a sound stream; it reports nothing.
template <typename Entry>
std::string WrittenEntry(const Entry& entry) {
  // Diagnostics go to a separate stream so the test can demand that a sound write reports nothing.
  std::ostringstream out;
  std::ostringstream diagnostics;
  EXPECT_TRUE(entry.Write(&out, diagnostics));
  EXPECT_EQ("", diagnostics.str());
  return toHex(out.str());
}

// A null stream writes nothing, answers false and is no failure to report.
template <typename Entry>
void ExpectNullStreamRefused(const Entry& entry) {
  // An empty diagnostics stream proves the null stream was refused before any write was tried, not
  // caught as a failure.
  std::ostringstream diagnostics;
  EXPECT_FALSE(entry.Write(nullptr, diagnostics));
  EXPECT_EQ("", diagnostics.str());
}

// A stream that takes the first `limit` bytes and fails after them, throwing on failure.
class FailingAfter {
 public:
  // buffer_ is declared before stream_, so it is built first and stream_ can be given its address.
  // Swapping the two declarations would hand the stream an unconstructed buffer.
  explicit FailingAfter(size_t limit) : buffer_(limit), stream_(&buffer_) {
    // Set while the stream is still good, so the call itself does not throw; from then on any
    // write past the limit throws.
    stream_.exceptions(kFailMask);
  }
  std::ostream* get() { return &stream_; }
  // Holds only the bytes the buffer took before it refused, which is what each failure case
  // compares with its `written` hex.
  std::string hex() const { return toHex(buffer_.data()); }

 private:
  LimitedBuffer buffer_;
  std::ostream stream_;
};

// Builds the expected diagnostics text: the line repeated `times` times. With 0 it is empty, which
// is how a case demands that nothing is reported.
std::string Repeat(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

// ---------------------------------------------------------------------------------------------
// Pulsation points

TEST(StructTmWrapperTest, DefaultsToTheFirstOfJanuary1900) {
  // A default wrapper holds day 1 with every other field zero, which in struct tm terms is 1
  // January 1900.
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

  const tm t = calendar(2024, 3, 15, 23, 59, 30);
  // Assigning a plain tm replaces every field, so the values read back are the calendar's own.
  wrapper = t;
  EXPECT_EQ(30, wrapper.m_tm.tm_sec);
  EXPECT_EQ(59, wrapper.m_tm.tm_min);
  EXPECT_EQ(23, wrapper.m_tm.tm_hour);
  EXPECT_EQ(15, wrapper.m_tm.tm_mday);
  // tm_mon counts from 0 and tm_year from 1900: March gives 2, and 2024 gives 124.
  EXPECT_EQ(2, wrapper.m_tm.tm_mon);
  EXPECT_EQ(124, wrapper.m_tm.tm_year);

  // clear goes back to the default fields, not to zero: tm_mday becomes 1 again.
  wrapper.clear();
  EXPECT_EQ(1, wrapper.m_tm.tm_mday);
  EXPECT_EQ(0, wrapper.m_tm.tm_year);
  EXPECT_EQ(0, wrapper.m_tm.tm_hour);
}

// Worked case: from 29 Feb 2024 12:00 to the start of 15 March is half a day plus 1–14 March, so
// 12 * 3600 + 14 * 86400 = 1,252,800 seconds. 2024 is a leap year, so that February has its 29th.
TEST(PulseTimeTest, IsPrevDateCountsSecondsBeforeTheStartOfTheDay) {
  struct Case {
    tm moment;
    long seconds;
  } const cases[] = {
      {calendar(2024, 3, 14, 23, 59, 30), 30},
      {calendar(2024, 3, 14, 0, 0, 0), 86400},
      {calendar(2024, 2, 29, 12, 0, 0), 14 * 86400 + 12 * 3600},
      // At or after the start of the day.
      {calendar(2024, 3, 15, 0, 0, 0), 0},
      {calendar(2024, 3, 15, 0, 0, 1), 0},
      {calendar(2024, 3, 15, 23, 59, 59), 0},
      {calendar(2024, 3, 16, 0, 0, 0), 0},
  };
  // `day` is rebuilt on every pass because isPrevDate rewrites its argument.
  for (const Case& c : cases) {
    CStructTmWrapper wrapper(c.moment);
    tm day = calendar(2024, 3, 15, 17, 45, 12);
    // utcTimeZone keeps the day start at 00:00:00 with no offset, so the counts above are plain
    // calendar arithmetic.
    EXPECT_EQ(c.seconds, wrapper.isPrevDate(day, utcTimeZone()))
        << c.moment.tm_mday << " " << c.moment.tm_hour << ":" << c.moment.tm_min;
    // The day given is moved to its start and normalised.
    EXPECT_EQ(0, day.tm_hour);
    EXPECT_EQ(0, day.tm_min);
    EXPECT_EQ(0, day.tm_sec);
    EXPECT_EQ(15, day.tm_mday);
    // The weekday and year-day are filled in only because the day is normalised. 15 March 2024 is
    // day 31 + 29 + 14 = 74 counted from 0.
    EXPECT_EQ(5, day.tm_wday);  // a Friday
    EXPECT_EQ(74, day.tm_yday);
  }
}

// Each point is given its second as registered and the tm it happened at. A point before midnight
// of the 15th is then written as minus the seconds left to that midnight: 13 March 23:00 is 3600 +
// 86400 seconds early, so it becomes -90000.
TEST(PulseTimeTest, UpdateTimeRebasesOnlyThePointsOfEarlierDays) {
  struct Point {
    tm time;
    int second;      // as registered
    int written_as;  // after updateTime of 15 March 2024
  } const points[] = {
      {calendar(2024, 3, 14, 23, 59, 30), 86370, -30},  // 30 s before midnight
      {calendar(2024, 3, 15, 0, 0, 0), 0, 0},
      {calendar(2024, 3, 15, 12, 0, 0), 43200, 43200},
      {calendar(2024, 3, 13, 23, 0, 0), 82800, -90000},
      {calendar(2024, 3, 15, 23, 59, 59), 86399, 86399},
  };
  CPulseTaskResult result;
  // add takes the kind, the second, the moment, then two values. Here only the second and the time
  // matter.
  for (const Point& p : points) result.add(Registered1, p.second, p.time, 1.0, 0.0);

  tm day = calendar(2024, 3, 15, 23, 59, 59);
  // The answer counts only the rebased points: the two from the 14th and 13th. The three on the
  // 15th keep their registered seconds, even the one at 23:59:59.
  EXPECT_EQ(2, result.updateTime(day, utcTimeZone()));
  ASSERT_EQ(5u, result.size());
  for (size_t i = 0; i < 5; ++i) {
    // Order is unchanged: updateTime rewrites seconds in place and does not sort.
    EXPECT_EQ(points[i].written_as, result.get_Points()[i].m_second) << "point " << i;
  }
  // As with isPrevDate, the day passed in comes back moved to its start.
  EXPECT_EQ(0, day.tm_hour);
  EXPECT_EQ(0, day.tm_min);
  EXPECT_EQ(0, day.tm_sec);
}

TEST(PulseTimeTest, UpdateTimeOfADayWithOnlyItsOwnPointsChangesNothing) {
  CPulseTaskResult result;
  result.add(Registered0, 10, calendar(2024, 3, 15, 0, 0, 10), 2.0, 0.0);
  result.add(Registered1, 3600, calendar(2024, 3, 15, 1, 0, 0), 3.0, 0.0);
  // The whole written block is kept so the check below proves that nothing, not just the count,
  // changed.
  const std::string before = Written(result);

  tm day = calendar(2024, 3, 15, 12, 0, 0);
  EXPECT_EQ(0, result.updateTime(day, utcTimeZone()));
  EXPECT_EQ(before, Written(result));

  CPulseTaskResult empty;
  // An empty set has no points to rebase, so it answers 0.
  EXPECT_EQ(0, empty.updateTime(day, utcTimeZone()));
}

TEST(PulseCyclePointTest, RecordWritesKindBeforeSecond) {
  CPulseCyclePoint point;
  point.m_type = Registered1;
  point.m_second = 3600;
  point.m_value1 = 12.5;
  point.m_value2 = 0.0;
  // The record is 24 bytes: kind and second as 4 bytes each, then value1 and value2 as 8-byte
  // doubles, in that order.
  EXPECT_EQ(hex("01 00 00 00  10 0e 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 00 00"),
            WrittenEntry(point));

  // A default point has kind -1 at second 0.
  CPulseCyclePoint fresh;
  EXPECT_EQ(hex("ff ff ff ff  00 00 00 00  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"),
            WrittenEntry(fresh));

  // Negative seconds and the second value.
  point.m_type = Registered0;
  point.m_second = -30;
  point.m_value1 = -1.0;
  point.m_value2 = 2.0;
  EXPECT_EQ(hex("00 00 00 00  e2 ff ff ff  00 00 00 00 00 00 f0 bf  00 00 00 00 00 00 00 40"),
            WrittenEntry(point));

  // A point writes only through the (stream, diagnostics) overload, so the null case is checked
  // with it too.
  ExpectNullStreamRefused(point);
}

TEST(PulseCyclePointTest, ClearRestoresTheDefaultsAndOrderIsBySecond) {
  CPulseCyclePoint point;
  point.m_type = Registered0;
  point.m_second = 77;
  point.m_value1 = 3.0;
  point.m_value2 = 4.0;
  point.m_time = calendar(2024, 3, 15, 0, 1, 17);
  // clear also resets m_time to a default wrapper, whose day 1 and year 0 are checked below.
  point.clear();
  EXPECT_EQ(RegisteredNone, point.m_type);
  EXPECT_EQ(0, point.m_second);
  EXPECT_EQ(0.0, point.m_value1);
  EXPECT_EQ(0.0, point.m_value2);
  EXPECT_EQ(1, point.m_time.m_tm.tm_mday);
  EXPECT_EQ(0, point.m_time.m_tm.tm_year);
  // The point, the residuals below and the MCP residual all give an empty format string.
  EXPECT_EQ("", point.get_FormatString());

  CPulseCyclePoint early;
  CPulseCyclePoint late;
  early.m_second = -30;
  late.m_second = 10;
  // operator< compares m_second only, as a strict order: a point is never less than itself, and a
  // negative second sorts first.
  EXPECT_TRUE(early < late);
  EXPECT_FALSE(late < early);
  EXPECT_FALSE(early < early);
}

TEST(PulseTaskResultTest, PointListBlock) {
  CPulseTaskResult result;
  // Even an empty set writes its count, so an empty block is 4 zero bytes rather than nothing.
  EXPECT_EQ(hex("00 00 00 00"), Written(result));

  const tm time = calendar(2024, 3, 15, 1, 0, 0);
  // add answers the size after the append, for both the field-wise and the whole-point overloads.
  EXPECT_EQ(1, result.add(Registered1, 3600, time, 12.5, 0.0));
  CPulseCyclePoint second;
  second.m_type = Registered0;
  second.m_second = 7200;
  second.m_value1 = -1.0;
  EXPECT_EQ(2, result.add(second));
  EXPECT_EQ(2u, result.size());
  // The block is the count followed by the points' 24-byte records in insertion order, with no
  // padding.
  EXPECT_EQ(hex("02 00 00 00"
                "01 00 00 00  10 0e 00 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 00 00"
                "00 00 00 00  20 1c 00 00  00 00 00 00 00 00 f0 bf  00 00 00 00 00 00 00 00"),
            Written(result));
  // Result sets take a single stream argument; a null one is refused.
  EXPECT_FALSE(result.Write(nullptr));

  // The point list writes the same block.
  CPulseCycleArray array;
  EXPECT_EQ(hex("00 00 00 00"), WrittenEntry(array));
  EXPECT_EQ(1, array.add(Registered1, 3600, time, 12.5, 0.0));
  EXPECT_EQ(2, array.add(second));
  EXPECT_EQ(Written(result), WrittenEntry(array));
  ExpectNullStreamRefused(array);

  // Whole lists append in their order.
  EXPECT_EQ(4, array.add(array));
  // The set already holds 2 points; the 4 from the list follow them in order, giving 6.
  EXPECT_EQ(6, result.add(array));
  ASSERT_EQ(6u, result.size());
  const int seconds[] = {3600, 7200, 3600, 7200, 3600, 7200};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(seconds[i], result.get_Points()[i].m_second) << i;
  // Appended points carry their m_time as well as the second.
  EXPECT_EQ(15, result.get_Points()[2].m_time.m_tm.tm_mday);
}

TEST(PulseTaskResultTest, SortOrdersBySecondAndClearKeepsTheState) {
  CPulseTaskResult result;
  const tm time = calendar(2024, 3, 15, 0, 0, 0);
  result.add(Registered0, 50, time, 50.0, 0.0);
  result.add(Registered1, -30, time, -30.0, 0.0);
  result.add(Registered0, 10, time, 10.0, 0.0);
  // Sorting is by m_second ascending, and each point's values move with it, as the check on
  // m_value1 shows.
  result.sort();
  ASSERT_EQ(3u, result.size());
  EXPECT_EQ(-30, result.get_Points()[0].m_second);
  EXPECT_EQ(10, result.get_Points()[1].m_second);
  EXPECT_EQ(50, result.get_Points()[2].m_second);
  EXPECT_EQ(-30.0, result.get_Points()[0].m_value1);

  // The calc state is set before copying so that both the copy and the cleared original can be
  // shown to keep it.
  result.set_TypeTaskCalc(CalcDone);
  CPulseTaskResult copy(result);
  // clear empties the points but keeps m_typeTaskCalc and the task type. The earlier copy is
  // independent and keeps all three points.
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
  array.add(Registered0, 10, calendar(2024, 3, 15, 0, 0, 10), 1.0, 0.0);
  array.add(Registered1, 20, calendar(2024, 3, 15, 0, 0, 20), 2.0, 0.0);
  std::vector<CPulseCycle> cycles(2);
  // get_CycleData empties the vector it is given (2 → 0). get_BoundCycleData below leaves its
  // vector's size as it was, and recalcCycleNomer answers true; none of them pairs the points.
  array.get_CycleData(cycles);
  EXPECT_TRUE(cycles.empty());
  cycles.resize(1);
  array.get_BoundCycleData(cycles);
  EXPECT_EQ(1u, cycles.size());
  EXPECT_TRUE(array.recalcCycleNomer());

  CPulseCycle cycle;
  // set_PointS and set_PointE copy the points in, as the seconds read back from m_start and m_end
  // show.
  cycle.set_PointS(array.m_points[0]);
  cycle.set_PointE(array.m_points[1]);
  cycle.m_number = 4;
  EXPECT_EQ(10, cycle.m_start.m_second);
  EXPECT_EQ(20, cycle.m_end.m_second);
  // clear zeroes the number and puts both ends back to RegisteredNone.
  cycle.clear();
  EXPECT_EQ(0, cycle.m_number);
  EXPECT_EQ(RegisteredNone, cycle.m_start.m_type);
  EXPECT_EQ(RegisteredNone, cycle.m_end.m_type);
}

// ---------------------------------------------------------------------------------------------
// Stratification residuals

TEST(StratifTaskResultTest, ResidualBlock) {
  CStratifTaskResult result;
  EXPECT_EQ(hex("00 00 00 00"), Written(result));

  // add takes the second and three values and answers the new size. A residual added this way has
  // an empty m_text.
  EXPECT_EQ(1, result.add(5, 1.5, 0.0, 1.5));
  ASSERT_EQ(1u, result.size());
  const CStratifResidual& stored = result.get_Residuals()[0];
  EXPECT_EQ(5, stored.m_time);
  EXPECT_EQ(1.5, stored.m_value1);
  EXPECT_EQ(0.0, stored.m_value2);
  EXPECT_EQ(1.5, stored.m_value3);
  EXPECT_EQ("", stored.m_text);
  // The set's block is the count, then per residual its second (4 bytes) followed by value1,
  // value2 and value3 as doubles: 28 bytes each.
  EXPECT_EQ(hex("01 00 00 00"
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
  // m_text is not among the 28 bytes written, whatever it holds.
  EXPECT_EQ(hex("7f 51 01 00  00 00 00 00 00 00 29 40  00 00 00 00 00 00 f0 bf"
                "00 00 00 00 00 00 00 40"),
            WrittenEntry(residual));
  ExpectNullStreamRefused(residual);
  EXPECT_EQ("", residual.get_FormatString());

  // A copy keeps the text, so the text lives in memory even though it is never written.
  CStratifResidual copy(residual);
  EXPECT_EQ("превышение", copy.m_text);
  residual.clear();
  EXPECT_EQ("", residual.m_text);
  EXPECT_EQ(0, residual.m_time);
  EXPECT_EQ(0.0, residual.m_value1);
  EXPECT_EQ(0.0, residual.m_value2);
  EXPECT_EQ(0.0, residual.m_value3);
  // The cleared residual (second 0) and the copy (second 86399) compare neither way, so operator<
  // on these residuals is not an order by second, unlike the temperature and MCP ones.
  EXPECT_FALSE(residual < copy);
  EXPECT_FALSE(copy < residual);
}

TEST(StratifTaskResultTest, LastSecondOfTheDayIsNotCounted) {
  CStratifTaskResult result;
  EXPECT_EQ(1, result.add(100, 3.0, 0.0, 3.0));
  EXPECT_EQ(2, result.add(86399, 4.0, 0.0, 4.0));
  EXPECT_EQ(2u, result.size());
  // The residual at 86399, the day's last second, is kept and written but left out of
  // get_CountResidual, so the count is 1 of 2.
  EXPECT_EQ(1, result.get_CountResidual());

  std::ostringstream out;
  EXPECT_TRUE(result.Write(&out));
  // 4 bytes of count plus two 28-byte records: 60 bytes. The count written is the stored size (2),
  // not get_CountResidual.
  EXPECT_EQ(4u + 2u * 28u, out.str().size());
  EXPECT_EQ(DayFileBytes()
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
            toHex(out.str()));
}

TEST(StratifTaskResultTest, AddsCopiesAndBatchesInOrder) {
  CStratifTaskResult result;
  CStratifResidual residual;
  residual.m_text = "t";
  residual.m_time = 7;
  // The residual overloads answer the size as an unsigned value, hence 1u; the whole residual is
  // stored, text included.
  EXPECT_EQ(1u, result.add(residual));
  std::vector<CStratifResidual> batch(2);
  batch[0].m_time = 8;
  batch[1].m_time = 9;
  // A batch is appended in its own order after what is stored.
  EXPECT_EQ(3u, result.add(batch));
  ASSERT_EQ(3u, result.size());
  EXPECT_EQ("t", result.get_Residuals()[0].m_text);
  EXPECT_EQ(8, result.get_Residuals()[1].m_time);
  EXPECT_EQ(9, result.get_Residuals()[2].m_time);
  // An empty batch adds nothing and still answers the size.
  EXPECT_EQ(3u, result.add(std::vector<CStratifResidual>()));

  result.set_TypeTaskCalc(CalcFailed);
  // clear resets the count of residuals along with the list but keeps CalcFailed.
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(0, result.get_CountResidual());
  EXPECT_EQ(CalcFailed, result.m_typeTaskCalc);
}

// ---------------------------------------------------------------------------------------------
// Temperature residuals

TEST(TemperatureTaskResultTest, ResidualBlock) {
  CTemperatureTaskResult result;
  EXPECT_EQ(hex("00 00 00 00"), Written(result));

  // A temperature record is the second as i32 and the value as a double, 12 bytes after the count.
  EXPECT_EQ(1, result.add(7, 36.5));
  EXPECT_EQ(hex("01 00 00 00  07 00 00 00  00 00 00 00 00 40 42 40"), Written(result));
  EXPECT_FALSE(result.Write(nullptr));

  CTemperatureTaskResult other;
  EXPECT_EQ(1, other.add(7, 36.6));
  // DayFileBytes spells out the expected double so the test does not hand-encode 36.6.
  EXPECT_EQ(DayFileBytes().i32(1).i32(7).f64(36.6).hex(), Written(other));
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
  // A batch append answers the new size as an int: 1 stored + 2 batch = 3.
  EXPECT_EQ(3, result.add(batch));
  EXPECT_EQ(3u, result.size());

  // Sorting is by m_time ascending, so -30 leads and the written records follow that order.
  result.sort();
  EXPECT_EQ(DayFileBytes().i32(3).i32(-30).f64(-3.0).i32(10).f64(1.0).i32(50).f64(5.0).hex(),
            Written(result));

  // operator< here is strict and by m_time.
  EXPECT_TRUE(batch[0] < batch[1]);
  EXPECT_FALSE(batch[1] < batch[0]);
  EXPECT_FALSE(batch[0] < batch[0]);

  CTemperatureTaskResult copy(result);
  // As for the other sets, clear keeps the calc state and the earlier copy keeps its three
  // residuals.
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
  // The residual is checked for the null stream with the two-argument overload.
  ExpectNullStreamRefused(residual);
}

// ---------------------------------------------------------------------------------------------
// Main-circulation-pump load residuals

CNagrMCPResidual Residual(int time, std::vector<std::pair<int, double>> pairs) {
  // Builds a residual from its second and its (key, value) pairs, in the order given.
  CNagrMCPResidual residual;
  residual.m_time = time;
  residual.m_pairs = std::move(pairs);
  return residual;
}

TEST(NagrMCPTaskResultTest, RecordOfTwoPairsIs32Bytes) {
  const CNagrMCPResidual residual = Residual(100, {{0, 1.0}, {1, 2.0}});
  // 32 bytes in all: 8 for the second and the pair count, then 12 per pair (a 4-byte key and an
  // 8-byte value). Unlike the other sets' entries, it writes through a single-stream overload.
  EXPECT_EQ(hex("64 00 00 00  02 00 00 00"
                "00 00 00 00  00 00 00 00 00 00 f0 3f"
                "01 00 00 00  00 00 00 00 00 00 00 40"),
            Written(residual));
  EXPECT_FALSE(residual.Write(nullptr));

  CNagrMCPTaskResult result;
  EXPECT_EQ(hex("00 00 00 00"), Written(result));
  // The keyed add answers true only when the value joins an existing residual. Here none exists
  // for second 100, so one is made and the answer is false, though the value was stored.
  EXPECT_FALSE(result.add(100, 0, 1.0));
  EXPECT_TRUE(result.add(100, 1, 2.0));
  EXPECT_EQ(hex("01 00 00 00"
                "64 00 00 00  02 00 00 00"
                "00 00 00 00  00 00 00 00 00 00 f0 3f"
                "01 00 00 00  00 00 00 00 00 00 00 40"),
            Written(result));
  EXPECT_FALSE(result.Write(nullptr));

  // A residual without pairs is its second and a zero count.
  EXPECT_EQ(hex("0a 00 00 00  00 00 00 00"), Written(Residual(10, {})));
}

TEST(NagrMCPTaskResultTest, KeyedValueJoinsTheResidualOfItsSecond) {
  CNagrMCPTaskResult result;
  EXPECT_FALSE(result.add(100, 0, 1.0));  // new residual
  ASSERT_EQ(1u, result.size());
  EXPECT_TRUE(result.add(100, 1, 2.0));  // joins it
  ASSERT_EQ(1u, result.size());
  ASSERT_EQ(2u, result.get_Residuals()[0].m_pairs.size());
  // A key already in the residual is not overwritten: the old 2.0 stays and the answer is false.
  EXPECT_FALSE(result.add(100, 1, 3.0));  // the key is taken: nothing changes
  ASSERT_EQ(2u, result.get_Residuals()[0].m_pairs.size());
  EXPECT_EQ(2.0, result.get_Residuals()[0].m_pairs[1].second);
  EXPECT_FALSE(result.add(200, 1, 4.0));  // another second: new residual
  EXPECT_EQ(2u, result.size());
  EXPECT_EQ(200, result.get_Residuals()[1].m_time);
}

// Two residuals share second 100; a keyed add looks only at the last of them, so key 1 joins the
// second residual even though the first already has key 1.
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

// The cases set the limits of "small": key 0 below 5e-6 in magnitude (5e-6 is not, -4.9e-6 is);
// keys 1 and 2 below 0.05 (±0.05 are not, -0.04 is); NaN and other keys never are. A batch
// residual with three or four small pairs is dropped; with two or none it is kept.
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
    // Stored residuals go in through the single-residual add; only the batch add below applies the
    // dropping, to stored and new residuals alike.
    for (const CNagrMCPResidual& r : c.stored) result.add(r);
    // The batch add answers the size after dropping, so it equals the number of seconds left.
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
  // get_CountResidual gives 2 here while three residuals are stored, so it is not the size.
  EXPECT_EQ(2, result.get_CountResidual());
  EXPECT_EQ(3u, result.size());

  // Sorting is by m_time ascending, negative seconds included.
  result.sort();
  std::vector<int> seconds;
  for (const CNagrMCPResidual& r : result.get_Residuals()) seconds.push_back(r.m_time);
  EXPECT_EQ((std::vector<int>{-5, 10, 86399}), seconds);
  EXPECT_TRUE(Residual(1, {}) < Residual(2, {}));
  EXPECT_FALSE(Residual(2, {}) < Residual(2, {}));

  CNagrMCPTaskResult copy(result);
  result.set_TypeTaskCalc(CalcFailed);
  // clear keeps CalcFailed and resets the count; the earlier copy still has its three residuals.
  result.clear();
  EXPECT_EQ(0u, result.size());
  EXPECT_EQ(0, result.get_CountResidual());
  EXPECT_EQ(CalcFailed, result.m_typeTaskCalc);
  EXPECT_EQ(3u, copy.size());

  CNagrMCPResidual residual = Residual(3, {{0, 1.0}});
  // clear zeroes the second and empties the pairs.
  residual.clear();
  EXPECT_EQ(0, residual.m_time);
  EXPECT_TRUE(residual.m_pairs.empty());
  EXPECT_EQ("", residual.get_FormatString());
}

// ---------------------------------------------------------------------------------------------
// Write failures

const char kFailureLine[] = "Exception writing to file";
// Temperature residuals report with their own longer line; every other set uses kFailureLine.
const char kTemperatureFailureLine[] = "Exception writing to file temperature residual";

// Each builds one entry or result set, hands it the diagnostics stream and writes it to `out`.
using FailingWrite = bool (*)(std::ostream* out, std::ostream& diagnostics);

// A point takes its diagnostics stream as an argument; the sets below are given theirs through
// set_Diagnostics before Write.
bool WritePulsePoint(std::ostream* out, std::ostream& diagnostics) {
  CPulseCyclePoint point;
  point.m_type = Registered1;
  point.m_second = 3600;
  return point.Write(out, diagnostics);
}

// Three points at seconds 10, 20 and 30.
bool WritePulsePoints(std::ostream* out, std::ostream& diagnostics) {
  CPulseTaskResult result;
  const tm time = calendar(2024, 3, 15);
  result.add(Registered0, 10, time, 1.0, 0.0);
  result.add(Registered1, 20, time, 2.0, 0.0);
  result.add(Registered0, 30, time, 3.0, 0.0);
  result.set_Diagnostics(diagnostics);
  return result.Write(out);
}

bool WriteStratifResidual(std::ostream* out, std::ostream& diagnostics) {
  CStratifResidual residual;
  residual.m_time = 100;
  return residual.Write(out, diagnostics);
}

bool WriteStratifResiduals(std::ostream* out, std::ostream& diagnostics) {
  CStratifTaskResult result;
  result.add(100, 3.0, 0.0, 3.0);
  result.add(200, 4.0, 0.0, 4.0);
  result.set_Diagnostics(diagnostics);
  return result.Write(out);
}

bool WriteTemperatureResidual(std::ostream* out, std::ostream& diagnostics) {
  CTemperatureResidual residual;
  residual.m_time = 7;
  residual.m_value = 36.5;
  return residual.Write(out, diagnostics);
}

bool WriteTemperatureResiduals(std::ostream* out, std::ostream& diagnostics) {
  CTemperatureTaskResult result;
  result.add(7, 36.5);
  result.add(8, 37.0);
  result.set_Diagnostics(diagnostics);
  return result.Write(out);
}

// The MCP residual's Write takes only a stream, so there is nowhere for it to report and the
// diagnostics argument goes unused.
bool WriteMCPResidual(std::ostream* out, std::ostream& /*diagnostics*/) {
  CNagrMCPResidual residual;
  residual.m_time = 100;
  residual.m_pairs = {{0, 1.0}};
  return residual.Write(out);
}

bool WriteMCPResiduals(std::ostream* out, std::ostream& diagnostics) {
  CNagrMCPTaskResult result;
  result.add(100, 0, 1.0);
  result.set_Diagnostics(diagnostics);
  return result.Write(out);
}

// A stratification task number 7 with one value per sample, one residual and one record.
bool WriteStratifDayData(std::ostream* out, std::ostream& diagnostics) {
  // The cast takes the result set built for TaskTypeStratification to be a CStratifTaskResult, so
  // that its four-argument add can be used.
  CTolmoTaskDayData data(TaskTypeStratification);
  data.m_id = 7;
  data.m_valueCount = 1;
  data.set_Ustav();
  static_cast<CStratifTaskResult*>(data.get_Result())->add(5, 1.5, 0.0, 1.5);
  data.add(0, {1.0}, false);
  // Diagnostics are set on the result set, the part that reports; the day-data block itself is
  // given none.
  data.get_Result()->set_Diagnostics(diagnostics);
  return data.Write(out);
}

struct FailureCase {
  const char* name;
  FailingWrite write;
  size_t accepted;      // bytes the stream takes before it fails: 0, the count fails; 4, an entry
  const char* line;     // the one text every report is
  int reports;          // how many times it is reported
  const char* answer;   // "true", "false" or "throws"
  std::string written;  // hex of the bytes that got through
};

// Pulsation points and stratification residuals report every failed entry and go on; a
// stratification set whose count fails reports once, stops and still answers true; temperature
// residuals report the first failure and answer false; MCP-load residuals report nothing and
// pass the failure on, as does a pulsation list whose count fails. A day-data block lets its
// result set report and passes its own failures on.
TEST(WriteFailureTest, EachResultSetReportsAndAnswersAsItPromises) {
  // The bytes that fit in 28: the count 3, then the first point's kind 0, second 10 and values 1.0
  // and 0.0.
  const std::string one_point = DayFileBytes().i32(3).i32(0).i32(10).f64(1.0).f64(0.0).hex();
  const FailureCase cases[] = {
      {"pulsation point, the point fails", WritePulsePoint, 0, kFailureLine, 1, "false", ""},
      {"pulsation points, the count fails", WritePulsePoints, 0, kFailureLine, 0, "throws", ""},
      // The count and the first point fit.
      {"pulsation points, an entry fails", WritePulsePoints, 4 + 24, kFailureLine, 2, "true",
       one_point},
      {"stratification residual, the residual fails", WriteStratifResidual, 0, kFailureLine, 1,
       "false", ""},
      {"stratification residuals, the count fails", WriteStratifResiduals, 0, kFailureLine, 1,
       "true", ""},
      {"stratification residuals, an entry fails", WriteStratifResiduals, 4, kFailureLine, 2,
       "true", hex("02 00 00 00")},
      {"temperature residual, the residual fails", WriteTemperatureResidual, 0,
       kTemperatureFailureLine, 1, "false", ""},
      {"temperature residuals, the count fails", WriteTemperatureResiduals, 0,
       kTemperatureFailureLine, 1, "false", ""},
      {"temperature residuals, an entry fails", WriteTemperatureResiduals, 4,
       kTemperatureFailureLine, 1, "false", hex("02 00 00 00")},
      {"MCP-load residual, the residual fails", WriteMCPResidual, 0, kFailureLine, 0, "throws", ""},
      {"MCP-load residuals, the count fails", WriteMCPResiduals, 0, kFailureLine, 0, "throws", ""},
      {"MCP-load residuals, an entry fails", WriteMCPResiduals, 4, kFailureLine, 0, "throws",
       hex("01 00 00 00")},
      {"stratification day data, the head fails", WriteStratifDayData, 0, kFailureLine, 0, "throws",
       ""},
      // The head fits; the result set reports and absorbs its own failure, the record count
      // after it fails again and passes through.
      {"stratification day data, its result set fails", WriteStratifDayData, 12, kFailureLine, 1,
       "throws", hex("02 00 00 00  07 00 00 00  01 00 00 00")},
  };
  // Each case gets its own failing stream and diagnostics, so no state leaks between cases.
  for (const FailureCase& c : cases) {
    FailingAfter stream(c.accepted);
    std::ostringstream diagnostics;
    std::string answer;
    try {
      // Only std::ios_base::failure is caught, so a case that throws anything else fails the whole
      // test, not just its row.
      answer = c.write(stream.get(), diagnostics) ? "true" : "false";
    } catch (const std::ios_base::failure&) {
      answer = "throws";
    }
    EXPECT_EQ(c.answer, answer) << c.name;
    // Every report is the same line followed by a newline, so the expected text is that line
    // repeated.
    EXPECT_EQ(Repeat(std::string(c.line) + "\n", c.reports), diagnostics.str()) << c.name;
    EXPECT_EQ(c.written, stream.hex()) << c.name;
  }
}

// Only stream failures are caught: anything else the device throws reaches the caller and is
// not reported.
TEST(WriteFailureTest, OtherExceptionsPassThrough) {
  std::ostringstream diagnostics;
  // The buffer throws from inside the stream. The standard stream sets badbit and rethrows the
  // buffer's own exception, since badbit is in the mask.
  ThrowingBuffer buffer;
  std::ostream stream(&buffer);
  stream.exceptions(kFailMask);
  CStratifResidual residual;
  EXPECT_THROW(residual.Write(&stream, diagnostics), std::runtime_error);

  // A fresh stream over the same buffer is needed because the first one is left with badbit set
  // and would not reach the buffer again.
  std::ostream again(&buffer);
  again.exceptions(kFailMask);
  CStratifTaskResult result;
  result.add(100, 3.0, 0.0, 3.0);
  result.set_Diagnostics(diagnostics);
  EXPECT_THROW(result.Write(&again), std::runtime_error);
  // Neither write left a report, so the runtime_error went by the writers' catch for stream
  // failures.
  EXPECT_EQ("", diagnostics.str());
}

}  // namespace

}  // namespace tolmo
