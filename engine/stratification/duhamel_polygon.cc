#include "engine/stratification/duhamel_polygon.h"

#include <cmath>

namespace tolmo {

namespace {

using Sample = std::pair<long, double>;

constexpr double kEpsilon = 2.220446049250313e-16;  // 2^-52

// Sums the closed-form terms of the polygon through points given in ascending order of second:
// each segment adds its slope times the kernel integrated over the segment's ages. A segment
// starts where the previous one ended, so the exponentials of a point are computed once.
class CPolygonSum {
 public:
  CPolygonSum(const DuhamelKernel& kernel, long now)
      : m_kernel(kernel),
        m_weight1(kernel.tau1 * kernel.c1),
        m_weight2(kernel.c2 * kernel.tau2),
        m_now(now) {}

  void addPoint(long second, double value) {
    const double x = static_cast<double>(-(m_now - second));
    const double e1 = std::exp(x / m_kernel.tau1);
    const double e2 = std::exp(x / m_kernel.tau2);
    if (m_hasPoint) {
      const double r = (value - m_value) / static_cast<double>(second - m_second);
      m_sum = m_sum + (m_weight1 * (e1 - m_e1) + m_weight2 * (e2 - m_e2)) * r;
    }
    m_hasPoint = true;
    m_second = second;
    m_value = value;
    m_e1 = e1;
    m_e2 = e2;
  }

  double sum() const { return m_sum; }

 private:
  const DuhamelKernel m_kernel;
  const double m_weight1;  // tau1 * c1
  const double m_weight2;  // c2 * tau2
  const long m_now;
  bool m_hasPoint = false;
  long m_second = 0;  // the previous point and its two exponentials
  double m_value = 0.0;
  double m_e1 = 0.0;
  double m_e2 = 0.0;
  double m_sum = 0.0;
};

// Walks the history oldest first through its runs (consecutive samples of one second) and
// hands the integration points to the sum as soon as they are known, so in ascending order. Of
// the candidates of one second only the oldest counts, so a run contributes at most one point:
// - its oldest sample, when the second is a step point, or when the older run is a step point
//   whose newest sample is not the oldest sample of the history (that sample marks its newer
//   neighbour);
// - otherwise its newest sample, when the newer run is a step point (its oldest sample marks
//   its older neighbour; the second newest sample of the history is such a case);
// - otherwise nothing.
class CPointWalk {
 public:
  CPointWalk(const Sample& oldest, double threshold, CPolygonSum* sum)
      : m_threshold(threshold),
        m_stepSecond(oldest.first),
        m_stepValue(oldest.second),
        m_sum(sum),
        m_second(oldest.first),
        m_oldestValue(oldest.second),
        m_newestValue(oldest.second) {
    m_sum->addPoint(m_second, m_oldestValue);
  }

  void add(const Sample& sample) {
    if (sample.first != m_second) {
      startRun(sample);
    } else {
      m_newestValue = sample.second;
      m_newestMarks = true;
    }
    if (std::fabs(sample.second - m_stepValue + kEpsilon) >= m_threshold) {
      // A second that is already a step point keeps its first value.
      if (sample.first != m_stepSecond) {
        m_stepSecond = sample.first;
        m_stepValue = sample.second;
      }
      markStep();
    }
  }

  // The newest sample is always a step point.
  void finish() { markStep(); }

 private:
  void startRun(const Sample& sample) {
    const bool marks_newer = m_stepPoint && m_newestMarks;
    m_olderSecond = m_second;
    m_olderNewestValue = m_newestValue;
    m_olderDone = m_done;
    m_second = sample.first;
    m_oldestValue = sample.second;
    m_newestValue = sample.second;
    m_stepPoint = false;
    m_newestMarks = true;
    m_done = marks_newer;
    if (marks_newer) m_sum->addPoint(m_second, m_oldestValue);
  }

  // The current run's second became a step point: the older run gives its newest sample
  // unless it gave a point already, and this run gives its oldest.
  void markStep() {
    if (m_stepPoint) return;
    m_stepPoint = true;
    if (!m_olderDone) m_sum->addPoint(m_olderSecond, m_olderNewestValue);
    if (!m_done) m_sum->addPoint(m_second, m_oldestValue);
    m_done = true;
  }

  const double m_threshold;
  long m_stepSecond;   // second of the last step point
  double m_stepValue;  // value stored for that second
  CPolygonSum* m_sum;
  // The current run.
  long m_second;
  double m_oldestValue;
  double m_newestValue;
  bool m_stepPoint = true;     // its second is a step point
  bool m_newestMarks = false;  // its newest sample is not the oldest sample of the history
  bool m_done = true;          // it gave its point
  // The older run.
  long m_olderSecond = 0;
  double m_olderNewestValue = 0.0;
  bool m_olderDone = true;
};

}  // namespace

double integrateStepPolygon(const std::deque<std::pair<long, double>>& history,
                            const DuhamelKernel& kernel, double threshold) {
  CPolygonSum sum(kernel, history.front().first);
  auto it = history.rbegin();
  CPointWalk walk(*it, threshold, &sum);
  for (++it; it != history.rend(); ++it) walk.add(*it);
  walk.finish();
  return sum.sum();
}

}  // namespace tolmo
