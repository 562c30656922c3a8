// The engine clock. Its time is the time stamp of the input record being processed, advanced
// once per cycle; it tells the second of the day, when a new day begins and formats times.
// All calendar conversions use the process's local time zone.
#ifndef TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_
#define TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_

#include <cstdint>
#include <ctime>
#include <string>

class CReportManager {
 public:
  // Starts at the wall clock's local time. The first record is never a change of day.
  CReportManager();

  void updateCurrentTime(const timespec& t);

  // True when the day of the month changed with the last update (month and year are not
  // compared).
  bool isTime2ChangeReport() const;

  tm getCurrentTime() const { return m_current; }
  time_t getCurrentTimeT();
  int getSecondFromStartDay() const;
  std::string getTime4Report() const;    // "YYYY.MM.DD_hh:mm:ss"
  std::string getTime4PlotFile() const;  // "DD.MM.YYYY"
  std::string getTime4Plot() const;      // seconds of the day with fraction, 9 digits

 private:
  int64_t m_nanoseconds = 0;
  tm m_current{};
  tm m_previous{};
  bool m_has_record = false;
};

double DiffTime(tm& later, tm& earlier);
std::string Sec2FormatDate(long seconds);  // "hh:mm:ss", hours may exceed 23
std::string GetTime4Report(tm& t);

#endif  // TOLMO_ENGINE_RUNTIME_REPORT_MANAGER_H_
