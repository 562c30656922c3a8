// The mean of the readings of one quantity within one cycle, ignoring NaN readings (the
// engine's mark of a missing or invalid value). No valid reading gives NaN again.
#ifndef TOLMO_ENGINE_DAYDATA_MEAN_VALUE_H_
#define TOLMO_ENGINE_DAYDATA_MEAN_VALUE_H_

#include <vector>

class CMeanValue {
 public:
  // Stores x as it is, NaN included.
  void add(double const& x);
  // Stores one value for a pair of readings: their mean, the one that is a number, or NaN.
  void add(double const& a, double const& b);
  // The mean of the stored values that are numbers; NaN when there is none.
  double get_Value() const;
  bool isHaveNaNValue() const;
  void clear() { m_values.clear(); }

 private:
  std::vector<double> m_values;
};

// True when at least one element is NaN.
bool haveNaNValue(const std::vector<double>& values);

#endif  // TOLMO_ENGINE_DAYDATA_MEAN_VALUE_H_
