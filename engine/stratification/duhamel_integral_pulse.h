// The thirty-four Duhamel integrators of the pulsation tasks, each with its pulsation constant
// set, addressed by constant-set type and element index. It owns the integrators and copies
// them deeply. A type and index that address no integrator store nothing and compute 0.0.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_PULSE_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_PULSE_H_

#include <array>
#include <cstddef>
#include <string>

#include "engine/stratification/DuhamelIntegral.h"

class CDuhamelIntegralPulse {
 public:
  // Gives every integrator its constant set by the BaseFunc20 setting (`base_func20`: it is not
  // 0).
  explicit CDuhamelIntegralPulse(bool base_func20);
  CDuhamelIntegralPulse(const CDuhamelIntegralPulse& other) = default;
  CDuhamelIntegralPulse& operator=(const CDuhamelIntegralPulse& other) = default;
  virtual ~CDuhamelIntegralPulse() = default;

  // (Re)gives every integrator its constant set by the BaseFunc20 setting: when it is not 0
  // the pairs 7/8, 14/15, 16/17, 18/19 and 20/21 use the sets 8, 14, 16, 19 and 21, else 7, 15,
  // 17, 18 and 20. Histories are kept. Without an argument the setting given last is used.
  virtual void InitConstant();
  void InitConstant(bool base_func20);

  // Feeds the sample to the addressed integrator and returns its number of samples after the
  // call, or 0 when type and index address none.
  std::size_t addValue(TypeDuhamelIntegral type, int index, const long& second,
                       const double& value);

  // c3 * t + D of the addressed integrator (c3 * t - D for type 13), where D is its integral;
  // 0.0 when type and index address none. The name only identifies the caller.
  double Compute(const std::string& name, TypeDuhamelIntegral type, const double& t,
                 int index) const;

  // The integrator that type and index address, or nullptr. The two types of a pair address
  // the same integrator. Types 6, 9, 10, 11 and 14 to 17 ignore the index; types 7, 8 and 18 to
  // 21 take 0 to 3, types 12 and 13 take 0 to 7 (a negative index is out of range).
  const CDuhamelIntegral* get_Integral(TypeDuhamelIntegral type, int index) const;
  // Every integrator with its history, for the recovery checkpoint.
  void saveState(tolmo::StateWriter& out) const;
  void loadState(tolmo::StateReader& in);
  CDuhamelIntegral* get_Integral(TypeDuhamelIntegral type, int index);

 private:
  // Every integrator in member order, as the checkpoint holds them.
  template <class Set, class Action>
  static void forEachIntegrator(Set& set, Action action);
  // The one addressing rule behind both get_Integral overloads.
  template <class Self>
  static auto address(Self& self, TypeDuhamelIntegral type, int index) -> decltype(&self.m_type6);

  bool m_baseFunc20;
  CDuhamelIntegral m_type6;
  CDuhamelIntegral m_type11;
  std::array<CDuhamelIntegral, 4> m_types7and8;
  CDuhamelIntegral m_type9;
  CDuhamelIntegral m_type10;
  CDuhamelIntegral m_types14and15;
  CDuhamelIntegral m_types16and17;
  std::array<CDuhamelIntegral, 8> m_type12;
  std::array<CDuhamelIntegral, 8> m_type13;
  std::array<CDuhamelIntegral, 4> m_types18and19;
  std::array<CDuhamelIntegral, 4> m_types20and21;
};

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_INTEGRAL_PULSE_H_
