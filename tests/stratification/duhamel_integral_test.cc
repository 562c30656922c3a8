#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/state_codec.h"
#include "engine/stratification/DuhamelIntegral.h"
#include "tests/stratification/duhamel_reference.h"

namespace tolmo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Kernel {
  double c1, c2, tau1, tau2;
};
const Kernel kSet2{0.778, 0.222, 583.684, 7.145};
const Kernel kSet3{0.824, 0.176, 31.072, 3.05};

// The term of one straight segment of slope r whose ends lie -x_a and -x_b seconds in the past.
double SegmentTerm(const Kernel& k, double x_a, double x_b, double r) {
  return (k.tau1 * k.c1 * (std::exp(x_b / k.tau1) - std::exp(x_a / k.tau1)) +
          k.c2 * k.tau2 * (std::exp(x_b / k.tau2) - std::exp(x_a / k.tau2))) *
         r;
}

CDuhamelIntegral WithSet(int type) {
  CDuhamelIntegral integral;
  integral.InitConstant(static_cast<TypeDuhamelIntegral>(type));
  return integral;
}

// One sample per second for seconds first to last: `before` up to step_second - 1, `after`
// from step_second on.
void FeedStep(CDuhamelIntegral& integral, long first, long last, long step_second, double before,
              double after) {
  for (long s = first; s <= last; ++s) integral.addValue(s, s < step_second ? before : after);
}

std::vector<long> Seconds(const CDuhamelIntegral& integral) {
  std::vector<long> seconds;
  for (const auto& sample : integral.get_History()) seconds.push_back(sample.first);
  return seconds;
}

TEST(DuhamelIntegralTest, ConstantSetsHoldTheTable) {
  struct Row {
    int type;
    double c1, c2, tau1, tau2, c3;
    unsigned int window;
  } const rows[] = {
      {1, 0.777, 0.222, 583.7, 7.145, 0.0, 3000},
      {2, 0.778, 0.222, 583.684, 7.145, 0.0, 3000},
      {3, 0.824, 0.176, 31.072, 3.05, 0.0, 300},
      {4, 0.843, 0.157, 118.725, 5.887, 0.0, 1000},
      {5, 0.835, 0.165, 29.87, 2.148, 0.0, 300},
      {6, -2.534, 3.5839999999999996, 200.0, 0.202, -1.05, 1200},
      {7, -3.81, 3.81, 169.7, 0.07, 0.0, 600},
      {8, -4.1, 4.1, 187.07, 0.07, 0.0, 600},
      {9, -4.39, 4.39, 901.07, 0.3, 0.0, 3000},
      {10, -4.39, 4.39, 901.07, 0.3, 0.0, 3000},
      {11, -0.719, 3.2689999999999997, 267.0, 2.52, -2.55, 1200},
      {12, -1.395, 3.445, 28.8, 2.0, -2.05, 3000},
      {13, 1.95, -3.5839999999999996, 481.0, 3.32, 1.634, 3000},
      {14, -4.05, 4.05, 149.0, 0.028, 0.0, 1200},
      {15, -3.704, 3.704, 264.648, 0.026, 0.0, 1200},
      {16, -4.05, 4.05, 149.0, 0.028, 0.0, 1200},
      {17, -3.704, 3.704, 264.648, 0.026, 0.0, 1200},
      {18, -3.765, 3.765, 49.126, 0.014, 0.0, 300},
      {19, -4.081, 4.081, 54.484, 0.0013, 0.0, 300},
      {20, -3.75, 3.75, 3.03, 0.001, 0.0, 1200},
      {21, -4.01, 4.01, 3.35, 0.0009, 0.0, 1200},
  };
  for (const Row& row : rows) {
    const CDuhamelIntegral integral = WithSet(row.type);
    SCOPED_TRACE("set " + std::to_string(row.type));
    EXPECT_EQ(row.type, integral.get_Type());
    EXPECT_EQ(row.c1, integral.get_c1());
    EXPECT_EQ(row.c2, integral.get_c2());
    EXPECT_EQ(row.tau1, integral.get_tau1());
    EXPECT_EQ(row.tau2, integral.get_tau2());
    EXPECT_EQ(row.c3, integral.get_c3());
    EXPECT_EQ(2.0, integral.get_threshold());
    EXPECT_EQ(row.window, integral.get_window());
  }
  // The sums are stored as evaluated, not as the double nearest to the decimal sum.
  EXPECT_NE(3.584, WithSet(6).get_c2());
  EXPECT_NE(3.269, WithSet(11).get_c2());
}

