// The engine clock. Its time is the time stamp of the input record being processed, advanced
// once per cycle; it tells the second of the day, when a new day begins and formats times.
// Calendar conversions use the zone it is given (the engine gives the process's local zone).
#ifndef TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_
#define TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_

#include <cstdint>
#include <ctime>
#include <string>

#include "engine/runtime/state_codec.h"
#include "engine/runtime/time_zone.h"

class CReportManager {
 public:
  // Starts at the wall clock's time. The first record is never a change of day. The zone is
  // not owned and must outlive the clock.
  explicit CReportManager(const tolmo::TimeZone& zone = tolmo::localTimeZone());

  void updateCurrentTime(const timespec& t);

  // True when the calendar date (day, month or year) changed with the last update.
  bool isTime2ChangeReport() const;

  tm getCurrentTime() const { return m_current; }
  time_t getCurrentTimeT();
  const tolmo::TimeZone& get_TimeZone() const { return *m_zone; }
  int getSecondFromStartDay() const;
  std::string getTime4Report() const;  // "YYYY.MM.DD_hh:mm:ss"
  // The same into `text`, whose storage is reused.
  void getTime4Report(std::string& text) const;
  std::string getTime4PlotFile() const;  // "DD.MM.YYYY"
  std::string getTime4Plot() const;      // seconds of the day with fraction, 9 digits

  // The current and previous times, for the recovery checkpoint (the zone is not saved).
  void saveState(tolmo::StateWriter& out) const;
  void loadState(tolmo::StateReader& in);

 private:
  const tolmo::TimeZone* m_zone;
  int64_t m_nanoseconds = 0;
  tm m_current{};
  tm m_previous{};
  bool m_has_record = false;
};

// Both are converted (and normalised) in `zone`.
double DiffTime(tm& later, tm& earlier, const tolmo::TimeZone& zone = tolmo::localTimeZone());
std::string Sec2FormatDate(long seconds);  // "hh:mm:ss", hours may exceed 23
std::string GetTime4Report(tm& t);

namespace tolmo {

// The date of `t` as getTime4PlotFile writes it: "DD.MM.YYYY".
std::string plotFileDate(const tm& t);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_
