// Half-cycle detection of one pulsation task: an upper and a lower tracker with a swing
// threshold decide when the task's value has passed a maximum or a minimum; each such turning
// point is counted, remembered, marked in the task's result set and forces its sample into the
// day data. All state lives in the task; a NaN value after the first sample changes nothing.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_DETECTION_H_
#define TOLMO_ENGINE_PULSATION_PULSE_DETECTION_H_

#include <ctime>
#include <string>

#include "engine/pulsation/pulse_catalogue.h"

namespace tolmo {

// Added to the threshold and to the tracker comparisons: the machine epsilon of a double.
constexpr double kPulseEpsilon = 2.220446049250313e-16;

// The thin flag of an ordinary sample: false at full hours and at the first and last second of
// the day, whose samples are always kept.
bool defaultThinFlag(int second);

}  // namespace tolmo

// Feeds one sample (value, its report time text, second of the day and calendar time) to the
// task's detection and offers the chart values to its day data.
void calcPulse2(CPulseStored* task, double value, const std::string& timeText, int second,
                const tm& time, double chartValue1, double chartValue2);

namespace tolmo {

// The same for a sample already held as an entry (value, second, kind -1, calendar time and
// report time text): the engine's cycle fills one entry per record and reuses it.
void detectPulse(CPulseStored* task, const CPulseEntry& current, double chartValue1,
                 double chartValue2);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_DETECTION_H_
