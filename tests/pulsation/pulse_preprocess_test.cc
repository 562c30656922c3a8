/*
 * Tests the pulsation preprocessing stage. referenceTemperature gives Ts from loop pressure, or
 * falls back to a remembered mean loop temperature. preprocessPulseInput turns one input record
 * into per-loop data and tagged Duhamel values, and nozzleValue and lineValue form the stage-two
 * values. The tests build a Duhamel set per run from the BaseFunc20 choice. One
 * MeanLoopTemperature is shared by all loops and carries the fallback mean from one call to the
 * next. Most cases rely on windows that are still filling, so a value reduces to its direct term.
 */
#include "engine/pulsation/pulse_preprocess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The loop points at `remembered`, the store its fallback reads and its mean computation writes;
// each test owns the store it passes.
CEffPreprocessedSG Loop(MeanLoopTemperature* remembered, double pressure, double hot, double cold) {
  CEffPreprocessedSG loop(remembered);
  loop.pressure = pressure;
  loop.meanHotLeg = hot;
  loop.meanColdLeg = cold;
  return loop;
}

// The pressure whose reference temperature 178.96 * p^0.2417 is `ts`.
double PressureFor(double ts) { return std::pow(ts / 178.96, 1.0 / 0.2417); }

TEST(ReferenceTemperatureTest, FromThePressureOrTheMeanLoopTemperature) {
  // In double arithmetic the formula gives exactly 100.0 at this pressure, as the assert proves,
  // so the case checks that 100 itself does not fall back.
  const double exactly_100 = 0.09000309900893365;
  ASSERT_EQ(100.0, 178.96 * std::pow(exactly_100, 0.2417)) << "precondition";
  // A pressure whose Ts is 99.9, just under the 100 limit, so the fallback must be taken.
  const double below_100 = PressureFor(99.9);
  ASSERT_LT(178.96 * std::pow(below_100, 0.2417), 100.0) << "precondition";

  const struct {
    const char* name;
    double pressure;
    double expected;
  } cases[] = {
      {"nominal pressure", 15.7, 348.18},  // 178.96 * 1.94557
      {"exactly 100.0 stays", exactly_100, 100.0},
      {"99.9 falls back to the mean of 280 and 300", below_100, 290.0},
      {"zero falls back", 0.0, 290.0},
      {"NaN pressure", kNaN, kNaN},
      {"negative pressure", -1.0, kNaN},
  };
  // NaN or negative pressure gives NaN and leaves the store NaN. Ts under 100, or zero pressure,
  // falls back to (280 + 300) / 2 = 290.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MeanLoopTemperature remembered;
    const double ts = referenceTemperature(Loop(&remembered, c.pressure, 280.0, 300.0));
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(ts)) << ts;
      EXPECT_TRUE(std::isnan(remembered.value)) << "no fallback, nothing remembered";
    } else {
      EXPECT_NEAR(c.expected, ts, 0.01);
    }
  }
}

// Trace: with both legs NaN and an empty store the result is NaN. Legs 280 and 300 give 290, which
// is stored. A NaN leg then falls back to the stored 290, also through get_MeanTemperature. Legs
// 100 and 200 replace the store with 150, which the last fallback returns.
TEST(ReferenceTemperatureTest, FallbackTakesTheMeanLastComputedForAnyLoop) {
  MeanLoopTemperature remembered;
  const double low = PressureFor(50.0);
  EXPECT_TRUE(std::isnan(referenceTemperature(Loop(&remembered, low, kNaN, kNaN))))
      << "nothing computed yet";
  EXPECT_EQ(290.0, referenceTemperature(Loop(&remembered, low, 280.0, 300.0)));
  EXPECT_EQ(290.0, referenceTemperature(Loop(&remembered, low, kNaN, 300.0)));
  EXPECT_EQ(290.0, Loop(&remembered, 15.7, 280.0, kNaN).get_MeanTemperature());
  EXPECT_EQ(150.0, Loop(&remembered, 15.7, 100.0, 200.0).get_MeanTemperature());
  EXPECT_EQ(150.0, referenceTemperature(Loop(&remembered, low, kNaN, kNaN)));

  // A new store starts NaN, whatever other stores hold.
  MeanLoopTemperature another_run;
  EXPECT_TRUE(std::isnan(Loop(&another_run, low, kNaN, kNaN).get_MeanTemperature()))
      << "each run remembers its own";
}

