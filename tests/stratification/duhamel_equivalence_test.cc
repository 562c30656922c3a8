// The engine's one-pass evaluation against the literal set-based one, bit for bit, on randomized
// histories of every kind the plant produces, for every constant set, filling and full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/state_codec.h"
#include "engine/stratification/DuhamelIntegral.h"
#include "tests/stratification/duhamel_reference.h"

namespace tolmo {

namespace {

enum class Signal { kQuiet, kNoisy, kSteps, kRamps, kSpikes, kSwing };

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
    case Signal::kSwing:
      return "swing";
  }
  return "?";
}

uint64_t Bits(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

// How the seconds of a sample source advance besides one per second.
struct Timing {
  bool shared = false;         // several samples per second and small gaps
  bool nan_gaps = false;       // stretches of NaN values, which are not stored
  bool day_jumps = false;      // now and then a second smaller than the last one, not midnight
  bool near_midnight = false;  // starts shortly before midnight, so the day turns while filling
  bool stalls = false;         // now and then the clock stands still for up to a window
  bool leaps = false;          // now and then a forward jump of up to 5000 seconds
};

// Produces (second, value) samples: one per second, or with shared seconds and small gaps;
// optionally crossing midnight and restarting the day; optionally with NaN stretches.
class SampleSource {
 public:
  // Timing drawn at random.
  SampleSource(uint64_t seed, Signal signal, unsigned int window) : rng_(seed), signal_(signal) {
    timing_.shared = Chance(0.5);
    timing_.nan_gaps = Chance(0.5);
    timing_.day_jumps = Chance(0.3);
    second_ = Chance(0.5) ? 86400 - Uniform(1, window) : Uniform(0, 80000);
  }
  SampleSource(uint64_t seed, Signal signal, unsigned int window, const Timing& timing)
      : rng_(seed), signal_(signal), timing_(timing) {
    second_ = timing.near_midnight ? 86400 - Uniform(1, window) : Uniform(0, 80000);
  }

  std::string Describe() const {
    return std::string(Name(signal_)) + (timing_.shared ? " shared" : "") +
           (timing_.nan_gaps ? " nan" : "") + (timing_.day_jumps ? " jumps" : "") +
           (timing_.near_midnight ? " midnight" : "") + (timing_.stalls ? " stalls" : "") +
           (timing_.leaps ? " leaps" : "");
  }

  long NextSecond() {
    if (stall_left_ > 0) {
      --stall_left_;
      return second_;
    }
    if (timing_.day_jumps && Chance(0.002)) {
      second_ = std::max(0L, second_ - Uniform(1, 2000));  // the day restarts
    } else if (timing_.stalls && Chance(0.001)) {
      stall_left_ = Uniform(1, 400);
    } else if (timing_.leaps && Chance(0.002)) {
      second_ += Uniform(1, 5000);
    } else if (timing_.shared) {
      static const long kSteps[] = {0, 0, 0, 1, 1, 2, 3};
      second_ += kSteps[Uniform(0, 6)];
    } else {
      second_ += 1;
    }
    second_ %= 86400;
    return second_;
  }

  double NextValue() {
    ++count_;
    if (nan_left_ > 0 || (timing_.nan_gaps && Chance(0.004) && (nan_left_ = Uniform(1, 40)) > 0)) {
      --nan_left_;
      return std::numeric_limits<double>::quiet_NaN();
    }
    switch (signal_) {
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
      case Signal::kSwing:
        return SwingValue();
    }
    return 0.0;
  }

 private:
  // Exact levels on a grid of 1.0, so differences of exactly +-2.0 from a step point occur.
  double StepValue() {
    static const double kJumps[] = {2.0, -2.0, 1.0, -1.0, 4.0, -3.0, 10.0, -10.0, 2.0, -2.0};
    if (Chance(0.02)) level_ += kJumps[Uniform(0, 9)];
    return level_;
  }

  double RampValue() {
    if (count_ % 700 == 1) {
      ramp_start_ = count_;
      level_ += slope_ * 700.0;
      slope_ = Real(-0.12, 0.12);
    }
    return level_ + slope_ * static_cast<double>(count_ - ramp_start_);
  }

  double SpikeValue() {
    if (Chance(0.003)) return Chance(0.5) ? std::numeric_limits<double>::infinity() : -1e308;
    return 280.0 + Real(-1.0, 1.0);
  }

  // Up and down by 1.8 to 2.4 every sample: the difference to the last step point lies around
  // the threshold, sometimes exactly on it.
  double SwingValue() {
    const double half = Chance(0.1) ? 1.0 : Real(0.9, 1.2);
    return count_ % 2 == 0 ? 280.0 + half : 280.0 - half;
  }

  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  long Uniform(long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

  std::mt19937_64 rng_;
  Signal signal_;
  Timing timing_;
  long second_ = 0;
  long nan_left_ = 0;
  long stall_left_ = 0;
  long count_ = 0;
  long ramp_start_ = 0;
  double level_ = 280.0;
  double slope_ = 0.01;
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

// ----- Long sliding sequences, compared at every sample -----

// What happens to the compared integrators in the middle of a sequence.
enum class Event {
  kCopy,          // a copy goes on beside the original
  kAssign,        // an integrator with a history of its own is assigned the original
  kReload,        // a fresh integrator loads the original's saved state
  kReloadOver,    // an integrator with a history of its own loads the saved state
  kLarger,        // the original takes a set with a larger window
  kSmaller,       // the original takes a set with a smaller window
  kSameWindow,    // the original takes another set of the same window, or itself again
  kCopyElsewhere  // a copy takes another set; the original must not notice
};
constexpr Event kEvents[] = {Event::kCopy,       Event::kAssign,       Event::kReload,
                             Event::kReloadOver, Event::kLarger,       Event::kSmaller,
                             Event::kSameWindow, Event::kCopyElsewhere};
constexpr int kEventCount = static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0]));