TEST(DuhamelIntegralTest, DefaultsAndTheTwoTypesWithoutASet) {
  CDuhamelIntegral integral;
  integral.InitConstant(DuhamelNone);  // changes nothing
  EXPECT_EQ(DuhamelNone, integral.get_Type());
  EXPECT_EQ(0.835, integral.get_c1());
  EXPECT_EQ(-0.165, integral.get_c2());
  EXPECT_EQ(29.87, integral.get_tau1());
  EXPECT_EQ(2.148, integral.get_tau2());
  EXPECT_EQ(2.0, integral.get_threshold());
  EXPECT_EQ(360u, integral.get_window());
  EXPECT_TRUE(integral.get_History().empty());

  // Type 22 is stored alone; the constants of the set chosen before stay.
  integral.InitConstant(DuhamelType3);
  integral.addValue(5, 1.0);
  integral.InitConstant(static_cast<TypeDuhamelIntegral>(22));
  EXPECT_EQ(22, integral.get_Type());
  EXPECT_EQ(0.824, integral.get_c1());
  EXPECT_EQ(31.072, integral.get_tau1());
  EXPECT_EQ(300u, integral.get_window());
  EXPECT_EQ(1u, integral.get_History().size());  // the history is never touched
}

TEST(DuhamelIntegralTest, TaskKindFollowsTheType) {
  for (int type = 0; type <= 22; ++type) {
    const CDuhamelIntegral integral = WithSet(type);
    EXPECT_EQ(type >= 2 && type <= 5, integral.IsStartifTask()) << "type " << type;
    EXPECT_EQ(type >= 6 && type <= 21, integral.IsPulseTask()) << "type " << type;
  }
}

TEST(DuhamelIntegralAddValueTest, NaNIsNotStoredAndTheWindowKeepsTheNewest) {
  CDuhamelIntegral integral = WithSet(3);  // window 300
  EXPECT_EQ(1u, integral.addValue(1, 10.0));
  EXPECT_EQ(1u, integral.addValue(2, kNaN));
  for (long s = 3; s <= 305; ++s) integral.addValue(s, static_cast<double>(s));
  ASSERT_EQ(300u, integral.get_History().size());
  EXPECT_EQ(305, integral.get_History().front().first);  // newest first
  EXPECT_EQ(6, integral.get_History().back().first);
  EXPECT_EQ(6.0, integral.get_History().back().second);
}

TEST(DuhamelIntegralAddValueTest, SecondGoingBackwardsShiftsTheHistoryByADay) {
  struct Case {
    const char* name;
    std::vector<long> before;  // seconds fed first, oldest first
    long second;
    std::vector<long> after;  // stored seconds, newest first
  } const cases[] = {
      {"midnight", {86393, 86394, 86395}, 10, {10, -5, -6, -7}},
      {"replayed day", {50000, 50001}, 40000, {40000, -36399, -36400}},
      {"same second", {700, 701}, 701, {701, 701, 700}},
      {"second shift", {86398, 86399, 5}, 3, {3, -86395, -86401, -86402}},
  };
  for (const Case& c : cases) {
    CDuhamelIntegral integral = WithSet(2);
    for (long s : c.before) integral.addValue(s, 1.0);
    EXPECT_EQ(c.after.size(), integral.addValue(c.second, 2.0)) << c.name;
    EXPECT_EQ(c.after, Seconds(integral)) << c.name;
  }
}

TEST(DuhamelIntegralComputeTest, EmptyAndFillingHistories) {
  CDuhamelIntegral leg = WithSet(2);
  EXPECT_EQ(0.0, leg.Compute2("task", 1));
  leg.addValue(100, 281.5);
  leg.addValue(101, 282.5);
  EXPECT_EQ(282.5, leg.Compute2("task", 1));  // the newest value while filling

  CDuhamelIntegral pulse = WithSet(7);
  for (long s = 1; s <= 599; ++s) pulse.addValue(s, s % 2 == 0 ? 100.0 : 150.0);
  EXPECT_EQ(0.0, pulse.Compute2("task", 1));

  CDuhamelIntegral fresh;  // type 0 behaves like a stratification set
  fresh.addValue(1, 42.0);
  EXPECT_EQ(42.0, fresh.Compute2("task", 1));
}

