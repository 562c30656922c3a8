/*
 * Holds the pulsation task's turning points and measures their calendar times against the start of
 * a day. CPulseTaskResult wraps a CPulseCycleArray whose points are appended in call order and
 * sorted by second of day. Write puts them in the day file as an int32 count, then each point's
 * int32 type, int32 second and two doubles. saveState and loadState also carry each point's
 * calendar time. secondsToStartOfDay serves both isPrevDate and updateTime: it zeroes the day's
 * time of day, converts both moments in the zone and takes the difference.
 */
#include "engine/daydata/PulseCycle.h"

#include <algorithm>
#include <ios>

#include "engine/daydata/day_file_format.h"

namespace {

// Seconds from `moment` to the start of `day`, truncated toward zero; both are normalised.
long secondsToStartOfDay(tm& moment, tm& day, const tolmo::TimeZone& zone) {
  // These writes change the caller's `day`, so its time of day is midnight after the call.
  day.tm_hour = 0;
  day.tm_min = 0;
  day.tm_sec = 0;
  const time_t moment_seconds = zone.toSeconds(moment);
  const time_t day_seconds = zone.toSeconds(day);
  // The difference is day start minus moment, positive for a moment before the day; for example
  // 23:59:30 of the previous day gives 30.
  return static_cast<long>(difftime(day_seconds, moment_seconds));
}

}  // namespace

CStructTmWrapper& CStructTmWrapper::operator=(const tm& t) {
  // Clearing first leaves any tm fields beyond the nine copied below zeroed.
  clear();
  m_tm.tm_sec = t.tm_sec;
  m_tm.tm_min = t.tm_min;
  m_tm.tm_hour = t.tm_hour;
  m_tm.tm_mday = t.tm_mday;
  m_tm.tm_mon = t.tm_mon;
  m_tm.tm_year = t.tm_year;
  m_tm.tm_wday = t.tm_wday;
  m_tm.tm_yday = t.tm_yday;
  m_tm.tm_isdst = t.tm_isdst;
  return *this;
}

void CStructTmWrapper::clear() {
  m_tm = tm{};
  // Day of month 1 keeps the default a valid date, 1 January 1900.
  m_tm.tm_mday = 1;
}

long CStructTmWrapper::isPrevDate(tm& day, const tolmo::TimeZone& zone) {
  const long seconds = secondsToStartOfDay(m_tm, day, zone);
  // A moment on or after the start of the day gives a negative or zero difference, reported as 0.
  return seconds > 0 ? seconds : 0;
}

bool CPulseCyclePoint::Write(std::ostream* out, std::ostream& diagnostics) const {
  if (out == nullptr) return false;
  try {
    tolmo::putInt32(*out, m_type);
    tolmo::putInt32(*out, m_second);
    tolmo::putDouble(*out, m_value1);
    tolmo::putDouble(*out, m_value2);
  } catch (const std::ios_base::failure&) {
    diagnostics << "Exception writing to file" << std::endl;
    return false;
  }
  return true;
}

int CPulseCycleArray::add(Registered_type type, int const& second, tm const& time,
                          double const& value1, double const& value2) {
  CPulseCyclePoint point;
  point.m_type = type;
  point.m_second = second;
  point.m_time = time;
  point.m_value1 = value1;
  point.m_value2 = value2;
  return add(point);
}

int CPulseCycleArray::add(CPulseCyclePoint const& point) {
  m_points.push_back(point);
  return static_cast<int>(m_points.size());
}

int CPulseCycleArray::add(CPulseCycleArray const& other) {
  // Copied first: `other` may be this array.
  const std::vector<CPulseCyclePoint> points = other.m_points;
  m_points.insert(m_points.end(), points.begin(), points.end());
  return static_cast<int>(m_points.size());
}

bool CPulseCycleArray::Write(std::ostream* out, std::ostream& diagnostics) const {
  if (out == nullptr) return false;
  tolmo::putInt32(*out, static_cast<int32_t>(m_points.size()));
  // Each point's result is ignored, so any non-null stream yields true even when points fail.
  for (const CPulseCyclePoint& point : m_points) point.Write(out, diagnostics);
  return true;
}

int CPulseTaskResult::add(Registered_type type, int const& second, tm const& time,
                          double const& value1, double const& value2) {
  return m_points.add(type, second, time, value1, value2);
}

// Points of earlier days carry negative seconds after updateTime, so they sort to the front.
void CPulseTaskResult::sort() { std::sort(m_points.m_points.begin(), m_points.m_points.end()); }

std::unique_ptr<CTaskResult> CPulseTaskResult::clone() const {
  return std::make_unique<CPulseTaskResult>(*this);
}

void CPulseTaskResult::saveState(tolmo::StateWriter& out) const {
  CTaskResult::saveState(out);
  out.count(m_points.m_points.size());
  for (const CPulseCyclePoint& point : m_points.m_points) {
    // The state order (second, type, values, time) differs from Write's (type, second); loadState
    // reads in this state order.
    out.i32(point.m_second);
    out.i32(point.m_type);
    out.f64(point.m_value1);
    out.f64(point.m_value2);
    out.time(point.m_time.m_tm);
  }
}

void CPulseTaskResult::loadState(tolmo::StateReader& in) {
  CTaskResult::loadState(in);
  m_points.m_points.assign(in.count(1), CPulseCyclePoint());
  for (CPulseCyclePoint& point : m_points.m_points) {
    point.m_second = in.i32();
    point.m_type = static_cast<Registered_type>(in.i32());
    point.m_value1 = in.f64();
    point.m_value2 = in.f64();
    point.m_time.m_tm = in.time();
  }
}

int CPulseTaskResult::updateTime(tm& day, const tolmo::TimeZone& zone) {
  int changed = 0;
  for (CPulseCyclePoint& point : m_points.m_points) {
    const long seconds = secondsToStartOfDay(point.m_time.m_tm, day, zone);
    // Only points before the start of `day` change: a point 90 seconds before midnight gets second
    // -90, and later points keep theirs.
    if (seconds > 0) {
      point.m_second = static_cast<int>(-seconds);
      ++changed;
    }
  }
  return changed;
}
