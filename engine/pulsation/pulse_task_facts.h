// The 23 pulsation tasks as everything that knows them sees them: the catalogue that counts
// their cycles, the day report, the output record and the readers of the day-data file. One row
// per task with its number (the block's task number in the day-data file), title, tags, texts
// and permitted number of full cycles. The table is built once and never changes.
#ifndef TOLMO_ENGINE_PULSATION_PULSE_TASK_FACTS_H_
#define TOLMO_ENGINE_PULSATION_PULSE_TASK_FACTS_H_

#include <string>
#include <vector>

namespace tolmo {

struct PulseTaskFacts {
  int number;             // 1 to 25 without 16 and 22, unique
  std::string title;      // the task title of the day report
  std::string count_tag;  // tag of the cycle count, the key of the catalogue
  std::string count_text;
  std::string alarm_tag;  // tag of the alarm on too many cycles
  std::string alarm_text;
  unsigned setpoint;  // permitted number of full cycles
};

// The smallest swing between a registered extremum and the opposite one; the same for every
// task.
constexpr double kPulseThreshold = 160.0;

// Every sample of a pulsation task holds two values: the measured temperature and the quantity
// whose swings are counted, both in °C.
constexpr int kPulseValueCount = 2;
inline constexpr const char* kPulseValueUnits[kPulseValueCount] = {"°C", "°C"};

// The 23 tasks in the order the catalogue is built: make-up nozzles, feedwater nozzles bottom
// and top, boron-injection lines, steam-generator lines, then the six single tasks.
const std::vector<PulseTaskFacts>& pulseTaskFacts();

// The task with that number, or nullptr.
const PulseTaskFacts* findPulseTask(int number);

// Count tags of the loop tasks for loop n (1 to 4). The catalogue has the fourth loop only on
// the feedwater nozzles.
std::string makeUpTag(int n);        // "10KBA" n "0EU905_XQ01"
std::string nozzleBottomTag(int n);  // "10LAB" n "0EU903_XQ01"
std::string nozzleTopTag(int n);     // "10LAB" n "0EU902_XQ01"
std::string boronLineTag(int n);     // "10JND" n "0EU001_XQ01"
std::string sgLineTag(int n);        // "10JNB" n "0EU003_XQ01"

// Count tags of the six single tasks.
inline constexpr char kSprayTopTag[] = "10JEF10EU915_XQ01";
inline constexpr char kSprayBottomTag[] = "10JEF10EU916_XQ01";
inline constexpr char kConnectingUnderPressurizerTag[] = "10JEF10EU926_XQ01";
inline constexpr char kConnectingAtLoopTag[] = "10JEF10EU927_XQ01";
inline constexpr char kConnectingBottomTag[] = "10JEF10EU911_XQ01";
inline constexpr char kConnectingTopTag[] = "10JEF10EU910_XQ01";

}  // namespace tolmo

#endif  // TOLMO_ENGINE_PULSATION_PULSE_TASK_FACTS_H_
