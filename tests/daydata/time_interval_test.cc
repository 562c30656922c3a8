/*
 * Tests for CTimeIntervalArray, the fixed profile that initData lays out from a start second and a
 * base value, and for CTimeInterval, one closed span of seconds with a value. The tests expect
 * getValue to give the base plus the value of the span holding a second, inPeriod to cover start
 * to start + 4000, isBoundPoint to hold at each span's begin and end, and the before and after
 * queries to count seconds outside those two ends. An array never filled answers false and zero.
 * The CTimeInterval cases pin validity, length, closed membership, overlap and ordering.
 */
#include <gtest/gtest.h>

#include "engine/daydata/TimeInterval.h"

namespace tolmo {

namespace {

// The engine fills the profile with start 3600 (01:00:00) and base 0: the values -70, 0, -60,
// 0, -60 over [3600, 4600], [4601, 6600], [6601, 6700], [6701, 6800], [6801, 7600].
CTimeIntervalArray VerificationProfile() {
  CTimeIntervalArray profile;
  // With start 3600 the five spans run to 3600 + 4000 = 7600, and with base 0 each span reads its
  // own offset value.
  profile.initData(3600, 0.0);
  return profile;
}

TEST(TimeIntervalArrayTest, ValuesFollowTheVerificationProfile) {
  const CTimeIntervalArray profile = VerificationProfile();
  struct Case {
    long t;
    double value;
  } const cases[] = {
      {3599, 0.0}, {3600, -70.0}, {4000, -70.0}, {4600, -70.0}, {4601, 0.0},
      {6600, 0.0}, {6601, -60.0}, {6650, -60.0}, {6700, -60.0}, {6701, 0.0},
      {6800, 0.0}, {6801, -60.0}, {7600, -60.0}, {7601, 0.0},   {0, 0.0},
  };
  for (const Case& c : cases) {
    // Both ends of a span belong to it: 4600 still reads -70 while 4601 already reads 0; seconds
    // outside [3600, 7600], such as 3599, 7601 and 0, read 0.0.
    EXPECT_EQ(c.value, profile.getValue(c.t)) << "t = " << c.t;
  }
}

TEST(TimeIntervalArrayTest, BaseValueShiftsEveryInterval) {
  // Start 100, base 280: 210 over [100, 1100], 280 over [1101, 3100], 220 over [3101, 3200],
  // 280 over [3201, 3300], 220 over [3301, 4100].
  CTimeIntervalArray profile;
  profile.initData(100, 280.0);
  // The first span ends at 100 + 1000 = 1100; its value 210 is 280 - 70, and the later 220 is 280
  // - 60.
  EXPECT_EQ(210.0, profile.getValue(100));
  EXPECT_EQ(280.0, profile.getValue(1101));
  EXPECT_EQ(220.0, profile.getValue(3101));
  EXPECT_EQ(280.0, profile.getValue(3300));
  EXPECT_EQ(220.0, profile.getValue(4100));
  // The covered period ends at 100 + 4000 = 4100, and one second later lies outside it.
  EXPECT_TRUE(profile.inPeriod(4100));
  EXPECT_FALSE(profile.inPeriod(4101));
}

TEST(TimeIntervalArrayTest, BoundPointsAreTheTenStepSeconds) {
  const CTimeIntervalArray profile = VerificationProfile();
  // The begin and end of each of the five spans; every neighbour one second away fails, as do the
  // seconds 0 and 86399 far from the profile.
  const long bounds[] = {3600, 4600, 4601, 6600, 6601, 6700, 6701, 6800, 6801, 7600};
  for (long t : bounds) {
    EXPECT_TRUE(profile.isBoundPoint(t)) << "t = " << t;
  }
  const long not_bounds[] = {3599, 3601, 4599, 4602, 5000, 6599, 6602, 6699,
                             6702, 6799, 6802, 7599, 7601, 0,    86399};
  for (long t : not_bounds) {
    EXPECT_FALSE(profile.isBoundPoint(t)) << "t = " << t;
  }
}

TEST(TimeIntervalArrayTest, BeforeAndAfterQuestionsMeasureFromTheProfileEnds) {
  const CTimeIntervalArray profile = VerificationProfile();
  struct Case {
    long t;
    bool before_1, before_2, after_1, after_2;
  } const cases[] = {
      {3597, false, false, false, false},  //
      {3598, false, true, false, false},   //
      {3599, true, false, false, false},   //
      {3600, false, false, false, false},  // inside the covered period
      {7600, false, false, false, false},  // inside the covered period
      {7601, false, false, true, false},   //
      {7602, false, false, false, true},   //
      {7603, false, false, false, false},  //
  };
  for (const Case& c : cases) {
    // The tables expect before to hold only at 3600 - d and after only at 7600 + d: 3598 is before
    // at distance 2 but not at 1, and 7603 matches neither distance.
    EXPECT_EQ(c.before_1, profile.isBeforeFirstBoundPoint(c.t, 1)) << "t = " << c.t;
    EXPECT_EQ(c.before_2, profile.isBeforeFirstBoundPoint(c.t, 2)) << "t = " << c.t;
    EXPECT_EQ(c.after_1, profile.isAfterFirstBoundPoint(c.t, 1)) << "t = " << c.t;
    EXPECT_EQ(c.after_2, profile.isAfterFirstBoundPoint(c.t, 2)) << "t = " << c.t;
  }
  // A distance of zero would name the profile's own ends, which lie inside the period.
  EXPECT_FALSE(profile.isBeforeFirstBoundPoint(3600, 0));
  EXPECT_FALSE(profile.isAfterFirstBoundPoint(7600, 0));
}

TEST(TimeIntervalArrayTest, UnfilledArrayAnswersFalseAndZero) {
  const CTimeIntervalArray empty;
  const long seconds[] = {0, 1, 2, 3598, 3599, 3600, 4000, 7600, 7601, 7602, 86399};
  for (long t : seconds) {
    EXPECT_FALSE(empty.inPeriod(t)) << "t = " << t;
    EXPECT_FALSE(empty.isBoundPoint(t)) << "t = " << t;
    EXPECT_EQ(0.0, empty.getValue(t)) << "t = " << t;
    // Distances 0 to 2 include the ones that match a filled profile, so every false here comes
    // from the array being empty.
    for (long d : {0L, 1L, 2L}) {
      EXPECT_FALSE(empty.isBeforeFirstBoundPoint(t, d)) << "t = " << t << ", d = " << d;
      EXPECT_FALSE(empty.isAfterFirstBoundPoint(t, d)) << "t = " << t << ", d = " << d;
    }
  }
}

// A second filling appends and moves the covered period to the new start.
TEST(TimeIntervalArrayTest, SecondFillingAppendsAndMovesThePeriod) {
  CTimeIntervalArray profile = VerificationProfile();
  // The second filling adds five spans to the first five, giving 10, and its first span reads 5 -
  // 70 = -65.
  profile.initData(10000, 5.0);
  EXPECT_EQ(10u, profile.get_Intervals().size());
  EXPECT_FALSE(profile.inPeriod(4000));
  EXPECT_TRUE(profile.inPeriod(14000));
  EXPECT_EQ(-65.0, profile.getValue(10000));
  // The first intervals stay in the list but their ends now lie outside the covered period.
  EXPECT_FALSE(profile.isBoundPoint(3600));
  EXPECT_TRUE(profile.isBoundPoint(10000));
}

TEST(TimeIntervalTest, ValidityAndLength) {
  struct Case {
    long begin, end;
    bool valid;
    long length;
  } const cases[] = {
      {0, 0, false, 0},  {10, 10, false, 0}, {10, 11, true, 1},
      {10, 9, false, 0}, {-5, 5, true, 10},  {3600, 4600, true, 1000},
  };
  for (const Case& c : cases) {
    // Length is end minus begin and validity needs end above begin: [-5, 5] gives 10, while an
    // empty or reversed span is invalid with length 0.
    const CTimeInterval interval(c.begin, c.end, 1.0);
    EXPECT_EQ(c.valid, interval.isValid()) << "[" << c.begin << ", " << c.end << "]";
    EXPECT_EQ(c.length, interval.get_Length()) << "[" << c.begin << ", " << c.end << "]";
  }
  const CTimeInterval by_default;
  EXPECT_FALSE(by_default.isValid());
  // A default interval is invalid and carries the value 0.
  EXPECT_EQ(0.0, by_default.get_Value());
}

TEST(TimeIntervalTest, InPeriodIncludesBothEnds) {
  const CTimeInterval interval(10, 20, 0.0);
  EXPECT_FALSE(interval.inPeriod(9));
  EXPECT_TRUE(interval.inPeriod(10));
  EXPECT_TRUE(interval.inPeriod(20));
  EXPECT_FALSE(interval.inPeriod(21));
}

TEST(TimeIntervalTest, IntersectWhenAtLeastOneSecondIsShared) {
  const CTimeInterval interval(10, 20, 0.0);
  struct Case {
    const char* name;
    long begin, end;
    bool intersect;
  } const cases[] = {
      {"entirely before", 0, 9, false},
      {"touches the begin", 0, 10, true},
      {"overlaps the begin", 5, 15, true},
      {"inside", 12, 18, true},
      {"equal", 10, 20, true},
      {"overlaps the end", 15, 25, true},
      {"touches the end", 20, 30, true},
      {"entirely after", 21, 30, false},
      {"covers it", 5, 25, true},
      {"covers it, same end", 5, 20, true},
  };
  for (const Case& c : cases) {
    // Both ends are closed, so sharing a single second, as [0, 10] and [20, 30] do with [10, 20],
    // counts as intersecting.
    EXPECT_EQ(c.intersect, interval.isIntersect(CTimeInterval(c.begin, c.end, 0.0))) << c.name;
  }
}

TEST(TimeIntervalTest, LessWhenTheOtherIsValidAndBeginsAfterTheEnd) {
  const CTimeInterval interval(10, 20, 0.0);
  struct Case {
    const char* name;
    long begin, end;
    bool less;
  } const cases[] = {
      {"begins right after the end", 21, 30, true},
      {"begins at the end", 20, 30, false},
      {"overlaps", 15, 30, false},
      {"lies before", 0, 5, false},
      {"later but not valid", 30, 30, false},
      {"later but reversed", 40, 30, false},
  };
  for (const Case& c : cases) {
    // Less needs the other interval to be valid and to begin after this end: [21, 30] qualifies,
    // [30, 30] begins later but is invalid, so it does not.
    EXPECT_EQ(c.less, interval < CTimeInterval(c.begin, c.end, 0.0)) << c.name;
  }
}

}  // namespace

}  // namespace tolmo
