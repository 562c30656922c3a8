// The numbered constant sets of the Duhamel integrators: the two kernel weights and time
// constants, the direct-term weight and the window length of each of the 21 sets, with the one
// step threshold they share. Looking up a number outside 1 to 21 finds no set. Beside them, the
// decay tables that the integrators of one pair of time constants share.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_

#include <cstdint>
#include <vector>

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

// exp(-s / tau1) and exp(-s / tau2) for the whole-second ages s = 0 to ages() - 1, each computed
// as std::exp(static_cast<double>(-s) / tau), the very expression of the evaluation, so a value
// taken from the table has the bits of the value computed in its place. Immutable once built.
class DuhamelDecayTable {
 public:
  DuhamelDecayTable(double tau1, double tau2, long ages);

  double tau1() const { return tau1_; }
  double tau2() const { return tau2_; }
  long ages() const { return ages_; }
  // The two exponentials of the age `age` (0 <= age < ages()), side by side.
  const double* decays(long age) const { return &decays_[static_cast<std::size_t>(2 * age)]; }

 private:
  double tau1_;
  double tau2_;
  long ages_;
  std::vector<double> decays_;  // exp(-s / tau1), exp(-s / tau2) for s = 0, 1, ...
};

// For one kernel, w1 * (e1(s) - e1(s + 1)) + w2 * (e2(s) - e2(s + 1)) for the whole-second ages
// s = 0 to ages() - 1, e1 and e2 from a decay table and the weights w1 = tau1 * c1 and
// w2 = c2 * tau2: the kernel integrated over a segment of the polygon one second long, evaluated
// by the very expression of the evaluation, so a value taken from the table has the bits of the
// value computed in its place. Immutable once built.
class DuhamelStepTable {
 public:
  DuhamelStepTable(const DuhamelDecayTable* decays, double weight1, double weight2);

  const DuhamelDecayTable* decays() const { return decays_; }
  double weight1() const { return weight1_; }
  double weight2() const { return weight2_; }
  long ages() const { return static_cast<long>(steps_.size()); }
  double step(long age) const { return steps_[static_cast<std::size_t>(age)]; }

 private:
  const DuhamelDecayTable* decays_;
  double weight1_;
  double weight2_;
  std::vector<double> steps_;
};

// The table of the time constants tau1 and tau2 (matched bit for bit) with at least `ages` ages,
// built on first demand and kept for the life of the program, shared by every integrator that
// asks for it; safe to call from several threads. nullptr after a generous number of distinct
// tables (constants loaded from a damaged state): the caller then computes every exponential.
const DuhamelDecayTable* findDuhamelDecayTable(double tau1, double tau2, long ages);

// The step table of the decay table `decays` and the weights (matched bit for bit), built on
// first demand and kept, shared and thread-safe like the decay tables; nullptr for no decay
// table or after a generous number of distinct tables.
const DuhamelStepTable* findDuhamelStepTable(const DuhamelDecayTable* decays, double weight1,
                                             double weight2);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_CONSTANT_SETS_H_
