/*
 * Each run derives the pulsation tasks' values from one input record and feeds them to half-cycle
 * detection. It then writes the cycle counts into the output record. The constructor resolves once
 * which catalogue task each derived value feeds, so run needs no tag lookups. A run fills m_values
 * and stamps m_current with the clock's second, time and report text. The plain-value, nozzle and
 * line passes then share that stamp, each overwriting only its value. State is saved and loaded in
 * the catalogue's key order, and both sides must keep the same field order.
 */
#include "engine/pulsation/tpulse_module.h"

#include <cmath>
#include <iterator>

#include "engine/pulsation/pulse_alarm.h"
#include "engine/pulsation/pulse_detection.h"
#include "engine/pulsation/pulse_output.h"
#include "engine/pulsation/pulse_report.h"

namespace {

// Records the outcome of one calculation attempt: it fails when the temperature or the
// reference temperature is NaN.
bool recordAttempt(CPulseStored& task, double t, double ts) {
  // NaN in either input marks the task CalcFailed for this record, and the caller skips its
  // detection.
  const bool ok = !std::isnan(t) && !std::isnan(ts);
  task.m_dayData.get_Result()->set_TypeTaskCalc(ok ? CalcDone : CalcFailed);
  return ok;
}

tolmo::PulseTasks catalogue() {
  tolmo::PulseTasks tasks;
  tolmo::initTaskList(tasks);
  return tasks;
}

}  // namespace

CPulseModule::CPulseModule(CReportManager* clock, const CSettings& settings,
                           const CTimeIntervalArray* verification)
    : m_clock(clock),
      m_options{verification != nullptr, settings.BaseFunc20 != 0},
      m_tasks(catalogue()),
      m_duhamel(settings.BaseFunc20 != 0),
      m_preprocessor(m_tasks, m_options),
      m_counts(m_tasks) {
  // Every task's day data shares the same verification profile, which may be null.
  for (auto& entry : m_tasks) entry.second.m_dayData.set_Verification(verification);
  // The slots hold pointers into m_tasks; map nodes do not move, so they stay valid for the
  // module's life.
  findTasks();
}

void CPulseModule::findTasks() {
  for (std::size_t i = 0; i < m_preprocessor.valueCount(); ++i) {
    m_slots.values.push_back(findTask(m_preprocessor.valueTag(i)));
  }
  for (int k = 0; k < tolmo::kLoops; ++k) {
    for (int j = 0; j < 2; ++j) m_slots.nozzles[k][j] = findTask(m_preprocessor.nozzleTag(k, j));
    m_slots.lines[k] = findTask(m_preprocessor.lineTag(k));
  }
}

int CPulseModule::run(const CTolmoInput& input, CTolmoOutput* output) {
  // This must come first, because the three passes read the m_values it refills.
  preprocess(input, m_values);
  m_current.second = m_clock->getSecondFromStartDay();
  m_current.time = m_clock->getCurrentTime();
  // The sample's time fields are set once here and reused for every task in this record.
  m_clock->getTime4Report(m_current.timeText);
  runPulseData();
  runNozzles();
  runLines();
  fillOutputData(output);
  return 0;
}

void CPulseModule::fillOutputData(CTolmoOutput* output) const { m_counts.fill(output); }

std::string CPulseModule::dayData(const tm& day_start) const {
  return tolmo::pulseDayBlocks(m_tasks, day_start, m_clock->get_TimeZone());
}

std::string CPulseModule::dayReport() const { return tolmo::pulseReport(m_tasks); }

void CPulseModule::clearDayData() {
  for (auto& entry : m_tasks) {
    entry.second.m_dayData.clearData();
    // Only the day data and calculation state are reset; entries, counts and extremum state carry
    // over to the next day.
    entry.second.m_dayData.get_Result()->m_typeTaskCalc = CalcNoData;
  }
}

void CPulseModule::alarmStates(std::vector<tolmo::AlarmState>& states) const {
  for (const auto& entry : m_tasks)
    states.push_back({tolmo::pastPermittedCycles(entry.second), false});
}

std::string CPulseModule::alarmText(std::size_t index) const {
  if (index >= m_tasks.size()) return std::string();
  // std::next walks the map in key order, so index n names the same task as the nth entry pushed
  // by alarmStates.
  return tolmo::pulseAlarmText(std::next(m_tasks.begin(), static_cast<long>(index))->second);
}

std::string CPulseModule::get_TaskName(const std::string& countTag) const {
  return tolmo::get_TaskName(m_tasks, countTag);
}

int CPulseModule::preprocess(const CTolmoInput& input, CPulsePreprocessed& result) {
  return m_preprocessor.run(input, m_clock->getSecondFromStartDay(), m_duhamel,
                            &m_meanLoopTemperature, result);
}

void CPulseModule::detect(CPulseStored* task, double value, double chart1, double chart2) {
  m_current.value = value;
  tolmo::detectPulse(task, m_current, chart1, chart2);
}