// A fresh Duhamel set and catalogue per test: every pulsation window is still filling, so a
// Duhamel value is the direct term c3 * t alone. The options are the engine's defaults
// (VerifyMode 0, BaseFunc20 1) unless a test changes them.
class PreprocessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initTaskList(tasks_);
    for (double& value : input_.values) value = kNaN;
  }

  // A fresh Duhamel set on each call keeps every window empty, and each call must return 18.
  CPulsePreprocessed Run(long second = 100) {
    CDuhamelIntegralPulse duhamel(options_.base_func20);
    CPulsePreprocessed result;
    EXPECT_EQ(
        18, preprocessPulseInput(input_, second, tasks_, duhamel, &remembered_, options_, result));
    return result;
  }
  // Returns the first match in pulseData. A missing tag records a failure and returns 0.0, so the
  // test goes on.
  static double ValueOf(const CPulsePreprocessed& result, const std::string& tag) {
    for (const auto& [data, key] : result.pulseData) {
      if (key == tag) return data.value;
    }
    ADD_FAILURE() << "no value for " << tag;
    return 0.0;
  }

  // verify off, base_func20 on, matching the engine defaults named above.
  PulseOptions options_{false, true};
  PulseTasks tasks_;
  CTolmoInput input_{};
  MeanLoopTemperature remembered_;
};

TEST_F(PreprocessTest, FormsTheValuesInLoopOrderThenTheSingleTasks) {
  // Each channel reads its own number, so chartValue1 shows which channel fed a value.
  for (int channel = 0; channel < kInputChannels; ++channel) input_.values[channel] = channel;
  const CPulsePreprocessed result = Run();

  const std::vector<std::string> tags = {
      "10KBA10EU905_XQ01", "10JND10EU001_XQ01", "10KBA20EU905_XQ01", "10JND20EU001_XQ01",
      "10KBA30EU905_XQ01", "10JND30EU001_XQ01", "10KBA40EU905_XQ01", "10JND40EU001_XQ01",
      "10JEF10EU926_XQ01", "10JEF10EU927_XQ01", "10JEF10EU910_XQ01", "10JEF10EU911_XQ01",
      "10JEF10EU915_XQ01", "10JEF10EU916_XQ01"};
  const std::vector<double> channels = {64, 74, 65, 75, 66, 76, 67, 77, 60, 61, 69, 68, 62, 63};
  ASSERT_EQ(tags.size(), result.pulseData.size());
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const auto& [data, tag] = result.pulseData[i];
    SCOPED_TRACE(tags[i]);
    EXPECT_EQ(tags[i], tag);
    EXPECT_EQ(tags[i], data.name);
    EXPECT_EQ(channels[i], data.chartValue1);
    // While windows fill, the chart's second value equals the Duhamel value.
    EXPECT_EQ(data.value, data.chartValue2);
  }

  // Loop k's hot leg spans six consecutive channels, so its mean is the middle of the span: for
  // loop 2 (k = 1), channels 6 to 11 give 8.5.
  ASSERT_EQ(4u, result.loops.size());
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const CEffPreprocessedSG& loop = result.loops[k];
    const std::string n = std::to_string(k + 1);
    EXPECT_EQ(6 * k + 2.5, loop.meanHotLeg);        // channels 6k to 6k + 5
    EXPECT_EQ(24 + 6 * k + 2.5, loop.meanColdLeg);  // channels 24 + 6k to 24 + 6k + 5
    EXPECT_EQ(48 + k, loop.pressure);
    ASSERT_EQ(2u, loop.nozzleValues.size());
    EXPECT_EQ(56 + k, loop.nozzleValues[0].first);
    EXPECT_EQ("10LAB" + n + "0EU903_XQ01", loop.nozzleValues[0].second);
    EXPECT_EQ(52 + k, loop.nozzleValues[1].first);
    EXPECT_EQ("10LAB" + n + "0EU902_XQ01", loop.nozzleValues[1].second);
    ASSERT_EQ(1u, loop.lineValues.size());
    EXPECT_EQ(70 + k, loop.lineValues[0].first);
    EXPECT_EQ("10JNB" + n + "0EU003_XQ01", loop.lineValues[0].second);
    EXPECT_TRUE(loop.reserved.empty());
  }
}

