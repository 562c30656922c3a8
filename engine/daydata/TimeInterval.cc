/*
 * Implements the closed-second intervals and the verification profile built from them. The array
 * answers lookups only after initData sets m_valid. Lookups scan the intervals in insertion order,
 * so the first interval holding a second wins.
 */
#include "engine/daydata/TimeInterval.h"

CTimeIntervalArray g_TimeInterval;

CTimeInterval::CTimeInterval(long begin, long end, double value)
    : m_begin(begin), m_end(end), m_value(value) {}

bool CTimeInterval::isValid() const { return m_end > m_begin; }

bool CTimeInterval::inPeriod(long t) const { return m_begin <= t && t <= m_end; }

long CTimeInterval::get_Length() const { return isValid() ? m_end - m_begin : 0; }

bool CTimeInterval::isIntersect(const CTimeInterval& other) const {
  // Catches the case where other strictly encloses this interval, because neither of its ends then
  // lies inside this one. For example, [5,50] against this [10,20].
  const bool covers_this = other.m_begin < m_begin && other.m_end >= m_end;
  return inPeriod(other.m_begin) || inPeriod(other.m_end) || covers_this;
}

bool CTimeInterval::operator<(const CTimeInterval& other) const {
  // For example, [0,10] < [11,20] is true, and [0,10] < [10,20] is false because the two share
  // second 10.
  return other.isValid() && other.m_begin > m_end;
}

void CTimeIntervalArray::initData(long start, double base) {
  // With start 0 and base 100, the intervals are [0,1000] at 30, [1001,3000] at 100, [3001,3100]
  // at 40, [3101,3200] at 100 and [3201,4000] at 40. Adjacent intervals meet without a gap in
  // whole seconds.
  m_intervals.emplace_back(start, start + 1000, base - 70.0);
  m_intervals.emplace_back(start + 1001, start + 3000, base);
  m_intervals.emplace_back(start + 3001, start + 3100, base - 60.0);
  m_intervals.emplace_back(start + 3101, start + 3200, base);
  m_intervals.emplace_back(start + 3201, start + 4000, base - 60.0);
  m_begin = start;
  m_end = start + 4000;
  m_valid = true;
}

bool CTimeIntervalArray::inPeriod(long t) const { return m_valid && m_begin <= t && t <= m_end; }

double CTimeIntervalArray::getValue(long t) const {
  if (!m_valid) return 0.0;
  for (const CTimeInterval& interval : m_intervals) {
    if (interval.inPeriod(t)) return interval.get_Value();
  }
  return 0.0;
}

bool CTimeIntervalArray::isBoundPoint(long t) const {
  if (!inPeriod(t)) return false;
  for (const CTimeInterval& interval : m_intervals) {
    if (interval.get_Begin() == t || interval.get_End() == t) return true;
  }
  return false;
}

bool CTimeIntervalArray::isBeforeFirstBoundPoint(long t, long d) const {
  if (!m_valid || inPeriod(t) || m_intervals.empty()) return false;
  // With the first interval beginning at 100, t = 98 and d = 2 gives true.
  return m_intervals.front().get_Begin() - t == d;
}

bool CTimeIntervalArray::isAfterFirstBoundPoint(long t, long d) const {
  if (!m_valid || inPeriod(t) || m_intervals.empty()) return false;
  // With the last interval ending at 4000, t = 4001 and d = 1 gives true.
  return t - m_intervals.back().get_End() == d;
}