void CPulseModule::runPulseData() {
  for (std::size_t i = 0; i < m_values.pulseData.size(); ++i) {
    // Position i matches pulseData because the slots were built from valueTag(i) in the same
    // order; a null slot has no catalogue task.
    CPulseStored* task = m_slots.values[i];
    if (task == nullptr) continue;
    const CPulseData& data = m_values.pulseData[i].first;
    if (std::isnan(data.value)) {
      task->m_dayData.get_Result()->set_TypeTaskCalc(CalcFailed);
      continue;
    }
    task->m_dayData.get_Result()->set_TypeTaskCalc(CalcDone);
    detect(task, data.value, data.chartValue1, data.chartValue2);
  }
}

// The reference temperature is formed anew for every loop in this pass and again in the line
// pass, so the remembered mean loop temperature may change in both.
void CPulseModule::runNozzles() {
  const int second = m_clock->getSecondFromStartDay();
  for (int k = 0; k < tolmo::kLoops; ++k) {
    const CEffPreprocessedSG& loop = m_values.loops[static_cast<std::size_t>(k)];
    const double ts = tolmo::referenceTemperature(loop);
    for (int j = 0; j < 2; ++j) {
      // The bottom nozzle is j = 0 and the top is j = 1.
      const double t = loop.nozzleValues[static_cast<std::size_t>(j)].first;
      CPulseStored* task = m_slots.nozzles[k][j];
      if (task == nullptr || !recordAttempt(*task, t, ts)) continue;
      const double v =
          tolmo::nozzleValue(m_duhamel, task->m_dayData.m_name, 2 * k + j, second, t, ts);
      // The chart keeps both the measured temperature and the derived value.
      detect(task, v, t, v);
    }
  }
}

void CPulseModule::runLines() {
  const int second = m_clock->getSecondFromStartDay();
  for (int k = 0; k < tolmo::kLoops; ++k) {
    const CEffPreprocessedSG& loop = m_values.loops[static_cast<std::size_t>(k)];
    const double ts = tolmo::referenceTemperature(loop);
    // Only the first line value of each loop feeds its line task.
    const double t = loop.lineValues[0].first;
    CPulseStored* task = m_slots.lines[k];
    if (task == nullptr || !recordAttempt(*task, t, ts)) continue;
    const double v = tolmo::lineValue(m_duhamel, task->m_dayData.m_name, k, second, t, ts,
                                      m_options.base_func20);
    detect(task, v, t, v);
  }
}

namespace {

void saveEntry(tolmo::StateWriter& out, const CPulseEntry& entry) {
  out.f64(entry.value);
  out.i64(entry.second);
  out.i32(entry.kind);
  out.time(entry.time);
  out.str(entry.timeText);
}

CPulseEntry loadEntry(tolmo::StateReader& in) {
  CPulseEntry entry;
  entry.value = in.f64();
  entry.second = in.i64();
  entry.kind = in.i32();
  entry.time = in.time();
  entry.timeText = in.str();
  return entry;
}

void saveTask(tolmo::StateWriter& out, const CPulseStored& task) {
  out.count(task.m_entries.size());
  for (const CPulseEntry& entry : task.m_entries) saveEntry(out, entry);
  out.i32(task.m_count);
  out.str(task.m_lastTime);
  saveEntry(out, task.m_upper);
  saveEntry(out, task.m_lower);
  out.i32(task.m_lastExtremum);
  out.i32(task.m_cycleState);
  task.m_dayData.saveState(out);
}

void loadTask(tolmo::StateReader& in, CPulseStored& task) {
  task.m_entries.clear();
  // Reading stops early once the reader has failed, so a corrupt count cannot add more entries
  // than were read.
  for (std::size_t n = in.count(1); n > 0 && in.ok(); --n) task.m_entries.push_back(loadEntry(in));
  task.m_count = in.i32();
  task.m_lastTime = in.str();
  task.m_upper = loadEntry(in);
  task.m_lower = loadEntry(in);
  task.m_lastExtremum = in.i32();
  task.m_cycleState = in.i32();
  task.m_dayData.loadState(in);
}

}  // namespace

void CPulseModule::saveState(tolmo::StateWriter& out) const {
  // The count and each tag let loadState reject state written for a different catalogue.
  out.count(m_tasks.size());
  for (const auto& [tag, task] : m_tasks) {
    out.str(tag);
    saveTask(out, task);
  }
  m_duhamel.saveState(out);
  out.f64(m_meanLoopTemperature.value);
}

void CPulseModule::loadState(tolmo::StateReader& in) {
  // On a count or tag mismatch the reader is failed and loading stops. Tasks read before the
  // mismatching tag keep their loaded state, and the Duhamel set and mean temperature stay
  // unchanged.
  if (in.count(1) != m_tasks.size()) return in.fail();
  for (auto& [tag, task] : m_tasks) {
    if (in.str() != tag) return in.fail();
    loadTask(in, task);
  }
  m_duhamel.loadState(in);
  m_meanLoopTemperature.value = in.f64();
}

CPulseStored* CPulseModule::findTask(const std::string& countTag) {
  const auto found = m_tasks.find(countTag);
  // A count tag that is not in the catalogue gives null, which the passes treat as "no task".
  return found == m_tasks.end() ? nullptr : &found->second;
}
