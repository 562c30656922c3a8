// The 23 pulsation tasks: their signal tags and texts, thresholds and permitted cycle counts,
// and per task the cycle-detection state and the day data it owns. The catalogue is an
// ordered map keyed by count tag, so every walk over the tasks runs in byte order of the tags.
// Looking up a tag that has no task finds nothing; nothing else can fail.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_CATALOGUE_H_
#define TOLMO_ENGINE_PULSATION_PULSE_CATALOGUE_H_

#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <string>

#include "engine/daydata/TolmoTaskDayData.h"
#include "engine/pulsation/pulse_task_facts.h"
#include "engine/runtime/report_text.h"

// A remembered sample: the start value of a task, a registered extremum or a tracker.
struct CPulseEntry {
  // "start value", "memorized max", "memorized min", or empty for any other kind.
  std::string get_TypeText() const;

  double value = 0.0;
  int64_t second = 0;  // second of the day
  int32_t kind = -1;   // -1 start value, 0 minimum, 1 maximum
  tm time{};
  std::string timeText;  // report time "YYYY.MM.DD_hh:mm:ss"
};

// One task: its signal texts, the cycle-detection state and the day data.
class CPulseStored {
 public:
  CPulseStored(const std::string& countTag, const std::string& countText,
               const std::string& alarmTag, const std::string& alarmText, double threshold,
               unsigned setpoint);

  // Registered extrema, newest first. Only the front entry is ever read, so the list is kept
  // at that one entry.
  std::deque<CPulseEntry> m_entries;
  int32_t m_count = 0;  // half-cycles registered since the engine started
  std::string m_lastTime = tolmo::kNoDataText;
  CPulseEntry m_upper;
  CPulseEntry m_lower;
  int32_t m_lastExtremum = -1;  // -1 none yet, 0 minimum, 1 maximum
  int32_t m_cycleState = -1;    // -1 no mark sent yet, 0 closed, 1 open
  std::string m_countTag;
  std::string m_countText;
  std::string m_alarmTag;
  std::string m_alarmText;
  double m_threshold;
  uint32_t m_setpoint;  // permitted full cycles
  CTolmoTaskDayData m_dayData;
};

// The quantity whose swings are counted for one task in one cycle, and its two chart values.
struct CPulseData {
  void clearData();

  std::string name;  // count tag
  double value = 0.0;
  double chartValue1 = 0.0;
  double chartValue2 = 0.0;
};

namespace tolmo {

using PulseTasks = std::map<std::string, CPulseStored>;

// Empties `tasks`, fills in the 23 tasks of the task facts and returns their number.
int initTaskList(PulseTasks& tasks);

// The title of the task with that count tag, or an empty text when there is none.
std::string get_TaskName(const PulseTasks& tasks, const std::string& countTag);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_CATALOGUE_H_
