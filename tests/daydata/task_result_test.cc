/*
 * Tests for the mean of one quantity's readings, the NaN check over a list, and the calculation
 * state kept by each task result set. The mean cases feed readings through add and read get_Value,
 * treating NaN as a missing reading that is left out of the mean but remembered by isHaveNaNValue
 * until clear. The state cases write m_typeTaskCalc directly, apply one outcome through
 * set_TypeTaskCalc and read the field back, so their tables spell out every transition the result
 * sets are expected to make. The last test pins the text for each state, including values outside
 * 0 to 3.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/daydata/NagrMCPResidual.h"
#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/TaskResult.h"
#include "engine/daydata/TemperatureTaskResult.h"
#include "engine/daydata/mean_value.h"

namespace tolmo {

namespace {

// NaN marks a missing reading in every table below; NaN never compares equal to itself, so
// expected NaNs are checked with std::isnan rather than EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------
// Mean of one quantity's readings

TEST(MeanValueTest, MeanIgnoresNaNReadings) {
  struct Case {
    const char* name;
    std::vector<double> readings;
    double mean;  // NaN: no valid reading
  } const cases[] = {
      {"empty", {}, kNaN},
      {"only NaN", {kNaN, kNaN}, kNaN},
      {"NaN in the middle", {1.0, kNaN, 3.0}, 2.0},
      {"NaN first", {kNaN, 5.0}, 5.0},
      {"single", {-7.25}, -7.25},
      {"no NaN", {1.0, 2.0, 3.0, 6.0}, 3.0},
  };
  for (const Case& c : cases) {
    CMeanValue mean;
    for (double x : c.readings) mean.add(x);
    // The NaN branch covers both an empty mean and one fed only NaN; otherwise, for example, {1,
    // NaN, 3} averages just 1 and 3 to give 2.
    if (std::isnan(c.mean)) {
      EXPECT_TRUE(std::isnan(mean.get_Value())) << c.name;
    } else {
      EXPECT_DOUBLE_EQ(c.mean, mean.get_Value()) << c.name;
    }
  }
}

TEST(MeanValueTest, PairOfReadingsAddsExactlyOneValue) {
  struct Case {
    double a;
    double b;
    double stored;  // NaN: both readings missing
  } const cases[] = {
      {2.0, 4.0, 3.0},
      {kNaN, 4.0, 4.0},
      {2.0, kNaN, 2.0},
      {kNaN, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    CMeanValue mean;
    // The pair is expected to store one value: {2, 4} stores 3, then adding 10 gives (3 + 10) / 2
    // = 6.5, while one NaN in the pair stores the other reading.
    mean.add(c.a, c.b);
    // One more value of 10.0 shows that the pair stored one value, not two or none.
    mean.add(10.0);
    // With both readings missing only the 10.0 counts, so the mean is exactly 10 and the NaN flag
    // is still set.
    if (std::isnan(c.stored)) {
      EXPECT_EQ(10.0, mean.get_Value()) << c.a << ", " << c.b;
      EXPECT_TRUE(mean.isHaveNaNValue()) << c.a << ", " << c.b;
    } else {
      EXPECT_EQ((c.stored + 10.0) / 2.0, mean.get_Value()) << c.a << ", " << c.b;
      EXPECT_FALSE(mean.isHaveNaNValue()) << c.a << ", " << c.b;
    }
  }
}

TEST(MeanValueTest, NaNStaysKnownUntilClear) {
  CMeanValue mean;
  EXPECT_FALSE(mean.isHaveNaNValue());
  mean.add(1.0);
  mean.add(kNaN);
  EXPECT_TRUE(mean.isHaveNaNValue());
  EXPECT_EQ(1.0, mean.get_Value());

  // The copy is taken while the flag is set, so the checks after clear show that copy construction
  // and assignment carry both the flag and the stored values.
  CMeanValue copy(mean);
  mean.clear();
  EXPECT_FALSE(mean.isHaveNaNValue());
  EXPECT_TRUE(std::isnan(mean.get_Value()));
  // The copy kept its own values.
  EXPECT_TRUE(copy.isHaveNaNValue());
  EXPECT_EQ(1.0, copy.get_Value());

  mean = copy;
  EXPECT_TRUE(mean.isHaveNaNValue());
  EXPECT_EQ(1.0, mean.get_Value());
}

TEST(HaveNaNValueTest, TellsWhetherAnyElementIsNaN) {
  EXPECT_FALSE(haveNaNValue({}));
  EXPECT_FALSE(haveNaNValue({0.0, -1.0, 1e300}));
  EXPECT_TRUE(haveNaNValue({kNaN}));
  EXPECT_TRUE(haveNaNValue({1.0, 2.0, kNaN}));
  // Infinity is not NaN, so it is expected not to count, and an empty list gives false.
  EXPECT_FALSE(haveNaNValue({std::numeric_limits<double>::infinity()}));
}

// ---------------------------------------------------------------------------------------------
// Calculation state and its texts

TEST(TaskResultTest, EachResultSetStartsWithoutDataAndCarriesItsKind) {
  CPulseTaskResult pulse;
  CStratifTaskResult stratif;
  CNagrMCPTaskResult mcp;
  CTemperatureTaskResult temperature;
  const struct {
    // Each result is read through the CTaskResult base pointer, so get_TaskType must report the
    // kind of the derived class.
    const CTaskResult* result;
    TolmoTaskType kind;
  } cases[] = {
      {&pulse, TaskTypePulse},
      {&stratif, TaskTypeStratification},
      {&mcp, TaskTypeNagrMCP},
      {&temperature, TaskTypeTemperature},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, c.result->get_TaskType());
    // A fresh set of any kind starts at CalcNoData and holds no entries.
    EXPECT_EQ(CalcNoData, c.result->m_typeTaskCalc) << c.kind;
    EXPECT_EQ(0u, c.result->size()) << c.kind;
  }
}

TEST(TaskResultTest, StateTransitions) {
  struct Case {
    int before;
    int outcome;
    int after;
  } const cases[] = {
      // First attempt of the day.
      {0, 1, 1},
      {0, 2, 2},
      // The same outcome again changes nothing.
      {1, 1, 1},
      {2, 2, 2},
      // Mixed outcomes give the partial state, never a direct swap.
      {1, 2, 3},
      {2, 1, 3},
      // Partial stays until the owner resets it.
      {3, 1, 3},
      {3, 2, 3},
      // Outcomes other than done and failed are ignored whatever the state.
      {0, 0, 0},
      {1, 0, 1},
      {2, 0, 2},
      {3, 0, 3},
      {0, 3, 0},
      {1, 3, 1},
      {2, 3, 2},
      {3, 3, 3},
      {0, 4, 0},
      {1, -1, 1},
  };
  for (const Case& c : cases) {
    CStratifTaskResult result;
    // The starting state is written straight into the field and both ints are cast, so
    // out-of-range outcomes such as 4 and -1 can be tried.
    result.m_typeTaskCalc = static_cast<TTypeTaskCalc>(c.before);
    result.set_TypeTaskCalc(static_cast<TTypeTaskCalc>(c.outcome));
    EXPECT_EQ(c.after, static_cast<int>(result.m_typeTaskCalc))
        << "state " << c.before << ", outcome " << c.outcome;
  }
}

TEST(TaskResultTest, DaySequenceOfOutcomes) {
  CPulseTaskResult result;
  result.set_TypeTaskCalc(CalcDone);
  result.set_TypeTaskCalc(CalcDone);
  EXPECT_EQ(CalcDone, result.m_typeTaskCalc);
  result.set_TypeTaskCalc(CalcFailed);
  EXPECT_EQ(CalcPartial, result.m_typeTaskCalc);
  result.set_TypeTaskCalc(CalcDone);
  EXPECT_EQ(CalcPartial, result.m_typeTaskCalc);
  // The owner's reset starts a new day.
  result.m_typeTaskCalc = CalcNoData;
  result.set_TypeTaskCalc(CalcFailed);
  EXPECT_EQ(CalcFailed, result.m_typeTaskCalc);
}

TEST(TaskResultTest, StateTexts) {
  const std::string done = "задача расчитана";
  struct Case {
    int state;
    std::string text;
  } const cases[] = {
      {0, "нет данных о расчете задачи"},
      {1, done},
      {2, "задача не расчитана"},
      {3, "задача расчитана частично"},
      // Every value outside 0 to 3 reads as done.
      {4, done},
      {5, done},
      {-1, done},
      {1000, done},
  };
  for (const Case& c : cases) {
    CTemperatureTaskResult result;
    // A new result per case, with the raw state forced in, so values like 1000 reach
    // get_FormatTypeCalc unchanged.
    result.m_typeTaskCalc = static_cast<TTypeTaskCalc>(c.state);
    EXPECT_EQ(c.text, result.get_FormatTypeCalc()) << "state " << c.state;
  }
}

}  // namespace

}  // namespace tolmo
