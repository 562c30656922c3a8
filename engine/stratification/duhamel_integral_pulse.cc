/*
 * Routes samples and evaluations to the pulsation integrators by constant-set type and index, and
 * saves and loads them all in one fixed order. The constructor and InitConstant give each
 * integrator its set, with the stored BaseFunc20 flag choosing one type of each pair. addValue and
 * Compute find the integrator through address, which both get_Integral overloads share, and do
 * nothing when it finds none. saveState writes the flag, then every integrator through
 * forEachIntegrator, and loadState reads them back in that same order, so the two must stay in
 * step.
 */
#include "engine/stratification/duhamel_integral_pulse.h"

namespace {

// The element `index` of `elements`, or nullptr when the index is out of range (a negative
// index compares as a large unsigned number).
template <class Array>
auto element(Array& elements, int index) -> decltype(&elements[0]) {
  if (static_cast<unsigned int>(index) >= elements.size()) return nullptr;
  return &elements[static_cast<std::size_t>(index)];
}

}  // namespace

CDuhamelIntegralPulse::CDuhamelIntegralPulse(bool base_func20) : m_baseFunc20(base_func20) {
  // Called by qualified name, so it never dispatches to an override.
  CDuhamelIntegralPulse::InitConstant();
}

void CDuhamelIntegralPulse::InitConstant() { InitConstant(m_baseFunc20); }

void CDuhamelIntegralPulse::InitConstant(bool base_func20) {
  m_baseFunc20 = base_func20;
  const bool base = base_func20;
  m_type6.InitConstant(DuhamelType6);
  // One loop sets the three arrays of four, so they must keep the same size.
  for (std::size_t i = 0; i < m_types7and8.size(); ++i) {
    m_types7and8[i].InitConstant(base ? DuhamelType8 : DuhamelType7);
    m_types18and19[i].InitConstant(base ? DuhamelType19 : DuhamelType18);
    m_types20and21[i].InitConstant(base ? DuhamelType21 : DuhamelType20);
  }
  // m_type12 and m_type13 share this loop and must both keep eight elements.
  for (std::size_t i = 0; i < m_type12.size(); ++i) {
    m_type12[i].InitConstant(DuhamelType12);
    m_type13[i].InitConstant(DuhamelType13);
  }
  m_type9.InitConstant(DuhamelType9);
  m_type10.InitConstant(DuhamelType10);
  m_type11.InitConstant(DuhamelType11);
  m_types14and15.InitConstant(base ? DuhamelType14 : DuhamelType15);
  m_types16and17.InitConstant(base ? DuhamelType16 : DuhamelType17);
}

std::size_t CDuhamelIntegralPulse::addValue(TypeDuhamelIntegral type, int index, const long& second,
                                            const double& value) {
  CDuhamelIntegral* integral = get_Integral(type, index);
  // A 0 here cannot be told apart from an integrator whose window is 0, which also returns 0.
  return integral == nullptr ? 0 : integral->addValue(second, value);
}

double CDuhamelIntegralPulse::Compute(const std::string& name, TypeDuhamelIntegral type,
                                      const double& t, int index) const {
  const CDuhamelIntegral* integral = get_Integral(type, index);
  if (integral == nullptr) return 0.0;
  const double d = integral->Compute2(name, index);
  // For type 13 the integral is subtracted: with set 13's c3 of 1.634, t 10 and D 2, the result is
  // 16.34 - 2 = 14.34.
  if (type == DuhamelType13) return integral->get_c3() * t - d;
  return integral->get_c3() * t + d;
}

// A template on Self lets one switch serve the const and non-const object, returning a pointer of
// matching constness.
template <class Self>
auto CDuhamelIntegralPulse::address(Self& self, TypeDuhamelIntegral type, int index)
    -> decltype(&self.m_type6) {
  // The two types of a pair fall through to one case, so either type reaches the same integrator
  // whatever the BaseFunc20 setting.
  switch (type) {
    case DuhamelType6:
      return &self.m_type6;
    case DuhamelType9:
      return &self.m_type9;
    case DuhamelType10:
      return &self.m_type10;
    case DuhamelType11:
      return &self.m_type11;
    case DuhamelType14:
    case DuhamelType15:
      return &self.m_types14and15;
    case DuhamelType16:
    case DuhamelType17:
      return &self.m_types16and17;
    case DuhamelType7:
    case DuhamelType8:
      // The array cases return nullptr for an index outside the array.
      return element(self.m_types7and8, index);
    case DuhamelType12:
      return element(self.m_type12, index);
    case DuhamelType13:
      return element(self.m_type13, index);
    case DuhamelType18:
    case DuhamelType19:
      return element(self.m_types18and19, index);
    case DuhamelType20:
    case DuhamelType21:
      return element(self.m_types20and21, index);
    // Type 0, the stratification types 1 to 5 and every unlisted number address nothing.
    default:
      return nullptr;
  }
}

const CDuhamelIntegral* CDuhamelIntegralPulse::get_Integral(TypeDuhamelIntegral type,
                                                            int index) const {
  return address(*this, type, index);
}

CDuhamelIntegral* CDuhamelIntegralPulse::get_Integral(TypeDuhamelIntegral type, int index) {
  return address(*this, type, index);
}

// This order, which follows the member declarations (m_type11 before m_types7and8), is the
// checkpoint layout; reordering or adding integrators changes what loadState reads.
template <class Set, class Action>
void CDuhamelIntegralPulse::forEachIntegrator(Set& set, Action action) {
  action(set.m_type6);
  action(set.m_type11);
  for (auto& integrator : set.m_types7and8) action(integrator);
  action(set.m_type9);
  action(set.m_type10);
  action(set.m_types14and15);
  action(set.m_types16and17);
  for (auto& integrator : set.m_type12) action(integrator);
  for (auto& integrator : set.m_type13) action(integrator);
  for (auto& integrator : set.m_types18and19) action(integrator);
  for (auto& integrator : set.m_types20and21) action(integrator);
}

void CDuhamelIntegralPulse::saveState(tolmo::StateWriter& out) const {
  // The flag comes first, then thirty-four integrator states.
  out.boolean(m_baseFunc20);
  forEachIntegrator(*this,
                    [&out](const CDuhamelIntegral& integrator) { integrator.saveState(out); });
}

void CDuhamelIntegralPulse::loadState(tolmo::StateReader& in) {
  // InitConstant is not called here, because each integrator's loadState restores its own type and
  // constants.
  m_baseFunc20 = in.boolean();
  forEachIntegrator(*this, [&in](CDuhamelIntegral& integrator) { integrator.loadState(in); });
}
