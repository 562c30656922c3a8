// The numbered constant sets of the Duhamel integrators: the two kernel weights and time
// constants, the direct-term weight and the window length of each of the 21 sets, with the one
// step threshold they share. Looking up a number outside 1 to 21 finds no set.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_

#include <cstdint>

// The constant set of an integrator: 0 none chosen, 1 to 5 the stratification sets, 6 to 21
// the pulsation sets. Other numbers can be stored but select no set.
enum TypeDuhamelIntegral : int32_t {
  DuhamelNone = 0,
  DuhamelType1 = 1,
  DuhamelType2 = 2,
  DuhamelType3 = 3,
  DuhamelType4 = 4,
  DuhamelType5 = 5,
  DuhamelType6 = 6,
  DuhamelType7 = 7,
  DuhamelType8 = 8,
  DuhamelType9 = 9,
  DuhamelType10 = 10,
  DuhamelType11 = 11,
  DuhamelType12 = 12,
  DuhamelType13 = 13,
  DuhamelType14 = 14,
  DuhamelType15 = 15,
  DuhamelType16 = 16,
  DuhamelType17 = 17,
  DuhamelType18 = 18,
  DuhamelType19 = 19,
  DuhamelType20 = 20,
  DuhamelType21 = 21,
};

namespace tolmo {

// Kernel c1 * exp(-s / tau1) + c2 * exp(-s / tau2) of the age s in seconds, the direct-term
// weight c3 and the number of samples a full history holds.
struct DuhamelConstantSet {
  double c1;
  double c2;
  double tau1;
  double tau2;
  double c3;
  unsigned int window;
};

// Smallest step between picked points, shared by every set (unit of the values).
constexpr double kDuhamelThreshold = 2.0;

// The set numbered `type`, or nullptr when `type` is not 1 to 21.
const DuhamelConstantSet* findDuhamelConstantSet(TypeDuhamelIntegral type);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_
