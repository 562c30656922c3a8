/*
 * Recomputes a CDuhamelIntegral's result from a copy of its sample history, newest first, for the
 * tests to compare against. StepPoints keeps the oldest sample, every sample that differs from the
 * last kept one by at least the threshold, and the newest. IntegrationPoints adds each kept
 * sample's two neighbours. Integrate then sums the two-term exponential kernel over consecutive
 * points in ascending seconds.
 */
#include "tests/stratification/duhamel_reference.h"

#include <cmath>
#include <cstddef>
#include <deque>
#include <iterator>
#include <map>
#include <utility>

namespace tolmo {

namespace {

using Sample = std::pair<long, double>;
using History = std::deque<Sample>;       // h[0] newest
using PointSet = std::map<long, double>;  // keyed by second; insert keeps an existing key

constexpr double kEpsilon = 2.220446049250313e-16;

PointSet StepPoints(const History& h, double threshold) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(h.size());
  PointSet s;
  s.insert(h[n - 1]);
  long last = h[n - 1].first;
  for (std::ptrdiff_t j = n - 2; j >= 0; --j) {
    const double v_last = s.at(last);
    if (std::fabs(h[j].second - v_last + kEpsilon) >= threshold) {
      s.insert(h[j]);
      last = h[j].first;
    }
  }
  s.insert(h[0]);
  return s;
}

// The unconditional h[1] needs at least two samples. Repeated seconds collapse, because a map
// insert keeps an existing key.
PointSet IntegrationPoints(const History& h, const PointSet& s) {
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(h.size());
  PointSet p;
  p.insert(h[n - 1]);
  for (std::ptrdiff_t j = n - 2; j >= 0; --j) {
    if (s.count(h[j].first) == 0) continue;
    p.insert(h[j + 1]);
    p.insert(h[j]);
    if (j > 0) p.insert(h[j - 1]);
  }
  p.insert(h[1]);
  p.insert(h[0]);
  return p;
}

double Integrate(const PointSet& p, long t, const CDuhamelIntegral& k) {
  double d = 0.0;
  auto a = p.begin();
  for (auto b = std::next(a); b != p.end(); a = b, ++b) {
    const long t_a = a->first;
    const long t_b = b->first;
    // Map keys are distinct and ascending, so t_b > t_a and the slope's divisor is positive.
    const double r = (b->second - a->second) / static_cast<double>(t_b - t_a);
    // x is minus the age relative to the newest second t, so it is never positive for points in
    // the history.
    const double x_a = static_cast<double>(-(t - t_a));
    const double x_b = static_cast<double>(-(t - t_b));
    d = d +
        (k.get_tau1() * k.get_c1() * (std::exp(x_b / k.get_tau1()) - std::exp(x_a / k.get_tau1())) +
         k.get_c2() * k.get_tau2() *
             (std::exp(x_b / k.get_tau2()) - std::exp(x_a / k.get_tau2()))) *
            r;
  }
  return d;
}

std::vector<long> Seconds(const PointSet& set) {
  std::vector<long> seconds;
  for (const auto& point : set) seconds.push_back(point.first);
  return seconds;
}

// The integrator's samples, newest first, in a container of the reference's own.
History Samples(const CDuhamelIntegral& integral) {
  return History(integral.get_History().begin(), integral.get_History().end());
}

}  // namespace

std::vector<long> ReferenceStepSeconds(const CDuhamelIntegral& integral) {
  return Seconds(StepPoints(Samples(integral), integral.get_threshold()));
}

std::vector<long> ReferenceIntegrationSeconds(const CDuhamelIntegral& integral) {
  const History h = Samples(integral);
  return Seconds(IntegrationPoints(h, StepPoints(h, integral.get_threshold())));
}

double ReferenceCompute2(const CDuhamelIntegral& integral) {
  const History h = Samples(integral);
  const std::size_t n = h.size();
  if (n == 0) return 0.0;
  // Until the window is full, the result depends only on the type: 0.0 or the newest sample.
  if (n < integral.get_window()) {
    const int type = integral.get_Type();
    return (type >= 6 && type <= 21) ? 0.0 : h[0].second;
  }
  const PointSet s = StepPoints(h, integral.get_threshold());
  const PointSet p = IntegrationPoints(h, s);
  const double d = Integrate(p, h[0].first, integral);
  return std::isnan(d) ? 0.0 : d;
}

}  // namespace tolmo
