#include "engine/stratification/DuhamelIntegral.h"

#include <cmath>

#include "engine/stratification/duhamel_polygon.h"

namespace {

constexpr long kSecondsPerDay = 86400;

}  // namespace

CDuhamelIntegral::CDuhamelIntegral() = default;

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
}

std::size_t CDuhamelIntegral::addValue(const long& second, const double& value) {
  if (std::isnan(value)) return m_history.size();
  if (!m_history.empty() && second < m_history.front().first) {
    for (Sample& sample : m_history) sample.first -= kSecondsPerDay;
  }
  m_history.emplace_front(second, value);
  while (m_history.size() > m_window) m_history.pop_back();
  return m_history.size();
}

double CDuhamelIntegral::Compute2(const std::string& /*name*/, int /*number*/) const {
  if (m_history.empty()) return 0.0;
  if (m_history.size() < m_window) return IsPulseTask() ? 0.0 : m_history.front().second;
  const tolmo::DuhamelKernel kernel{m_c1, m_c2, m_tau1, m_tau2};
  const double d = tolmo::integrateStepPolygon(m_history, kernel, m_threshold);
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
  m_history.resize(in.count(16));
  for (Sample& sample : m_history) {
    sample.first = static_cast<long>(in.i64());
    sample.second = in.f64();
  }
  m_type = static_cast<TypeDuhamelIntegral>(in.i32());
  for (double* constant : {&m_c1, &m_c2, &m_tau1, &m_tau2, &m_c3, &m_threshold}) {
    *constant = in.f64();
  }
  m_window = in.u32();
}