// T4 is loop 4's hot-leg mean, 300. The corrected type-11 value is -2.55 * (310 - 300) = -25.5,
// and type 14 stays 0 because c3 is 0.
TEST_F(PreprocessTest, DirectTermsAndLoopFourCorrections) {
  for (int i = 0; i < kLegChannels; ++i) input_.values[hotLegChannel(4, i)] = 300.0;
  input_.values[kConnectingUnderPressurizerChannel] = 100.0;  // type 6, c3 -1.05
  input_.values[kConnectingAtLoopChannel] = 310.0;            // type 11, c3 -2.55, corrected by T4
  input_.values[kSprayTopChannel] = 250.0;                    // type 9, c3 0
  input_.values[kSurgeLineTopChannel] = 280.0;                // type 14, c3 0, corrected by T4
  const CPulsePreprocessed result = Run();

  EXPECT_DOUBLE_EQ(-105.0, ValueOf(result, kConnectingUnderPressurizerTag));
  EXPECT_NEAR(-25.5, ValueOf(result, kConnectingAtLoopTag), 1e-9);  // -2.55 * (310 - 300)
  EXPECT_EQ(0.0, ValueOf(result, kSprayTopTag));
  EXPECT_EQ(0.0, ValueOf(result, kConnectingTopTag));
  EXPECT_TRUE(std::isnan(ValueOf(result, kSprayBottomTag))) << "NaN channel";
  EXPECT_TRUE(std::isnan(ValueOf(result, kConnectingBottomTag))) << "NaN channel";
}

// Loop 4's hot leg is left NaN, so T4 is NaN. Only values corrected by T4 turn NaN; the plain ones
// stay finite.
TEST_F(PreprocessTest, NaNLoopFourMeanMakesTheCorrectedValuesNaN) {
  for (int channel :
       {kConnectingUnderPressurizerChannel, kConnectingAtLoopChannel, kSprayTopChannel,
        kSprayBottomChannel, kSurgeLineBottomChannel, kSurgeLineTopChannel}) {
    input_.values[channel] = 300.0;
  }
  const CPulsePreprocessed result = Run();
  for (const char* corrected : {kConnectingAtLoopTag, kConnectingTopTag, kConnectingBottomTag}) {
    EXPECT_TRUE(std::isnan(ValueOf(result, corrected))) << corrected;
  }
  for (const char* plain : {kConnectingUnderPressurizerTag, kSprayTopTag, kSprayBottomTag}) {
    EXPECT_FALSE(std::isnan(ValueOf(result, plain))) << plain;
  }
}

