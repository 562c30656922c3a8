// The result set of a pulsation task: the turning points of the temperature swings registered
// during the day, each with its kind, second of the day, value and calendar time. Written as
// a point-list block (int32 count, then 24-byte point records) inside the day-data block.
// A point that fails to write reports "Exception writing to file" and the list goes on.
#ifndef TOLMO_ENGINE_DAYDATA_PULSE_CYCLE_H_
#define TOLMO_ENGINE_DAYDATA_PULSE_CYCLE_H_

#include <ctime>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/TaskResult.h"
#include "engine/runtime/time_zone.h"

enum Registered_type : int32_t { RegisteredNone = -1, Registered0 = 0, Registered1 = 1 };

// A calendar time; the default is 1 January 1900, 00:00:00.
class CStructTmWrapper {
 public:
  CStructTmWrapper() { clear(); }
  explicit CStructTmWrapper(const tm& t) { *this = t; }
  CStructTmWrapper& operator=(const tm& t);
  void clear();

  // Seconds from this moment to the start of `day` (whose time of day is set to 0), truncated
  // toward zero; 0 when not positive. Both are normalised in place by the conversion in `zone`.
  long isPrevDate(tm& day, const tolmo::TimeZone& zone = tolmo::localTimeZone());

  tm m_tm;
};

class CPulseCyclePoint {
 public:
  virtual ~CPulseCyclePoint() = default;

  // False for a null stream or a stream failure, which is reported on `diagnostics`.
  bool Write(std::ostream* out, std::ostream& diagnostics) const;
  bool operator<(const CPulseCyclePoint& other) const { return m_second < other.m_second; }
  std::string get_FormatString() const { return std::string(); }
  void clear() { *this = CPulseCyclePoint(); }

  int m_second = 0;  // negative for a point before the start of the current day
  Registered_type m_type = RegisteredNone;
  double m_value1 = 0.0;
  double m_value2 = 0.0;
  CStructTmWrapper m_time;
};

class CPulseCycle {
 public:
  virtual ~CPulseCycle() = default;
  void set_PointS(const CPulseCyclePoint& point) { m_start = point; }
  void set_PointE(const CPulseCyclePoint& point) { m_end = point; }
  void clear() { *this = CPulseCycle(); }

  int m_number = 0;
  CPulseCyclePoint m_start;
  CPulseCyclePoint m_end;
};

class CPulseCycleArray {
 public:
  virtual ~CPulseCycleArray() = default;

  int add(Registered_type type, int const& second, tm const& time, double const& value1,
          double const& value2);
  int add(CPulseCyclePoint const& point);
  int add(CPulseCycleArray const& other);
  void clear() { m_points.clear(); }
  // A point that fails to write is reported on `diagnostics` and the list goes on.
  bool Write(std::ostream* out, std::ostream& diagnostics) const;

  // Points are not paired into cycles: these answer with nothing.
  void get_CycleData(std::vector<CPulseCycle>& cycles) const { cycles.clear(); }
  void get_BoundCycleData(std::vector<CPulseCycle>& /*cycles*/) const {}
  bool recalcCycleNomer() { return true; }

  std::vector<CPulseCyclePoint> m_points;
};

class CPulseTaskResult : public CTaskResult {
 public:
  CPulseTaskResult() : CTaskResult(TaskTypePulse) {}

  int add(Registered_type type, int const& second, tm const& time, double const& value1,
          double const& value2);
  int add(CPulseCyclePoint const& point) { return m_points.add(point); }
  int add(CPulseCycleArray const& points) { return m_points.add(points); }

  bool Write(std::ostream* out) override { return m_points.Write(out, get_Diagnostics()); }
  void clear() override { m_points.clear(); }
  unsigned size() const override { return static_cast<unsigned>(m_points.m_points.size()); }
  void sort() override;
  std::unique_ptr<CTaskResult> clone() const override;
  void saveState(tolmo::StateWriter& out) const override;
  void loadState(tolmo::StateReader& in) override;

  // Gives the points of earlier days the negative second they have relative to the start of
  // `day` in `zone`; returns how many points changed.
  int updateTime(tm& day, const tolmo::TimeZone& zone = tolmo::localTimeZone());

  const std::vector<CPulseCyclePoint>& get_Points() const { return m_points.m_points; }

 private:
  CPulseCycleArray m_points;
};

#endif  // TOLMO_ENGINE_DAYDATA_PULSE_CYCLE_H_
