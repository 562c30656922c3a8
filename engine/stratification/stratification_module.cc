/*
 * Drives the stratification tasks each cycle. It fills the input record's channel values into the
 * tasks' sectors at the clock's second of the day, lets each task compute in cycle order, then
 * copies the day maxima and last values into the output record. The report, day-data blocks,
 * alarms and checkpoints walk the tasks in list order, so alarm indices and saved state both
 * follow that order. The one clock pointer is handed to every task's computation.
 */
#include "engine/stratification/stratification_module.h"

#include "engine/runtime/channel_table.h"
#include "engine/stratification/stratification_alarm.h"
#include "engine/stratification/stratification_report.h"

CStratificationModule::CStratificationModule(CReportManager* clock, const CSettings& settings,
                                             const CTimeIntervalArray* verification)
    : m_clock(clock), m_stratValues(settings.SecondAngle != 0) {
  m_stratValues.initTaskList();
  m_stratValues.set_Verification(verification);
}

int CStratificationModule::run(const CTolmoInput& input, CTolmoOutput* output) {
  m_stratValues.fillStratificationValues(input, m_clock->getSecondFromStartDay());
  // Sectors must be filled before computing; a task whose angle or integrator count does not match
  // its sector count returns without recording anything.
  m_stratValues.forEachInCycleOrder(
      [this](CStratificationInfo& task) { task.computeStrat2(m_clock); });
  fillOutputData(output);
  return 0;
}

void CStratificationModule::fillOutputData(CTolmoOutput* output) const {
  const CStratificationValues& tasks = m_stratValues;
  // .at(i) throws std::out_of_range if a group holds fewer than kLoops tasks.
  for (int i = 0; i < tolmo::kLoops; ++i) {
    output->max_feedwater[i] = tasks.m_feedwater.at(i).m_maxValue;
    output->max_hot_leg[i] = tasks.m_hotLegs.at(i).m_maxValue;
    output->max_cold_leg[i] = tasks.m_coldLegs.at(i).m_maxValue;
    output->value_hot_leg[i] = tasks.m_hotLegs.at(i).m_lastValue;
    output->value_cold_leg[i] = tasks.m_coldLegs.at(i).m_lastValue;
  }
  output->max_spray = tasks.m_sprayNozzle.m_maxValue;
  output->max_surge = tasks.m_surgeLine.m_maxValue;
  output->value_surge = tasks.m_surgeLine.m_lastValue;
}

std::string CStratificationModule::dayData(const tm& /*day_start*/) const {
  return tolmo::stratificationDayBlocks(m_stratValues);
}

std::string CStratificationModule::dayReport() const {
  return tolmo::stratificationReport(m_stratValues);
}

void CStratificationModule::clearDayData() {
  m_stratValues.forEachInListOrder([](CStratificationInfo& task) {
    // CalcNoData makes stratificationDayBlocks skip the task until computeStrat2 marks it CalcDone
    // again.
    task.m_dayData.get_Result()->m_typeTaskCalc = CalcNoData;
    task.m_dayData.clearData();
  });
  m_stratValues.clear_values();
}

void CStratificationModule::alarmStates(std::vector<tolmo::AlarmState>& states) const {
  m_stratValues.forEachInListOrder([&states](const CStratificationInfo& task) {
    states.push_back({tolmo::exceedanceRegistered(task), true});
  });
}

std::string CStratificationModule::alarmText(std::size_t index) const {
  std::string text;
  std::size_t at = 0;
  // The index counts tasks in list order, as alarmStates does; an index past the last task leaves
  // the text empty.
  m_stratValues.forEachInListOrder([&](const CStratificationInfo& task) {
    if (at++ == index) text = tolmo::stratificationAlarmText(task);
  });
  return text;
}

void CStratificationModule::saveState(tolmo::StateWriter& out) const {
  // loadState must read in this same list order, and each task's loadState calls in.fail() when
  // its saved integrator count differs from its own.
  m_stratValues.forEachInListOrder(
      [&out](const CStratificationInfo& task) { task.saveState(out); });
}

void CStratificationModule::loadState(tolmo::StateReader& in) {
  m_stratValues.forEachInListOrder([&in](CStratificationInfo& task) { task.loadState(in); });
}