TEST(DuhamelIntegralComputeTest, ConstantFullHistoryGivesZero) {
  for (int type : {2, 3, 4, 5, 6, 12, 13, 21}) {
    CDuhamelIntegral integral = WithSet(type);
    for (long s = 0; s < 3000; ++s) integral.addValue(s, 280.0);
    EXPECT_EQ(0.0, integral.Compute2("task", 1)) << "set " << type;
  }
  CDuhamelIntegral integral = WithSet(3);
  for (long s = 0; s < 300; ++s) integral.addValue(s, 280.0);
  EXPECT_EQ((std::vector<long>{0, 298, 299}), ReferenceIntegrationSeconds(integral));
}

// Set 2, seconds 1 to 3000, 280.0 up to second 2990 and 290.0 from 2991: the only sloped
// segment runs from second 2990 to 2991, 10 and 9 seconds before the newest sample.
TEST(DuhamelIntegralComputeTest, StepOfTenDegreesOnAFullLegHistory) {
  CDuhamelIntegral integral = WithSet(2);
  FeedStep(integral, 1, 3000, 2991, 280.0, 290.0);

  EXPECT_EQ((std::vector<long>{1, 2991, 3000}), ReferenceStepSeconds(integral));
  EXPECT_EQ((std::vector<long>{1, 2990, 2991, 2992, 2999, 3000}),
            ReferenceIntegrationSeconds(integral));
  const double d = integral.Compute2("task", 1);
  EXPECT_NEAR(SegmentTerm(kSet2, -10.0, -9.0, 10.0), d, 1e-12);
  EXPECT_NEAR(8.2423, d, 5e-5);
  EXPECT_NEAR(281.76, 290.0 - d, 5e-3);
}

TEST(DuhamelIntegralComputeTest, SameStepOneSampleShortOfFullReturnsTheNewestValue) {
  CDuhamelIntegral integral = WithSet(2);
  FeedStep(integral, 1, 2999, 2991, 280.0, 290.0);
  EXPECT_EQ(290.0, integral.Compute2("task", 1));
}

// Set 3, seconds 1 to 300, 100.0 up to second 150 and then 2.0 higher or lower. The rise is a
// step (|2.0 + eps| rounds to 2.0); the fall is not (|-2.0 + eps| is just below 2.0), so the
// polygon then runs straight from the oldest sample to the second newest.
TEST(DuhamelIntegralComputeTest, RiseOfExactlyTwoIsAStepAndFallIsNot) {
  CDuhamelIntegral rise = WithSet(3);
  FeedStep(rise, 1, 300, 151, 100.0, 102.0);
  EXPECT_EQ((std::vector<long>{1, 151, 300}), ReferenceStepSeconds(rise));
  EXPECT_NEAR(SegmentTerm(kSet3, -150.0, -149.0, 2.0), rise.Compute2("task", 1), 1e-12);

  CDuhamelIntegral fall = WithSet(3);
  FeedStep(fall, 1, 300, 151, 100.0, 98.0);
  EXPECT_EQ((std::vector<long>{1, 300}), ReferenceStepSeconds(fall));
  EXPECT_EQ((std::vector<long>{1, 299, 300}), ReferenceIntegrationSeconds(fall));
  EXPECT_NEAR(SegmentTerm(kSet3, -299.0, -1.0, -2.0 / 298.0), fall.Compute2("task", 1), 1e-12);
}

// Two samples in one second: the first one stored for the second is the one the polygon uses.
TEST(DuhamelIntegralComputeTest, FirstSampleOfASharedSecondWins) {
  CDuhamelIntegral integral = WithSet(3);
  for (long s = 1; s <= 298; ++s) integral.addValue(s, s < 200 ? 100.0 : 110.0);
  integral.addValue(298, 130.0);  // shares second 298 with 110.0
  integral.addValue(299, 110.0);
  EXPECT_EQ(300u, integral.get_History().size());
  // Second 298 is a step point through 130.0, so 297, 298 (110.0, stored first) and 299 join
  // the points; the only sloped segment is the step of 10 from 199 to 200.
  EXPECT_EQ((std::vector<long>{1, 199, 200, 201, 297, 298, 299}),
            ReferenceIntegrationSeconds(integral));
  EXPECT_NEAR(SegmentTerm(kSet3, -100.0, -99.0, 10.0), integral.Compute2("task", 1), 1e-12);
}

