// The engine's one-pass evaluation against the literal set-based one, bit for bit, on randomized
// histories of every kind the plant produces, for every constant set, filling and full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/stratification/DuhamelIntegral.h"
#include "tests/stratification/duhamel_reference.h"

namespace tolmo {

namespace {

enum class Signal { kQuiet, kNoisy, kSteps, kRamps, kSpikes };

const char* Name(Signal signal) {
  switch (signal) {
    case Signal::kQuiet:
      return "quiet";
    case Signal::kNoisy:
      return "noisy";
    case Signal::kSteps:
      return "steps";
    case Signal::kRamps:
      return "ramps";
    case Signal::kSpikes:
      return "spikes";
  }
  return "?";
}

uint64_t Bits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// Produces (second, value) samples: one per second, or with shared seconds and small gaps;
// optionally crossing midnight and restarting the day; optionally with NaN stretches.
class SampleSource {
 public:
  SampleSource(uint64_t seed, Signal signal, unsigned int window) : m_rng(seed), m_signal(signal) {
    m_shared = Chance(0.5);
    m_nanGaps = Chance(0.5);
    m_dayJumps = Chance(0.3);
    m_second = Chance(0.5) ? 86400 - Uniform(1, window) : Uniform(0, 80000);
  }

  std::string Describe() const {
    return std::string(Name(m_signal)) + (m_shared ? " shared" : "") + (m_nanGaps ? " nan" : "") +
           (m_dayJumps ? " jumps" : "");
  }

  long NextSecond() {
    if (m_dayJumps && Chance(0.002)) {
      m_second = std::max(0L, m_second - Uniform(1, 2000));  // the day restarts
    } else if (m_shared) {
      static const long kSteps[] = {0, 0, 0, 1, 1, 2, 3};
      m_second += kSteps[Uniform(0, 6)];
    } else {
      m_second += 1;
    }
    m_second %= 86400;
    return m_second;
  }

  double NextValue() {
    ++m_count;
    if (m_nanLeft > 0 || (m_nanGaps && Chance(0.004) && (m_nanLeft = Uniform(1, 40)) > 0)) {
      --m_nanLeft;
      return std::numeric_limits<double>::quiet_NaN();
    }
    switch (m_signal) {
      case Signal::kQuiet:
        return 280.0 + Real(-0.9, 0.9);
      case Signal::kNoisy:
        return 280.0 + Real(-6.0, 6.0);
      case Signal::kSteps:
        return StepValue();
      case Signal::kRamps:
        return RampValue();
      case Signal::kSpikes:
        return SpikeValue();
    }
    return 0.0;
  }

 private:
  // Exact levels on a grid of 1.0, so differences of exactly +-2.0 from a step point occur.
  double StepValue() {
    static const double kJumps[] = {2.0, -2.0, 1.0, -1.0, 4.0, -3.0, 10.0, -10.0, 2.0, -2.0};
    if (Chance(0.02)) m_level += kJumps[Uniform(0, 9)];
    return m_level;
  }

  double RampValue() {
    if (m_count % 700 == 1) {
      m_rampStart = m_count;
      m_level += m_slope * 700.0;
      m_slope = Real(-0.12, 0.12);
    }
    return m_level + m_slope * static_cast<double>(m_count - m_rampStart);
  }

  double SpikeValue() {
    if (Chance(0.003)) return Chance(0.5) ? std::numeric_limits<double>::infinity() : -1e308;
    return 280.0 + Real(-1.0, 1.0);
  }

  bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
  long Uniform(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(m_rng); }
  double Real(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(m_rng);
  }

  std::mt19937_64 m_rng;
  Signal m_signal;
  bool m_shared = false;
  bool m_nanGaps = false;
  bool m_dayJumps = false;
  long m_second = 0;
  long m_nanLeft = 0;
  long m_count = 0;
  long m_rampStart = 0;
  double m_level = 280.0;
  double m_slope = 0.01;
};

void ExpectSameBits(const CDuhamelIntegral& integral, const std::string& what) {
  const double expected = ReferenceCompute2(integral);
  const double actual = integral.Compute2("task", 1);
  ASSERT_EQ(Bits(expected), Bits(actual))
      << what << ", " << integral.get_History().size() << " samples: expected " << expected
      << ", got " << actual;
}

// Feeds about two windows of samples, comparing around the moment the history becomes full
// and at regular points after.
void CompareOverOneFeed(int type, Signal signal, uint64_t seed) {
  CDuhamelIntegral integral;
  integral.InitConstant(static_cast<TypeDuhamelIntegral>(type));
  const unsigned int window = integral.get_window();
  SampleSource source(seed, signal, window);
  const std::string what =
      "set " + std::to_string(type) + ", seed " + std::to_string(seed) + ", " + source.Describe();
  const long feed = 2 * static_cast<long>(window) + 37;
  long full_since = 0;  // samples fed since the history became full
  for (long i = 0; i < feed; ++i) {
    const long second = source.NextSecond();
    const std::size_t n = integral.addValue(second, source.NextValue());
    if (n >= window) ++full_since;
    const bool near_full = n + 2 >= window && full_since <= 3;
    if (near_full || i % (window / 6) == 0 || i + 1 == feed) {
      ExpectSameBits(integral, what);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(DuhamelEquivalenceTest, EveryConstantSetAndSignalKind) {
  const Signal signals[] = {Signal::kQuiet, Signal::kNoisy, Signal::kSteps, Signal::kRamps,
                            Signal::kSpikes};
  uint64_t seed = 1;
  for (int type = 0; type <= 22; ++type) {
    for (Signal signal : signals) {
      for (int repeat = 0; repeat < 4; ++repeat) {
        CompareOverOneFeed(type, signal, seed++);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// A leg history of 3000 samples evaluated with the feedwater set (window 300) before the next
// sample trims it: the whole stored history counts.
TEST(DuhamelEquivalenceTest, HistoryLongerThanTheWindow) {
  const Signal signals[] = {Signal::kQuiet, Signal::kNoisy, Signal::kSteps, Signal::kRamps};
  uint64_t seed = 1000;
  for (Signal signal : signals) {
    CDuhamelIntegral integral;
    integral.InitConstant(DuhamelType2);
    SampleSource source(seed++, signal, 3000);
    for (int i = 0; i < 3200; ++i) integral.addValue(source.NextSecond(), source.NextValue());
    integral.InitConstant(DuhamelType3);
    ExpectSameBits(integral, std::string("set 2 then 3, ") + source.Describe());
  }
}

}  // namespace

}  // namespace tolmo
