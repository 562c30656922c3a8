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