TEST(DuhamelIntegralComputeTest, NaNIntegralIsReturnedAsZero) {
  // An infinite sample makes a rise of +inf followed by a fall of -inf: the sum is NaN.
  CDuhamelIntegral integral = WithSet(3);
  for (long s = 1; s <= 300; ++s) {
    integral.addValue(s, s == 150 ? std::numeric_limits<double>::infinity() : 100.0);
  }
  EXPECT_EQ(0.0, integral.Compute2("task", 1));
}

uint64_t Bits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

std::string SavedState(const CDuhamelIntegral& integral) {
  StateWriter out;
  integral.saveState(out);
  return out.bytes();
}

// A saved state made by hand: samples newest first, then the set's constants.
std::string HandMadeState(int type, const std::vector<std::pair<long, double>>& newest_first) {
  const CDuhamelIntegral set = WithSet(type);
  StateWriter out;
  out.count(newest_first.size());
  for (const auto& sample : newest_first) {
    out.i64(sample.first);
    out.f64(sample.second);
  }
  out.i32(set.get_Type());
  for (double constant : {set.get_c1(), set.get_c2(), set.get_tau1(), set.get_tau2(), set.get_c3(),
                          set.get_threshold()}) {
    out.f64(constant);
  }
  out.u32(set.get_window());
  return out.bytes();
}

CDuhamelIntegral Loaded(const std::string& bytes, CDuhamelIntegral into = CDuhamelIntegral()) {
  StateReader in(bytes);
  into.loadState(in);
  EXPECT_TRUE(in.ok() && in.atEnd());
  return into;
}

// The value of sample i of a signal: quiet, a step of exactly 2.0 now and then, or noisy.
double SignalValue(int signal, long i) {
  switch (signal) {
    case 0:
      return 280.0 + 0.001 * static_cast<double>((i * 37) % 500);
    case 1:
      return 280.0 + 2.0 * static_cast<double>((i / 50) % 2);
    default:
      return 280.0 + static_cast<double>((i * 7919) % 13) - 6.0;
  }
}

