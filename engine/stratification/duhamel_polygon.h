// The evaluation behind CDuhamelIntegral::Compute2 for a full history: picks the step points
// and the integration points in one walk over the samples, oldest first, and sums the Duhamel
// terms of the polygon through the integration points in ascending order of time. Holds no
// state and allocates nothing; a NaN sum is returned as it is.
#ifndef TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_
#define TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_

#include <deque>
#include <utility>

namespace tolmo {

// Kernel c1 * exp(-s / tau1) + c2 * exp(-s / tau2) of the age s in seconds.
struct DuhamelKernel {
  double c1;
  double c2;
  double tau1;
  double tau2;
};

// `history` holds (second, value) samples, newest at the front, at least one of them, with
// seconds that never decrease from the back to the front; samples may share a second.
//
// Step points, oldest first: the oldest sample; every sample whose value differs from the value
// of the last step point by at least `threshold` (|v - v_last + 2^-52| >= threshold); the
// newest sample. A sample whose second is already a step point adds nothing.
// Integration points: the oldest sample; every sample whose second is a step point, except
// the oldest sample itself, with its older and newer neighbour; the two newest samples. Of
// several candidates sharing a second the oldest is kept.
double integrateStepPolygon(const std::deque<std::pair<long, double>>& history,
                            const DuhamelKernel& kernel, double threshold);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_STRATIFICATION_DUHAMEL_POLYGON_H_
