// A literal evaluation of the Duhamel integral, kept beside the tests as the yardstick for the
// engine's one-pass evaluation: it builds the two ordered sets of step points and integration
// points sample by sample, exactly as the algorithm words them, and sums over them.
#ifndef TOLMO_TESTS_STRATIFICATION_DUHAMEL_REFERENCE_H_
#define TOLMO_TESTS_STRATIFICATION_DUHAMEL_REFERENCE_H_

#include <vector>

#include "engine/stratification/DuhamelIntegral.h"

namespace tolmo {

// The value CDuhamelIntegral::Compute2 must return for the integrator's history and constants.
double ReferenceCompute2(const CDuhamelIntegral& integral);

// The seconds of the two point sets, ascending, for a history that is full (at least as many
// samples as the window) and holds at least two samples.
std::vector<long> ReferenceStepSeconds(const CDuhamelIntegral& integral);
std::vector<long> ReferenceIntegrationSeconds(const CDuhamelIntegral& integral);

}  // namespace tolmo

#endif  // TOLMO_TESTS_STRATIFICATION_DUHAMEL_REFERENCE_H_