// Saved in the middle of a sequence and loaded into a fresh integrator or one with a history
// of its own, the integrator goes on like the original: the step points it keeps beside the
// samples are rebuilt from them. Every evaluation of both is the reference's, bit for bit.
TEST(DuhamelIntegralStateTest, LoadedIntegratorGoesOnLikeTheOriginal) {
  struct Case {
    const char* name;
    int type;
    int signal;
    long saved_at;  // samples fed before saving
    bool over_used;
  } const cases[] = {
      {"filling quiet leg", 2, 0, 1500, false},       {"full quiet leg", 2, 0, 3400, true},
      {"full stepped surge line", 4, 1, 1700, false}, {"full noisy feedwater", 3, 2, 450, true},
      {"full noisy pulsation", 13, 2, 3100, false},   {"just full spray", 5, 1, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDuhamelIntegral original = WithSet(c.type);
    long i = 0;
    for (; i < c.saved_at; ++i) original.addValue(40000 + i, SignalValue(c.signal, i));
    const std::string bytes = SavedState(original);
    CDuhamelIntegral used = WithSet(7);
    for (long s = 0; s < 650; ++s) used.addValue(s, 100.0 + static_cast<double>(s % 3));
    CDuhamelIntegral loaded = c.over_used ? Loaded(bytes, used) : Loaded(bytes);
    EXPECT_EQ(bytes, SavedState(loaded));
    for (long end = i + 700; i < end; ++i) {
      original.addValue(40000 + i, SignalValue(c.signal, i));
      loaded.addValue(40000 + i, SignalValue(c.signal, i));
      const double expected = ReferenceCompute2(original);
      ASSERT_EQ(Bits(expected), Bits(original.Compute2("task", 1))) << "sample " << i;
      ASSERT_EQ(Bits(expected), Bits(loaded.Compute2("task", 1))) << "sample " << i;
    }
    EXPECT_EQ(SavedState(original), SavedState(loaded));
  }
}

// A state the integrator would not make itself (a NaN sample, seconds going backwards by more
// than a day) still loads; once the odd samples have left the window, every evaluation is the
// reference's again.
TEST(DuhamelIntegralStateTest, OddLoadedHistoryIsEvaluatedUntilItSlidesOut) {
  struct Case {
    const char* name;
    long odd_at;  // index of the odd sample, 0 the newest
    bool nan;     // a NaN value, else a second one day and more ahead of its newer neighbours
  } const cases[] = {
      {"NaN in the middle", 150, true},
      {"NaN oldest", 299, true},
      {"NaN newest", 0, true},
      {"second far ahead in the middle", 120, false},
      {"second far ahead oldest", 299, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<long, double>> newest_first;
    for (long k = 0; k < 300; ++k) newest_first.emplace_back(1000 - k, SignalValue(2, k));
    if (c.nan) {
      newest_first[static_cast<std::size_t>(c.odd_at)].second = kNaN;
    } else {
      for (long k = c.odd_at; k < 300; ++k)
        newest_first[static_cast<std::size_t>(k)].first += 90000;
    }
    CDuhamelIntegral loaded = Loaded(HandMadeState(3, newest_first));
    ASSERT_EQ(300u, loaded.get_History().size());
    EXPECT_FALSE(loaded.get_History().keepsStepPoints());
    if (c.nan) {
      EXPECT_EQ(Bits(ReferenceCompute2(loaded)), Bits(loaded.Compute2("task", 1)));
    }
    for (long s = 1001; s < 1400; ++s) {
      loaded.addValue(s, SignalValue(2, s));
      const bool stored = s - 1000 < 300 - c.odd_at;
      EXPECT_EQ(!stored, loaded.get_History().keepsStepPoints()) << "second " << s;
      if (stored && !c.nan) continue;  // out of order: no reference to compare with
      ASSERT_EQ(Bits(ReferenceCompute2(loaded)), Bits(loaded.Compute2("task", 1)))
          << "second " << s;
    }
  }
}

// The clock standing still for longer than the window: the history becomes one second, whose
// oldest samples leave while it goes on, and then moves on, also through midnight. Each
// evaluation is the reference's.
TEST(DuhamelIntegralComputeTest, ClockStandingStillLongerThanTheWindow) {
  struct Case {
    const char* name;
    long first_second;
    int signal;
  } const cases[] = {
      {"quiet", 1000, 0},
      {"stepped", 1000, 1},
      {"noisy", 1000, 2},
      {"noisy through midnight", 86400 - 500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDuhamelIntegral integral = WithSet(5);  // window 300
    long second = c.first_second;
    for (long i = 0; i < 1400; ++i) {
      // 200 samples one per second, 450 in one second, then one per second again.
      if (i < 200 || i >= 650) second = (second + 1) % 86400;
      integral.addValue(second, SignalValue(c.signal, i));
      ASSERT_EQ(Bits(ReferenceCompute2(integral)), Bits(integral.Compute2("task", 1)))
          << "sample " << i;
      ASSERT_TRUE(integral.get_History().keepsStepPoints()) << "sample " << i;
    }
  }
}

// Every value of a decay table is the exponential computed by the evaluation's expression, bit
// for bit; integrators of one pair of time constants share their table.
TEST(DuhamelDecayTableTest, HoldsTheComputedExponentialsAndIsShared) {
  for (int type = 1; type <= 21; ++type) {
    const CDuhamelIntegral set = WithSet(type);
    const long ages = 2L * static_cast<long>(set.get_window());
    const DuhamelDecayTable* table = findDuhamelDecayTable(set.get_tau1(), set.get_tau2(), ages);
    ASSERT_NE(nullptr, table);
    ASSERT_GE(table->ages(), ages);
    for (long s = 0; s < table->ages(); ++s) {
      const double x = static_cast<double>(-s);
      ASSERT_EQ(Bits(std::exp(x / set.get_tau1())), Bits(table->decays(s)[0]))
          << "set " << type << ", age " << s;
      ASSERT_EQ(Bits(std::exp(x / set.get_tau2())), Bits(table->decays(s)[1]))
          << "set " << type << ", age " << s;
    }
    EXPECT_EQ(table, findDuhamelDecayTable(set.get_tau1(), set.get_tau2(), ages / 2));
  }
  EXPECT_NE(findDuhamelDecayTable(29.87, 2.148, 100), findDuhamelDecayTable(29.87, 2.1480001, 100));
}

}  // namespace

}  // namespace tolmo
