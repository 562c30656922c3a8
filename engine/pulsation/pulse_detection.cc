#include "engine/pulsation/pulse_detection.h"

#include <cmath>

#include "engine/daydata/PulseCycle.h"

namespace tolmo {
namespace {

// One call of calcPulse2: the task, the current entry and the chart values of the sample.
class Sample {
 public:
  Sample(CPulseStored* task, const CPulseEntry& current, double chart1, double chart2)
      : task_(*task), current_(current), chart_{chart1, chart2} {}

  void detect();

 private:
  bool offer(bool thin) {
    return task_.m_dayData.add(static_cast<int>(current_.second), chart_, 2, thin);
  }
  void start();
  void trackLower(bool ok);
  void registerExtremum(CPulseEntry& extremum, int32_t kind);
  void remember(const CPulseEntry& extremum);
  void sendMarks(const CPulseEntry& extremum, int32_t kind);
  void mark(int32_t kind, int64_t second, const tm& time, double value);

  CPulseStored& task_;
  const CPulseEntry& current_;
  const double chart_[2];
};

void Sample::detect() {
  if (task_.m_entries.empty()) return start();
  CPulseEntry& upper = task_.m_upper;
  const bool thin = defaultThinFlag(static_cast<int>(current_.second));
  if (current_.value > upper.value + kPulseEpsilon) {
    upper = current_;
    return trackLower(offer(thin));
  }
  // A NaN value counts as a fall that is not significant and never registers a maximum. Any
  // other value is tested as it stands: an infinite value held at the tracker's infinity gives
  // a NaN difference, which is a significant fall.
  if (std::isnan(current_.value) ||
      upper.value - current_.value < kPulseEpsilon + task_.m_threshold) {
    return trackLower(false);
  }
  bool sample_thin = thin;
  if (task_.m_lastExtremum != 1) {
    registerExtremum(upper, 1);
    sample_thin = false;
  }
  offer(sample_thin);
  upper = current_;
}

// The first sample starts the task; a NaN start value counts as 0.
void Sample::start() {
  CPulseEntry first = current_;
  if (std::isnan(first.value)) first.value = 0.0;
  task_.m_entries.push_front(first);
  task_.m_lower = first;
  task_.m_upper = first;
  offer(false);
}

// Reached from a rise (ok: whether its sample was stored) and from a fall that is not
// significant (ok false).
void Sample::trackLower(bool ok) {
  CPulseEntry& lower = task_.m_lower;
  const bool thin = defaultThinFlag(static_cast<int>(current_.second));
  if (current_.value + kPulseEpsilon < lower.value) {
    lower = current_;
    offer(true);
  } else if (current_.value - lower.value >= kPulseEpsilon + task_.m_threshold) {
    bool sample_thin = thin;
    if (task_.m_lastExtremum != 0) {
      registerExtremum(lower, 0);
      sample_thin = false;
    }
    offer(sample_thin);
    lower = current_;
  } else if (!ok) {
    offer(thin);
  }
}

void Sample::registerExtremum(CPulseEntry& extremum, int32_t kind) {
  extremum.kind = kind;
  remember(extremum);
  ++task_.m_count;
  task_.m_lastTime = current_.timeText;
  task_.m_lastExtremum = kind;
  sendMarks(extremum, kind);
}

// An extremum of the same time text as the front entry replaces it. Only the front entry is
// ever read, so the list keeps that one entry.
void Sample::remember(const CPulseEntry& extremum) {
  std::deque<CPulseEntry>& entries = task_.m_entries;
  if (!entries.empty() && entries.front().timeText == extremum.timeText) {
    entries.front() = extremum;
  } else {
    entries.push_front(extremum);
  }
  while (entries.size() > 1) entries.pop_back();
}

void Sample::sendMarks(const CPulseEntry& extremum, int32_t kind) {
  int32_t& state = task_.m_cycleState;
  if (task_.m_count % 2 == 0) {
    if (state != 0) return;
    state = 1;
    return mark(1, current_.second, current_.time, current_.value);
  }
  state = state == 0 ? 1 : 0;
  mark(state, extremum.second, extremum.time, extremum.value);
  if (kind == 1 && state == 1) {
    state = 0;
    mark(0, extremum.second + 1, extremum.time, extremum.value);
  }
}

void Sample::mark(int32_t kind, int64_t second, const tm& time, double value) {
  auto* result = static_cast<CPulseTaskResult*>(task_.m_dayData.get_Result());
  result->add(static_cast<Registered_type>(kind), static_cast<int>(second), time, value, 0.0);
}

}  // namespace
}  // namespace tolmo

bool tolmo::defaultThinFlag(int second) { return !(second % 3600 == 0 || second == 86399); }

void calcPulse2(CPulseStored* task, double value, const std::string& timeText, int second,
                const tm& time, double chartValue1, double chartValue2) {
  CPulseEntry current;
  current.value = value;
  current.second = second;
  current.kind = -1;
  current.time = time;
  current.timeText = timeText;
  tolmo::detectPulse(task, current, chartValue1, chartValue2);
}

void tolmo::detectPulse(CPulseStored* task, const CPulseEntry& current, double chartValue1,
                        double chartValue2) {
  Sample(task, current, chartValue1, chartValue2).detect();
}