// Loop 4's hot leg reads channels 18 to 23; verification mode leaves its third and sixth
// thermocouples (channels 20 and 23) out of its mean and so out of T4.
TEST_F(PreprocessTest, VerifyModeLeavesChannelsTwentyAndTwentyThreeOut) {
  // The expected means rest on this channel numbering.
  ASSERT_EQ(20, hotLegChannel(4, 2));
  ASSERT_EQ(23, hotLegChannel(4, 5));
  const struct {
    bool verify_mode;
    double mean;
  } cases[] = {{true, 300.0}, {false, 3200.0 / 6.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verify_mode);
    options_.verify = c.verify_mode;
    // Both hot legs read 1000 on their third and sixth thermocouples and 300 on the others;
    // loop 1 keeps all six channels in any mode.
    for (int loop : {1, 4}) {
      for (int i = 0; i < kLegChannels; ++i) input_.values[hotLegChannel(loop, i)] = 300.0;
      input_.values[hotLegChannel(loop, 2)] = 1000.0;
      input_.values[hotLegChannel(loop, 5)] = 1000.0;
    }
    input_.values[kConnectingAtLoopChannel] = 310.0;
    const CPulsePreprocessed result = Run();
    EXPECT_NEAR(c.mean, result.loops[3].meanHotLeg, 1e-9);
    // Loop 1 keeps all six channels in either mode.
    EXPECT_NEAR(3200.0 / 6.0, result.loops[0].meanHotLeg, 1e-9);
    EXPECT_NEAR(-2.55 * (310.0 - c.mean), ValueOf(result, kConnectingAtLoopTag), 1e-9);
  }
}

// After 600 samples the make-up integrator is full. With 0.0 at seconds 1 to 599 and 10.0 at
// 600 its polygon is (1, 0), (599, 0), (600, 10), so its value is
// 10 * (tau1 * c1 * (1 - e^(-1 / tau1)) + c2 * tau2 * (1 - e^(-1 / tau2))): about -35.32 with
// set 7 (BaseFunc20 0) and -38.02 with set 8 (BaseFunc20 1).
double StepResponse(double c1, double c2, double tau1, double tau2) {
  // The closed form of the make-up integrator once it holds 600 samples, with one step of 10 in
  // the last second.
  return 10.0 *
         (tau1 * c1 * (1.0 - std::exp(-1.0 / tau1)) + c2 * tau2 * (1.0 - std::exp(-1.0 / tau2)));
}

TEST_F(PreprocessTest, BaseFunc20ChoosesTheMakeUpConstants) {
  const struct {
    bool base_func;
    double expected;
  } cases[] = {{false, StepResponse(-3.81, 3.81, 169.7, 0.07)},
               {true, StepResponse(-4.1, 4.1, 187.07, 0.07)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base_func);
    options_.base_func20 = c.base_func;
    // A single Duhamel set lives across all 600 calls so the window fills. Result is reset on each
    // call, so ValueOf reads only the last call.
    CDuhamelIntegralPulse duhamel(c.base_func);
    CPulsePreprocessed result;
    for (long second = 1; second <= 600; ++second) {
      input_.values[makeUpChannel(1)] = second < 600 ? 0.0 : 10.0;
      result = CPulsePreprocessed();
      preprocessPulseInput(input_, second, tasks_, duhamel, &remembered_, options_, result);
    }
    EXPECT_NEAR(c.expected, ValueOf(result, makeUpTag(1)), 1e-9);
  }
  // Ties the closed form to the rounded figures quoted elsewhere.
  EXPECT_NEAR(-35.32, cases[0].expected, 0.01);
  EXPECT_NEAR(-38.02, cases[1].expected, 0.01);
}

// Nozzle: -2.05 * (200 + 350) = -1127.5. Line: (350 - 150) * 1.34 = 268. Each call stores one
// history sample in its integral.
TEST(StageTwoValueTest, NozzleAndLineWhileTheirWindowsFill) {
  CDuhamelIntegralPulse duhamel(false);
  // Nozzle: -2.05 * t from the direct term plus Ts * -2.05.
  EXPECT_NEAR(-2.05 * (200.0 + 350.0), nozzleValue(duhamel, "n", 7, 10, 200.0, 350.0), 1e-9);
  EXPECT_EQ(1u, duhamel.get_Integral(DuhamelType12, 7)->get_History().size());
  // Line: no direct term; (Ts - t) * 1.34.
  EXPECT_NEAR(1.34 * 200.0, lineValue(duhamel, "l", 2, 10, 150.0, 350.0, false), 1e-9);
  EXPECT_EQ(1u, duhamel.get_Integral(DuhamelType20, 2)->get_History().size());
}

}  // namespace

}  // namespace tolmo
