#include "engine/stratification/DuhamelIntegral.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr long kSecondsPerDay = 86400;

// The ages a decay table holds for a window: a full history of one sample per second spans the
// window, so twice the window leaves room for gaps in the input. Older ages are computed.
long decayAges(unsigned int window) { return std::max(2L * static_cast<long>(window), 64L); }

}  // namespace

CDuhamelIntegral::CDuhamelIntegral() { attachDecays(); }

void CDuhamelIntegral::attachDecays() {
  const long ages = decayAges(m_window);
  if (m_decays == nullptr || m_decays->tau1() != m_tau1 || m_decays->tau2() != m_tau2 ||
      m_decays->ages() < ages) {
    m_decays = tolmo::findDuhamelDecayTable(m_tau1, m_tau2, ages);
  }
  // The weights by the expressions of the evaluation; the table is used only when they match.
  m_steps = tolmo::findDuhamelStepTable(m_decays, m_tau1 * m_c1, m_c2 * m_tau2);
}

void CDuhamelIntegral::InitConstant(TypeDuhamelIntegral type) {
  if (type == DuhamelNone) return;
  m_type = type;
  const tolmo::DuhamelConstantSet* set = tolmo::findDuhamelConstantSet(type);
  if (set == nullptr) return;
  m_c1 = set->c1;
  m_c2 = set->c2;
  m_tau1 = set->tau1;
  m_tau2 = set->tau2;
  m_c3 = set->c3;
  m_threshold = tolmo::kDuhamelThreshold;
  m_window = set->window;
  m_history.setThreshold(m_threshold);
  attachDecays();
}

std::size_t CDuhamelIntegral::addValue(const long& second, const double& value) {
  if (std::isnan(value)) return m_history.size();
  if (m_window == 0) {
    m_history.clear();
    return 0;
  }
  if (!m_history.empty() && second < m_history.front().first) {
    m_history.moveSeconds(-kSecondsPerDay);
  }
  // Dropping first and storing then leaves the same newest m_window samples as the other way
  // round, and the ring never needs more room than the window. It grows by doubling while the
  // history fills, so a full history slides without allocating.
  if (m_history.size() >= m_window) {
    m_history.slide(m_history.size() - m_window + 1, second, value);
    return m_history.size();
  }
  if (m_history.size() == m_history.capacity()) {
    const std::size_t doubled = std::max<std::size_t>(2 * m_history.capacity(), 64);
    m_history.reserve(std::min<std::size_t>(m_window, doubled));
  }
  m_history.pushNewest(second, value);
  return m_history.size();
}

double CDuhamelIntegral::Compute2(const std::string& /*name*/, int /*number*/) const {
  if (m_history.empty()) return 0.0;
  if (m_history.size() < m_window) return IsPulseTask() ? 0.0 : m_history.front().second;
  const tolmo::DuhamelKernel kernel{m_c1, m_c2, m_tau1, m_tau2};
  const double d = m_history.integrate(kernel, m_decays, m_steps);
  return std::isnan(d) ? 0.0 : d;
}

bool CDuhamelIntegral::IsStartifTask() const {
  return m_type >= DuhamelType2 && m_type <= DuhamelType5;
}

bool CDuhamelIntegral::IsPulseTask() const {
  return m_type >= DuhamelType6 && m_type <= DuhamelType21;
}

void CDuhamelIntegral::saveState(tolmo::StateWriter& out) const {
  out.count(m_history.size());
  for (const Sample& sample : m_history) {
    out.i64(sample.first);
    out.f64(sample.second);
  }
  out.i32(m_type);
  for (double constant : {m_c1, m_c2, m_tau1, m_tau2, m_c3, m_threshold}) out.f64(constant);
  out.u32(m_window);
}

void CDuhamelIntegral::loadState(tolmo::StateReader& in) {
  std::vector<Sample> newest_first(in.count(16));
  for (Sample& sample : newest_first) {
    sample.first = static_cast<long>(in.i64());
    sample.second = in.f64();
  }
  m_type = static_cast<TypeDuhamelIntegral>(in.i32());
  for (double* constant : {&m_c1, &m_c2, &m_tau1, &m_tau2, &m_c3, &m_threshold}) {
    *constant = in.f64();
  }
  m_window = in.u32();
  // The step points, runs and blocks are rebuilt from the samples under the loaded threshold.
  m_history.setThreshold(m_threshold);
  m_history.assign(newest_first, newest_first.size());
  attachDecays();
}
