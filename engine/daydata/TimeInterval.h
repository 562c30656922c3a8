// A piecewise-constant profile over seconds of the day: consecutive closed intervals, each with
// a value. The engine program keeps one global instance, fills it with the verification profile
// only in verification mode and hands it to the day data (CTolmoTaskDayData::set_Verification);
// while it is not filled every question answers false (or 0.0 for a value).
#ifndef TOLMO_ENGINE_DAYDATA_TIME_INTERVAL_H_
#define TOLMO_ENGINE_DAYDATA_TIME_INTERVAL_H_

#include <vector>

// A closed interval of seconds [begin, end] carrying one value.
class CTimeInterval {
 public:
  CTimeInterval() = default;
  CTimeInterval(long begin, long end, double value);
  virtual ~CTimeInterval() = default;

  long get_Begin() const { return m_begin; }
  long get_End() const { return m_end; }
  double get_Value() const { return m_value; }

  bool isValid() const;         // end > begin; a single second is not a valid interval
  bool inPeriod(long t) const;  // begin <= t <= end
  long get_Length() const;      // end - begin, or 0 when not valid
  bool isIntersect(const CTimeInterval& other) const;  // the two share at least one second
  // True when other is valid and begins after this interval ends.
  bool operator<(const CTimeInterval& other) const;

 private:
  long m_begin = 0;
  long m_end = 0;
  double m_value = 0.0;
};

// The profile: intervals in order of time and the period [m_begin, m_end] they cover.
class CTimeIntervalArray {
 public:
  CTimeIntervalArray() = default;
  virtual ~CTimeIntervalArray() = default;

  // Appends the five intervals of the verification profile for the given start second and base
  // value and marks the array filled; the covered period becomes [start, start + 4000].
  void initData(long start, double base);

  bool inPeriod(long t) const;
  // Value of the first interval holding t; 0.0 when none does.
  double getValue(long t) const;
  // True when t lies in the covered period and is the begin or end of an interval.
  bool isBoundPoint(long t) const;
  // True when t lies outside the covered period, d seconds before the first interval begins.
  bool isBeforeFirstBoundPoint(long t, long d) const;
  // True when t lies outside the covered period, d seconds after the last interval ends.
  bool isAfterFirstBoundPoint(long t, long d) const;

  const std::vector<CTimeInterval>& get_Intervals() const { return m_intervals; }
  bool isValid() const { return m_valid; }

 private:
  std::vector<CTimeInterval> m_intervals;
  long m_begin = 0;
  long m_end = 0;
  bool m_valid = false;
};

// The engine's profile: empty unless verification mode filled it at start-up.
extern CTimeIntervalArray g_TimeInterval;

#endif  // TOLMO_ENGINE_DAYDATA_TIME_INTERVAL_H_
