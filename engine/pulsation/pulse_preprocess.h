// Derivation of the pulsation values from one input record, in two stages. Stage 1 forms the
// loop means and the make-up, boron-injection and single-task values (feeding the Duhamel set)
// and keeps per loop what stage 2 needs; stage 2 derives the feedwater-nozzle and
// steam-generator-line values against a reference temperature. NaN channels flow through.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_PREPROCESS_H_
#define TOLMO_ENGINE_PULSATION_PULSE_PREPROCESS_H_

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/daydata/mean_value.h"
#include "engine/pulsation/pulse_catalogue.h"
#include "engine/runtime/tolmo_records.h"
#include "engine/stratification/duhamel_integral_pulse.h"

namespace tolmo {

// The mean loop temperature last computed for any loop, NaN until the first. One belongs to
// each engine run (the module owns it) and is shared by every loop record of that run.
struct MeanLoopTemperature {
  double value = std::numeric_limits<double>::quiet_NaN();
};

// The settings the derivation follows, taken when the module is built.
struct PulseOptions {
  bool verify = false;      // VerifyMode is not 0: loop 4's hot-leg mean leaves out two channels
  bool base_func20 = true;  // BaseFunc20 is not 0: the constant sets 8, 14, 16, 19 and 21
};

}  // namespace tolmo

// One coolant loop's part of a preprocessed record.
class CEffPreprocessedSG {
 public:
  using Values = std::vector<std::pair<double, std::string>>;  // (temperature, count tag)

  // `remembered` is not owned and must outlive the record and its copies.
  explicit CEffPreprocessedSG(tolmo::MeanLoopTemperature* remembered);

  // (hot + cold) / 2 when neither leg mean is NaN, and it becomes the remembered value;
  // otherwise the remembered value.
  double get_MeanTemperature() const;

  Values nozzleValues;  // feedwater nozzle: bottom point, then top point
  double meanHotLeg = std::numeric_limits<double>::quiet_NaN();
  double meanColdLeg = std::numeric_limits<double>::quiet_NaN();
  double pressure = std::numeric_limits<double>::quiet_NaN();
  Values reserved;    // never filled
  Values lineValues;  // steam-generator line: one pair

 private:
  tolmo::MeanLoopTemperature* m_remembered;
};

struct CPulsePreprocessed {
  std::vector<std::pair<CPulseData, std::string>> pulseData;  // (value, count tag)
  std::vector<CEffPreprocessedSG> loops;                      // loops 1 to 4
};

namespace tolmo {

// Stage 1 for one module: the tags, Duhamel names and constant sets of the values are settled
// once; each record then refills the same preprocessed record in place, so that a record
// allocates nothing. The tasks must outlive nothing: only their titles are read, at
// construction.
class PulsePreprocessor {
 public:
  PulsePreprocessor(const PulseTasks& tasks, const PulseOptions& options);

  // Stage 1 of `input`, sampled at `second` of the day, into `result`: built when it is empty,
  // refilled in place when it holds an earlier record of this preprocessor. Returns the sum of
  // the two list lengths.
  int run(const CTolmoInput& input, long second, CDuhamelIntegralPulse& duhamel,
          MeanLoopTemperature* remembered, CPulsePreprocessed& result);

  // The count tags of the values, in the order of the record's pulseData; of loop k's (0 to 3)
  // feedwater-nozzle points (0 bottom, 1 top); of loop k's steam-generator line.
  std::size_t valueCount() const { return slots_.size(); }
  const std::string& valueTag(std::size_t i) const { return slots_[i].tag; }
  const std::string& nozzleTag(int loop, int point) const {
    return nozzle_tags_[static_cast<std::size_t>(2 * loop + point)];
  }
  const std::string& lineTag(int loop) const { return line_tags_[static_cast<std::size_t>(loop)]; }

 private:
  struct Slot {
    std::string tag;
    std::string name;  // "Pulse task: " and the task's title
    int channel;
    TypeDuhamelIntegral type;
    int index;
    bool corrected;
  };

  void addSlot(const PulseTasks& tasks, const std::string& tag, int channel,
               TypeDuhamelIntegral type, int index, bool corrected);
  void fillValue(const CTolmoInput& input, long second, CDuhamelIntegralPulse& duhamel, double t4,
                 std::size_t index, std::pair<CPulseData, std::string>& entry, bool refill) const;

  PulseOptions options_;
  std::vector<Slot> slots_;  // in the order of the values: make-up and boron per loop, singles
  std::vector<std::string> nozzle_tags_;  // bottom and top of each loop
  std::vector<std::string> line_tags_;
  CMeanValue mean_;  // scratch storage of the leg means
};

// Stage 1: appends the records of `input`, sampled at `second` of the day, to `result` and
// returns the sum of the two list lengths.
int preprocessPulseInput(const CTolmoInput& input, long second, const PulseTasks& tasks,
                         CDuhamelIntegralPulse& duhamel, MeanLoopTemperature* remembered,
                         const PulseOptions& options, CPulsePreprocessed& result);

// Stage 2, reference temperature of a loop: 178.96 * pressure^0.2417, falling back to the mean
// loop temperature below 100.0; NaN for a NaN or negative pressure.
double referenceTemperature(const CEffPreprocessedSG& loop);

// Stage 2 values, for numbers t and ts only. Nozzle: the Duhamel value of (12, index) for t
// plus ts times that integrator's direct-term weight. Line of loop k (0 to 3): the Duhamel
// value of (21 when `base_func20`, else 20; k) for t plus (ts - t) * 1.34.
double nozzleValue(CDuhamelIntegralPulse& duhamel, const std::string& name, int index, long second,
                   double t, double ts);
double lineValue(CDuhamelIntegralPulse& duhamel, const std::string& name, int loop, long second,
                 double t, double ts, bool base_func20);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_PREPROCESS_H_
