// A Duhamel integrator: keeps a bounded history of (second of the day, value) samples of one
// measured temperature and evaluates the two-exponential Duhamel integral of its recent changes.
// It owns its history and constants and copies them deeply. Nothing fails: NaN samples are not
// stored, an empty history gives 0.0 and a NaN integral is returned as 0.0. The history keeps
// its step points between evaluations, so an evaluation costs the step points and their
// neighbours, not the whole history.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_H_

#include <cstddef>
#include <string>
#include <utility>

#include "engine/runtime/state_codec.h"
#include "engine/stratification/duhamel_constant_sets.h"
#include "engine/stratification/duhamel_polygon.h"

class CDuhamelIntegral {
 public:
  using Sample = std::pair<long, double>;  // (second, value)

  // Empty history, type 0 and the default kernel (c1 0.835, c2 -0.165, tau1 29.87,
  // tau2 2.148, c3 0.0, window 360).
  CDuhamelIntegral();
  CDuhamelIntegral(const CDuhamelIntegral& other) = default;
  CDuhamelIntegral& operator=(const CDuhamelIntegral& other) = default;
  virtual ~CDuhamelIntegral() = default;

  // Type 0 changes nothing; types 1 to 21 store the type and its constant set; any other type
  // is stored alone and the constants stay. The history is never touched.
  virtual void InitConstant(TypeDuhamelIntegral type);

  // Stores the sample at the front (newest first) unless the value is NaN, and returns the
  // number of stored samples. A second smaller than the newest stored one means the day has
  // turned: every stored second moves 86400 s into the past first. The oldest samples beyond
  // the window are dropped. With seconds of the day (0 to 86399) the history stays ordered by
  // time, which the kept step points rely on (a history out of order is evaluated by a walk
  // over all of it). No allocation once the history has room for the window.
  std::size_t addValue(const long& second, const double& value);

  // The Duhamel integral over the history: 0.0 when empty; while the history holds fewer
  // samples than the window, the newest value (0.0 for the pulsation sets 6 to 21). The name
  // and number only identify the caller. Linear in the number of step points, no allocation.
  double Compute2(const std::string& name, int number) const;

  // The history and every constant, for the recovery checkpoint; what the history keeps beside
  // its samples is rebuilt from them on loading.
  void saveState(tolmo::StateWriter& out) const;
  void loadState(tolmo::StateReader& in);

  bool IsStartifTask() const;  // types 2 to 5
  bool IsPulseTask() const;    // types 6 to 21

  // Newest first: size(), empty(), front(), back(), [i] and iteration as with a deque.
  const tolmo::DuhamelHistory& get_History() const { return m_history; }
  TypeDuhamelIntegral get_Type() const { return m_type; }
  double get_c1() const { return m_c1; }
  double get_c2() const { return m_c2; }
  double get_tau1() const { return m_tau1; }
  double get_tau2() const { return m_tau2; }
  double get_c3() const { return m_c3; }
  double get_threshold() const { return m_threshold; }
  unsigned int get_window() const { return m_window; }

 private:
  // Finds the decay table of the time constants, with ages for twice the window, and its step
  // table for the weights.
  void attachDecays();

  tolmo::DuhamelHistory m_history;  // newest at the front, at most m_window samples
  TypeDuhamelIntegral m_type = DuhamelNone;
  double m_c1 = 0.835;
  double m_c2 = -0.165;
  double m_tau1 = 29.87;
  double m_tau2 = 2.148;
  double m_c3 = 0.0;
  double m_threshold = tolmo::kDuhamelThreshold;
  unsigned int m_window = 360;
  const tolmo::DuhamelDecayTable* m_decays = nullptr;  // shared, immutable, or none
  const tolmo::DuhamelStepTable* m_steps = nullptr;    // of m_decays and the weights, or none
};

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_H_