unsigned int WindowOf(int type) {
  CDuhamelIntegral integral;
  integral.InitConstant(static_cast<TypeDuhamelIntegral>(type));
  return integral.get_window();
}

// A set whose window is larger (or smaller) than `window`, or another one when none is.
int OtherSet(unsigned int window, bool larger, int salt) {
  static const int kLarger[] = {13, 12, 9, 2, 1, 6, 11, 20, 4, 7};
  static const int kSmaller[] = {18, 5, 3, 19, 7, 8, 4, 14, 21, 11};
  const int* sets = larger ? kLarger : kSmaller;
  for (int i = 0; i < 10; ++i) {
    const int type = sets[(i + salt) % 10];
    if (larger ? WindowOf(type) > window : WindowOf(type) < window) return type;
  }
  return 1 + salt % 21;
}

// A set of the same window as `type` (the set itself when it has no partner).
int SameWindowSet(int type) {
  static const int kPartner[] = {0, 2,  1,  5,  4,  3,  11, 8,  7,  10, 9,
                                 6, 13, 12, 15, 14, 17, 16, 19, 18, 21, 20};
  return type >= 1 && type <= 21 ? kPartner[type] : type;
}

std::string SavedState(const CDuhamelIntegral& integral) {
  StateWriter out;
  integral.saveState(out);
  return out.bytes();
}

// The integrators of one sequence: the original and what the events made of it. Every one gets
// every sample and is compared with the reference after every sample; a lane that is a twin of
// the original (same history and constants since it was made) is compared with the original's
// reference value.
class SlidingRun {
 public:
  SlidingRun(int type, Signal signal, const Timing& timing, uint64_t seed)
      : window_(WindowOf(type)),
        source_(seed, signal, WindowOf(type), timing),
        what_("set " + std::to_string(type) + ", seed " + std::to_string(seed) + ", " +
              source_.Describe()) {
    lanes_.push_back(Lane{WithSet(type), false, "original"});
  }

