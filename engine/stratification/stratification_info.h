// One stratification task: a horizontal pipe section with its thermocouple sectors. Each
// cycle it turns the sector temperatures, corrected by one Duhamel integrator per sector, into
// the stratification value (temperature difference across the section, °C), tracks the day
// maximum and the last value, records the first exceedance of its limit and stores the sample
// in its day data. A NaN sector gives a NaN value that is stored but never counts as a maximum.
#ifndef TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_INFO_H_
#define TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/daydata/TolmoTaskDayData.h"
#include "engine/stratification/DuhamelIntegral.h"

class CReportManager;

// The angle layout of a task's sectors.
enum TypeStratificationTask : int32_t {
  StratTaskNone = 0,
  StratTaskHotLeg = 1,
  StratTaskColdLeg = 2,
  StratTaskFeedwater = 3,
  StratTaskSurgeLine = 4,
  StratTaskSprayNozzle = 5,
};

class CStratificationInfo {
 public:
  CStratificationInfo(const std::string& value_tag, const std::string& value_text,
                      const std::string& alarm_tag, const std::string& alarm_text, double limit);

  // Replaces the integrators by `count` fresh ones of constant set `type`.
  void InitDuhamel(TypeDuhamelIntegral type, int count);
  // Builds the sector boundary angles of the layout by the SecondAngle setting
  // (`second_angle`: it is not 0); a layout already built is kept.
  void InitAngleOfSensors(TypeStratificationTask type, bool second_angle);
  // One cycle over the current sector values at the clock's second of the day.
  void computeStrat2(const CReportManager* clock);
  // Resets the day summary: maximum, its time, last value and its second.
  void clear();
  // The day summary, the integrators and the day data, for the recovery checkpoint.
  void saveState(tolmo::StateWriter& out) const;
  void loadState(tolmo::StateReader& in);

  std::vector<CDuhamelIntegral> m_duhamel;
  std::vector<double> m_angles;  // radians, ascending, one more than there are sectors
  std::vector<double> m_values;  // sector temperatures of the current cycle
  double m_maxValue = 0.0;
  std::string m_maxTime;
  double m_lastValue = 0.0;
  long m_lastTime = 0;
  double m_limit;
  std::string m_valueTag;
  std::string m_valueText;
  std::string m_alarmTag;
  std::string m_alarmText;
  CTolmoTaskDayData m_dayData;
  TypeStratificationTask m_angleType = StratTaskNone;

 private:
  std::vector<double> m_weights;       // of the sectors, for m_weightAngles
  std::vector<double> m_weightAngles;
  double sectorSum(int second);
  // cos θ_i - cos θ_(i+1) of each sector, computed again whenever the angles differ from those
  // it was computed for.
  const std::vector<double>& sectorWeights();
  bool allIntegratorsFull() const;
  void recordValue(int second, double delta, const CReportManager* clock);
};

#endif  // TOLMO_ENGINE_STRATIFICATION_STRATIFICATION_INFO_H_
