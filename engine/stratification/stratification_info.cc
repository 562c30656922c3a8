#include "engine/stratification/stratification_info.h"

#include <algorithm>
#include <cmath>

#include "engine/daydata/StratifResidual.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/report_text.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThirdPi = 1.0471975511965976;
constexpr double kSixthPi = 0.5235987755982988;

// Samples at full hours and at the first and last second of the day are never thinned.
bool defaultThin(int second) { return second % 3600 != 0 && second != 0 && second != 86399; }

std::vector<double> anglesOf(TypeStratificationTask type, bool second_angle) {
  switch (type) {
    case StratTaskHotLeg:
    case StratTaskColdLeg:
      if (second_angle) return {-kHalfPi, -kSixthPi, kSixthPi, kHalfPi};
      return {-kHalfPi, -kThirdPi, kThirdPi, kHalfPi};
    case StratTaskFeedwater:
    case StratTaskSurgeLine:
    case StratTaskSprayNozzle:
      if (second_angle) return {-kHalfPi, kSixthPi, kHalfPi};
      return {-kHalfPi, 0.0, kHalfPi};
    default:
      return {};
  }
}

}  // namespace

CStratificationInfo::CStratificationInfo(const std::string& value_tag,
                                         const std::string& value_text,
                                         const std::string& alarm_tag,
                                         const std::string& alarm_text, double limit)
    : m_maxTime(tolmo::kNoDataText),
      m_limit(limit),
      m_valueTag(value_tag),
      m_valueText(value_text),
      m_alarmTag(alarm_tag),
      m_alarmText(alarm_text),
      m_dayData(TaskTypeStratification) {}

void CStratificationInfo::InitDuhamel(TypeDuhamelIntegral type, int count) {
  CDuhamelIntegral integrator;
  integrator.InitConstant(type);
  m_duhamel.assign(static_cast<std::size_t>(std::max(count, 0)), integrator);
}

void CStratificationInfo::InitAngleOfSensors(TypeStratificationTask type, bool second_angle) {
  if (type == m_angleType) return;
  m_angleType = type;
  m_angles = anglesOf(type, second_angle);
}

void CStratificationInfo::computeStrat2(const CReportManager* clock) {
  const int second = clock->getSecondFromStartDay();
  const std::size_t sectors = m_values.size();
  if (m_angles.size() != sectors + 1 || m_duhamel.size() != sectors) return;
  double sum = sectorSum(second);
  // A filling integrator gives its sector 0.0 while a full one gives about the sector's own
  // temperature, so a task whose integrators are not all full yet (a channel missing at start)
  // would show the absolute temperature as stratification. Until all are full the task shows
  // 0.0, as it does while all of them are filling.
  if (!std::isnan(sum) && !allIntegratorsFull()) sum = 0.0;
  m_dayData.get_Result()->set_TypeTaskCalc(CalcDone);
  const double delta = (sum * 4.0) / kPi;
  recordValue(second, delta, clock);
  if (!std::isnan(delta)) {
    m_lastValue = delta;
    m_lastTime = second;
  }
}

bool CStratificationInfo::allIntegratorsFull() const {
  for (const CDuhamelIntegral& integrator : m_duhamel) {
    if (integrator.get_History().size() < integrator.get_window()) return false;
  }
  return true;
}

void CStratificationInfo::clear() {
  m_maxValue = 0.0;
  m_maxTime = tolmo::kNoDataText;
  m_lastValue = 0.0;
  m_lastTime = 0;
}

// Feeds every integrator its sector's sample and sums the corrected sector temperatures
// weighted by the sectors' share of sin θ over the half circle.
double CStratificationInfo::sectorSum(int second) {
  double sum = 0.0;
  const long sample_second = second;
  const std::vector<double>& weights = sectorWeights();
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    m_duhamel[i].addValue(sample_second, m_values[i]);
    const double correction = m_duhamel[i].Compute2(m_dayData.m_name, static_cast<int>(i + 1));
    sum = sum + (m_values[i] - correction) * weights[i];
  }
  return sum;
}

const std::vector<double>& CStratificationInfo::sectorWeights() {
  if (m_weightAngles != m_angles) {
    m_weightAngles = m_angles;
    m_weights.clear();
    for (std::size_t i = 0; i + 1 < m_angles.size(); ++i) {
      m_weights.push_back(std::cos(m_angles[i]) - std::cos(m_angles[i + 1]));
    }
  }
  return m_weights;
}

void CStratificationInfo::recordValue(int second, double delta, const CReportManager* clock) {
  if (std::fabs(delta) > std::fabs(m_maxValue)) {
    m_maxValue = delta;
    m_maxTime = clock->getTime4Report();
  }
  bool thin = defaultThin(second);
  if (std::fabs(delta) > std::fabs(m_limit)) {
    auto* residuals = static_cast<CStratifTaskResult*>(m_dayData.get_Result());
    const unsigned stored = residuals->size();
    // Only the first exceedance since the result set was emptied is recorded, and its
    // sample is always stored; later exceeding samples are thinned, at full hours too.
    if (stored == 0) residuals->add(second, delta, 0.0, delta);
    thin = stored > 0;
  }
  const double sample[] = {delta, 0.0};
  m_dayData.add(second, sample, 2, thin);
}

void CStratificationInfo::saveState(tolmo::StateWriter& out) const {
  out.f64(m_maxValue);
  out.str(m_maxTime);
  out.f64(m_lastValue);
  out.i64(m_lastTime);
  out.count(m_duhamel.size());
  for (const CDuhamelIntegral& integrator : m_duhamel) integrator.saveState(out);
  m_dayData.saveState(out);
}

void CStratificationInfo::loadState(tolmo::StateReader& in) {
  m_maxValue = in.f64();
  m_maxTime = in.str();
  m_lastValue = in.f64();
  m_lastTime = static_cast<long>(in.i64());
  if (in.count(1) != m_duhamel.size()) return in.fail();
  for (CDuhamelIntegral& integrator : m_duhamel) integrator.loadState(in);
  m_dayData.loadState(in);
}
