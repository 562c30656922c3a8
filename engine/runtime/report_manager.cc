/*
 * Keeps the engine clock as calendar times converted in the given zone, and formats them for
 * reports, plot files and plot axes. updateCurrentTime() moves the current time to previous and
 * sets the new one. isTime2ChangeReport() compares the two dates, and the getters read only the
 * current time and its nanoseconds.
 */
#include "engine/runtime/report_manager.h"

#include <cstdio>
#include <sstream>

namespace {

// Writes the report time of `t` into `text`.
void formatReportTime(const tm& t, char (&text)[64]) {
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: tm_year 124, tm_mon 2,
  // tm_mday 5 at 10:07:09 gives "2024.03.05_10:07:09".
  std::snprintf(text, sizeof text, "%04d.%02d.%02d_%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

std::string formatReportTime(const tm& t) {
  char text[64];
  formatReportTime(t, text);
  return text;
}

}  // namespace

CReportManager::CReportManager(const tolmo::TimeZone& zone)
    : m_zone(&zone), m_current(zone.toCalendar(time(nullptr))) {}

void CReportManager::updateCurrentTime(const timespec& t) {
  const tm previous = m_current;
  m_current = m_zone->toCalendar(t.tv_sec);
  // The first record has no predecessor: the wall-clock start time must not make it a change
  // of day, or a replay would switch (and write) its first day files at once.
  m_previous = m_has_record ? previous : m_current;
  m_has_record = true;
  m_nanoseconds = t.tv_nsec;
}

bool CReportManager::isTime2ChangeReport() const {
  return m_previous.tm_mday != m_current.tm_mday || m_previous.tm_mon != m_current.tm_mon ||
         m_previous.tm_year != m_current.tm_year;
}

time_t CReportManager::getCurrentTimeT() { return m_zone->toSeconds(m_current); }

int CReportManager::getSecondFromStartDay() const {
  // Taken from the calendar fields: 10:07:09 gives 36000 + 420 + 9 = 36429.
  return m_current.tm_hour * 3600 + m_current.tm_min * 60 + m_current.tm_sec;
}

std::string CReportManager::getTime4Report() const { return formatReportTime(m_current); }

void CReportManager::getTime4Report(std::string& text) const {
  char buffer[64];
  formatReportTime(m_current, buffer);
  text.assign(buffer);
}

std::string CReportManager::getTime4PlotFile() const { return tolmo::plotFileDate(m_current); }

std::string CReportManager::getTime4Plot() const {
  std::ostringstream text;
  text.precision(9);
  // Nine significant digits in all, so 36429 s with 500000000 ns gives "36429.5", and late in the
  // day about four fraction digits remain.
  text << getSecondFromStartDay() + static_cast<double>(m_nanoseconds) / 1000000000.0;
  return text.str();
}

void CReportManager::saveState(tolmo::StateWriter& out) const {
  out.i64(m_nanoseconds);
  out.time(m_current);
  out.time(m_previous);
  out.boolean(m_has_record);
}

// Reads the fields in the order saveState writes them.
void CReportManager::loadState(tolmo::StateReader& in) {
  m_nanoseconds = in.i64();
  m_current = in.time();
  m_previous = in.time();
  m_has_record = in.boolean();
}

double DiffTime(tm& later, tm& earlier, const tolmo::TimeZone& zone) {
  return difftime(zone.toSeconds(later), zone.toSeconds(earlier));
}

std::string Sec2FormatDate(long seconds) {
  char text[64];
  // Hours are not wrapped: 90061 gives "25:01:01".
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds % 3600 / 60,
                seconds % 3600 % 60);
  return text;
}

std::string GetTime4Report(tm& t) { return formatReportTime(t); }

namespace tolmo {

std::string plotFileDate(const tm& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
  return text;
}

}  // namespace tolmo
