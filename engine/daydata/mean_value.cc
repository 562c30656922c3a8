/*
 * Collects one cycle's readings and averages only those that are numbers; the pair form folds two
 * readings into one stored value first, so a pair counts once in the mean.
 */
#include "engine/daydata/mean_value.h"

#include <cmath>
#include <cstdint>
#include <limits>

void CMeanValue::add(double const& x) { m_values.push_back(x); }

void CMeanValue::add(double const& a, double const& b) {
  if (!std::isnan(a) && !std::isnan(b)) {
    m_values.push_back((a + b) * 0.5);
  } else if (!std::isnan(a)) {
    m_values.push_back(a);
  } else if (!std::isnan(b)) {
    m_values.push_back(b);
  } else {
    m_values.push_back(std::numeric_limits<double>::quiet_NaN());
  }
}

double CMeanValue::get_Value() const {
  const int32_t count = static_cast<int32_t>(m_values.size());
  int32_t nan_count = 0;
  double sum = 0.0;
  for (double value : m_values) {
    if (std::isnan(value)) {
      ++nan_count;
    } else {
      sum += value;
    }
  }
  // All readings NaN, or none stored at all, returns NaN here before a division by zero; {2, NaN,
  // 4} gives 6 / 2 = 3.
  if (nan_count == count) return std::numeric_limits<double>::quiet_NaN();
  return sum / static_cast<double>(count - nan_count);
}

bool CMeanValue::isHaveNaNValue() const { return haveNaNValue(m_values); }

bool haveNaNValue(const std::vector<double>& values) {
  for (double value : values) {
    if (std::isnan(value)) return true;
  }
  return false;
}
