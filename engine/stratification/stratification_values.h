// The catalogue of the fourteen stratification tasks: hot and cold legs of the four loops,
// the feedwater lines in front of the four steam generators, the pressurizer surge line and
// spray nozzle, with their texts, limits, sensor angles and integrators, built from the task
// facts. Each cycle it fills every task's sector temperatures from the input record.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_VALUES_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_VALUES_H_

#include <functional>
#include <vector>

#include "engine/daydata/TimeInterval.h"
#include "engine/daydata/mean_value.h"
#include "engine/runtime/tolmo_records.h"
#include "engine/stratification/stratification_info.h"

class CStratificationValues {
 public:
  // `second_angle`: the SecondAngle setting is not 0 (the sensor angles depend on it).
  explicit CStratificationValues(bool second_angle);

  // Titles, numbers, two values per sample and their setpoints into every task's day data.
  void initTaskList();
  // Verification mode for every task's day data: null for none (see CTolmoTaskDayData).
  void set_Verification(const CTimeIntervalArray* profile);
  // Every task's sector values from the record; `second` is not used.
  void fillStratificationValues(CTolmoInput const& input, int second);
  void clearCurrentValues();
  // Resets every task's day summary.
  void clear_values();

  // Hot leg n, cold leg n, feedwater line n for n = 1..4, then surge line, spray nozzle.
  void forEachInCycleOrder(const std::function<void(CStratificationInfo&)>& action);
  // Hot legs, cold legs, feedwater lines, surge line, spray nozzle.
  void forEachInListOrder(const std::function<void(CStratificationInfo&)>& action);
  void forEachInCycleOrder(const std::function<void(const CStratificationInfo&)>& action) const;
  void forEachInListOrder(const std::function<void(const CStratificationInfo&)>& action) const;

  std::vector<CStratificationInfo> m_hotLegs;    // element n-1: loop n
  std::vector<CStratificationInfo> m_coldLegs;   // element n-1: loop n
  std::vector<CStratificationInfo> m_feedwater;  // element n-1: steam generator n
  CStratificationInfo m_surgeLine;
  CStratificationInfo m_sprayNozzle;

 private:
  CMeanValue m_pairMean;  // scratch storage of the pair means
};

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_VALUES_H_