  // Feeds the window and `slide` samples more; the events come half way through filling and
  // at a third and two thirds of the slide.
  void Run(long slide, Event first, Event second, Event third) {
    const long steps = static_cast<long>(window_) + slide;
    const long at[] = {static_cast<long>(window_) / 2, static_cast<long>(window_) + slide / 3,
                       static_cast<long>(window_) + 2 * slide / 3};
    const Event events[] = {first, second, third};
    for (long i = 0; i < steps; ++i) {
      for (int e = 0; e < 3; ++e) {
        if (i == at[e]) Apply(events[e], i);
      }
      const long second_of_day = source_.NextSecond();
      const double value = source_.NextValue();
      for (Lane& lane : lanes_) lane.integral.addValue(second_of_day, value);
      CompareAll(i);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

  long evaluations() const { return evaluations_; }
  long references() const { return references_; }

 private:
  struct Lane {
    CDuhamelIntegral integral;
    bool twin;  // same history and constants as the original since it was made
    std::string origin;
  };

  static CDuhamelIntegral WithSet(int type) {
    CDuhamelIntegral integral;
    integral.InitConstant(static_cast<TypeDuhamelIntegral>(type));
    return integral;
  }

  // An integrator of another set with a short history of its own, to be overwritten.
  static CDuhamelIntegral Used() {
    CDuhamelIntegral used = WithSet(7);
    for (long s = 0; s < 700; ++s) used.addValue(s, 100.0 + static_cast<double>(s % 5));
    return used;
  }

  void Add(CDuhamelIntegral integral, bool twin, const std::string& origin) {
    if (lanes_.size() == 3) lanes_.erase(lanes_.begin() + 1);
    lanes_.push_back(Lane{std::move(integral), twin, origin});
  }

  void Apply(Event event, long step) {
    CDuhamelIntegral& original = lanes_[0].integral;
    const std::string at = " at sample " + std::to_string(step);
    const int salt = static_cast<int>(step % 7);
    switch (event) {
      case Event::kCopy:
        Add(CDuhamelIntegral(original), true, "copy" + at);
        break;
      case Event::kAssign: {
        CDuhamelIntegral assigned = Used();
        assigned = original;
        Add(std::move(assigned), true, "assigned" + at);
        break;
      }
      case Event::kReload:
      case Event::kReloadOver: {
        const std::string bytes = SavedState(original);
        CDuhamelIntegral loaded = event == Event::kReload ? CDuhamelIntegral() : Used();
        StateReader in(bytes);
        loaded.loadState(in);
        ASSERT_TRUE(in.ok() && in.atEnd()) << what_;
        ASSERT_EQ(bytes, SavedState(loaded)) << what_;
        Add(std::move(loaded), true, "loaded" + at);
        break;
      }
      case Event::kLarger:
      case Event::kSmaller:
      case Event::kSameWindow: {
        const int type = event == Event::kSameWindow
                             ? SameWindowSet(original.get_Type())
                             : OtherSet(original.get_window(), event == Event::kLarger, salt);
        original.InitConstant(static_cast<TypeDuhamelIntegral>(type));
        lanes_[0].origin += ", set " + std::to_string(type) + at;
        for (std::size_t i = 1; i < lanes_.size(); ++i) lanes_[i].twin = false;
        CompareAll(
            step);  // a smaller window: the whole stored history counts until the next sample
        break;
      }
      case Event::kCopyElsewhere: {
        CDuhamelIntegral copy(original);
        const int type = OtherSet(original.get_window(), salt % 2 == 0, salt);
        copy.InitConstant(static_cast<TypeDuhamelIntegral>(type));
        Add(std::move(copy), false, "copy with set " + std::to_string(type) + at);
        break;
      }
    }
  }

  void CompareAll(long step) {
    const double original_expected = ReferenceCompute2(lanes_[0].integral);
    ++references_;
    for (const Lane& lane : lanes_) {
      double expected = original_expected;
      if (&lane != &lanes_[0] && !lane.twin) {
        expected = ReferenceCompute2(lane.integral);
        ++references_;
      }
      const double actual = lane.integral.Compute2("task", 1);
      ++evaluations_;
      ASSERT_EQ(Bits(expected), Bits(actual))
          << what_ << ", " << lane.origin << ", sample " << step << ", "
          << lane.integral.get_History().size() << " stored: expected " << expected << ", got "
          << actual;
    }
    ExpectSameWalk(lanes_[0].integral, original_expected, step);
  }

  // The one-pass walk that evaluates a history out of order gives the reference's value too.
  void ExpectSameWalk(const CDuhamelIntegral& integral, double expected, long step) {
    const DuhamelHistory& history = integral.get_History();
    if (history.empty() || history.size() < integral.get_window()) return;
    const DuhamelKernel kernel{integral.get_c1(), integral.get_c2(), integral.get_tau1(),
                               integral.get_tau2()};
    const DuhamelDecayTable* decays = findDuhamelDecayTable(
        integral.get_tau1(), integral.get_tau2(), 2L * static_cast<long>(integral.get_window()));
    for (const DuhamelDecayTable* table :
         {decays, static_cast<const DuhamelDecayTable*>(nullptr)}) {
      double walked = history.integrateByWalk(kernel, table);
      if (std::isnan(walked)) walked = 0.0;
      ASSERT_EQ(Bits(expected), Bits(walked))
          << what_ << ", walk " << (table == nullptr ? "without" : "with") << " table, sample "
          << step;
    }
  }

  const unsigned int window_;
  SampleSource source_;
  const std::string what_;
  std::vector<Lane> lanes_;
  long evaluations_ = 0;
  long references_ = 0;
};

// Seeds per combination of the long sweep: TOLMO_DUHAMEL_SWEEP=<n> runs n seeds with slides of
// two windows and more; unset, one seed with a short slide keeps the test to a few seconds.
int SweepSeeds() {
  const char* sweep = std::getenv("TOLMO_DUHAMEL_SWEEP");
  return sweep == nullptr ? 0 : std::max(0, std::atoi(sweep));
}

Timing TimingNumber(int n) {
  Timing timing;
  timing.shared = (n & 1) != 0;
  timing.nan_gaps = (n & 2) != 0;
  timing.near_midnight = (n & 4) != 0;
  timing.day_jumps = (n % 3) == 0;
  timing.stalls = (n % 5) == 1;
  timing.leaps = (n % 7) == 2;
  return timing;
}

// Every constant set (and the two types without one), every kind of signal and a rotation of
// timings and events, each evaluation compared with the reference bit for bit.
TEST(DuhamelSlidingEquivalenceTest, EverySetSignalTimingAndEvent) {
  const Signal signals[] = {Signal::kQuiet, Signal::kNoisy,  Signal::kSteps,
                            Signal::kRamps, Signal::kSpikes, Signal::kSwing};
  const int sweep = SweepSeeds();
  const int seeds = sweep > 0 ? sweep : 1;
  long evaluations = 0;
  long references = 0;
  int combination = 0;
  for (int seed = 0; seed < seeds; ++seed) {
    for (int type = 0; type <= 22; ++type) {
      for (Signal signal : signals) {
        const unsigned int window = WindowOf(type);
        const long slide = sweep > 0 ? 2 * static_cast<long>(window) + 500 : 60;
        SlidingRun run(type, signal, TimingNumber(combination),
                       5000 + static_cast<uint64_t>(combination));
        run.Run(slide, kEvents[combination % kEventCount],
                kEvents[(combination / kEventCount + combination + 3) % kEventCount],
                kEvents[(combination * 5 + 1) % kEventCount]);
        if (HasFatalFailure()) return;
        evaluations += run.evaluations();
        references += run.references();
        ++combination;
      }
    }
  }
  RecordProperty("evaluations", static_cast<int>(evaluations));
  std::printf("%ld evaluations compared, %ld reference evaluations\n", evaluations, references);
}

// A NaN (only a loaded state holds one) that was the first value of its block of 64 samples
// leaves that block's lowest and highest value NaN after it slides out; a step later in the
// block must still be found, so the kept chain gives what the walk over every sample gives.
TEST(DuhamelHistoryBlockTest, StepInTheBlockOfADroppedNaNIsFound) {
  const DuhamelKernel kernel{0.7, 0.3, 120.0, 15.0};
  for (const long nan_at : {0L, 64L, 70L}) {  // 0 and 64 start a block, 70 does not
    DuhamelHistory history;
    history.reserve(200);
    for (long p = 0; p < 150; ++p) {
      const double value = p == nan_at       ? std::numeric_limits<double>::quiet_NaN()
                           : p == nan_at + 5 ? 10.0
                                             : 0.0;
      history.pushNewest(1000 + p, value);
    }
    history.dropOldest(static_cast<std::size_t>(nan_at) + 1);
    ASSERT_TRUE(history.keepsStepPoints()) << nan_at;
    EXPECT_EQ(Bits(history.integrateByWalk(kernel, nullptr)),
              Bits(history.integrate(kernel, nullptr)))
        << "NaN at " << nan_at;
    EXPECT_NE(0.0, history.integrate(kernel, nullptr)) << "the step of 10 counts";
  }
}

// A sliding history of ramps, plateaus and runs of one second (the newest run growing after a
// search from it found nothing), the threshold changed now and then: the kept chain, with the
// picks it remembers, gives what the walk over every sample gives, at every sample.
TEST(DuhamelHistoryBlockTest, RememberedPicksFollowRampsRunsAndThresholds) {
  const DuhamelKernel kernel{0.7, 0.3, 120.0, 15.0};
  const double slopes[] = {0.3, 0.0, -0.2, 0.05};  // by turns, 400 samples each
  const double thresholds[] = {0.5, 3.0, 1.0};     // from sample 1300 on, every 1600
  std::mt19937_64 random(1331);
  DuhamelHistory history;
  history.reserve(400);
  long second = 5000;
  double value = 250.0;
  for (long n = 0; n < 6000; ++n) {
    if (n % 1600 == 1300) history.setThreshold(thresholds[(n / 1600) % 3]);
    const bool same_second = random() % 6 == 0;
    if (!same_second) ++second;
    const double noise = static_cast<double>(random() % 100) / 200.0 - 0.25;
    value += slopes[(n / 400) % 4];
    // Now and then a sample far off in the newest second.
    const double sample = same_second && random() % 3 == 0 ? value + 10.0 : value + noise;
    if (history.size() == 350) history.dropOldest(1 + random() % 2);
    history.pushNewest(second, sample);
    ASSERT_TRUE(history.keepsStepPoints()) << n;
    ASSERT_EQ(Bits(history.integrateByWalk(kernel, nullptr)),
              Bits(history.integrate(kernel, nullptr)))
        << "sample " << n << ", threshold " << history.threshold();
  }
}

}  // namespace

}  // namespace tolmo
