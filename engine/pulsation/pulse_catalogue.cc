#include "engine/pulsation/pulse_catalogue.h"

namespace tolmo {
namespace {

// A task keeps two values per sample (the raw temperature and the counted quantity), each
// with the default dead band.
CPulseStored build(const PulseTaskFacts& facts) {
  CPulseStored task(facts.count_tag, facts.count_text, facts.alarm_tag, facts.alarm_text,
                    kPulseThreshold, facts.setpoint);
  task.m_dayData.m_name = facts.title;
  task.m_dayData.m_id = facts.number;
  task.m_dayData.m_valueCount = kPulseValueCount;
  task.m_dayData.set_Ustav();
  return task;
}

}  // namespace
}  // namespace tolmo

std::string CPulseEntry::get_TypeText() const {
  switch (kind) {
    case -1:
      return "start value";
    case 0:
      return "memorized min";
    case 1:
      return "memorized max";
    default:
      return std::string();
  }
}

CPulseStored::CPulseStored(const std::string& countTag, const std::string& countText,
                           const std::string& alarmTag, const std::string& alarmText,
                           double threshold, unsigned setpoint)
    : m_countTag(countTag),
      m_countText(countText),
      m_alarmTag(alarmTag),
      m_alarmText(alarmText),
      m_threshold(threshold),
      m_setpoint(setpoint),
      m_dayData(TaskTypePulse) {}

void CPulseData::clearData() {
  value = 0.0;
  chartValue1 = 0.0;
  chartValue2 = 0.0;
}

int tolmo::initTaskList(PulseTasks& tasks) {
  tasks.clear();
  // A tag already in the map keeps its first record.
  for (const PulseTaskFacts& facts : pulseTaskFacts()) tasks.emplace(facts.count_tag, build(facts));
  return static_cast<int>(tasks.size());
}

std::string tolmo::get_TaskName(const PulseTasks& tasks, const std::string& countTag) {
  const auto found = tasks.find(countTag);
  return found == tasks.end() ? std::string() : found->second.m_dayData.m_name;
}
