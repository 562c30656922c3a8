#include "engine/pulsation/pulse_preprocess.h"

#include <cmath>
#include <limits>

#include "engine/daydata/mean_value.h"
#include "engine/runtime/Settings.h"

namespace tolmo {
namespace {

constexpr int kLoops = 4;
constexpr int kLegChannels = 6;
constexpr int kColdLegFirst = 24;
constexpr int kPressureFirst = 48;
constexpr int kNozzleTopFirst = 52;
constexpr int kNozzleBottomFirst = 56;
constexpr int kMakeUpFirst = 64;
constexpr int kSgLineFirst = 70;
constexpr int kBoronLineFirst = 74;
// Left out of loop 4's hot-leg mean in verification mode.
constexpr int kVerifyExcluded[] = {20, 23};

constexpr double kReferenceFactor = 178.96;
constexpr double kReferenceExponent = 0.2417;
constexpr double kReferenceFloor = 100.0;
constexpr double kLineFactor = 1.34;

const char kNamePrefix[] = "Pulse task: ";

bool baseFunc20() { return g_Settings.BaseFunc20 != 0; }

// The Duhamel value of (type, index) for t: the sample is stored, then the integrator computed.
double duhamelValue(CDuhamelIntegralPulse& duhamel, const std::string& name,
                    TypeDuhamelIntegral type, int index, long second, double t) {
  duhamel.addValue(type, index, second, t);
  return duhamel.Compute(name, type, t, index);
}

// The direct-term weight of the addressed integrator; every type used here addresses one.
double directWeight(const CDuhamelIntegralPulse& duhamel, TypeDuhamelIntegral type, int index) {
  const CDuhamelIntegral* integral = duhamel.get_Integral(type, index);
  return integral == nullptr ? 0.0 : integral->get_c3();
}

bool isVerifyExcluded(int channel) {
  for (int excluded : kVerifyExcluded) {
    if (channel == excluded) return true;
  }
  return false;
}

// NaN-ignoring mean of six leg channels from `first`; `verify` leaves out the channels that
// verification mode excludes.
double legMean(const CTolmoInput& input, int first, bool verify) {
  CMeanValue mean;
  for (int channel = first; channel < first + kLegChannels; ++channel) {
    if (!(verify && isVerifyExcluded(channel))) mean.add(input.values[channel]);
  }
  return mean.get_Value();
}

class Stage1 {
 public:
  Stage1(const CTolmoInput& input, long second, const PulseTasks& tasks,
         CDuhamelIntegralPulse& duhamel, CPulsePreprocessed& result)
      : input_(input), second_(second), tasks_(tasks), duhamel_(duhamel), result_(result) {}

  void addLoop(int k, MeanLoopTemperature* remembered);
  void addSingles();

 private:
  // Appends the Duhamel value of the channel's sample; `corrected` subtracts T4 times the
  // integrator's direct-term weight.
  void addValue(const std::string& tag, int channel, TypeDuhamelIntegral type, int index,
                bool corrected);

  const CTolmoInput& input_;
  const long second_;
  const PulseTasks& tasks_;
  CDuhamelIntegralPulse& duhamel_;
  CPulsePreprocessed& result_;
  double t4_ = std::numeric_limits<double>::quiet_NaN();  // loop 4's hot-leg mean
};

void Stage1::addLoop(int k, MeanLoopTemperature* remembered) {
  const int n = k + 1;
  const bool verify = k == kLoops - 1 && g_Settings.VerifyMode != 0;
  CEffPreprocessedSG loop(remembered);
  loop.meanHotLeg = legMean(input_, kLegChannels * k, verify);
  if (k == kLoops - 1) t4_ = loop.meanHotLeg;
  loop.meanColdLeg = legMean(input_, kColdLegFirst + kLegChannels * k, false);
  addValue(makeUpTag(n), kMakeUpFirst + k, baseFunc20() ? DuhamelType8 : DuhamelType7, k, false);
  addValue(boronLineTag(n), kBoronLineFirst + k, baseFunc20() ? DuhamelType19 : DuhamelType18, k,
           false);
  loop.lineValues.emplace_back(input_.values[kSgLineFirst + k], sgLineTag(n));
  loop.nozzleValues.emplace_back(input_.values[kNozzleBottomFirst + k], nozzleBottomTag(n));
  loop.nozzleValues.emplace_back(input_.values[kNozzleTopFirst + k], nozzleTopTag(n));
  loop.pressure = input_.values[kPressureFirst + k];
  result_.loops.push_back(loop);
}

void Stage1::addSingles() {
  const bool base = baseFunc20();
  addValue(kConnectingUnderPressurizerTag, 60, DuhamelType6, 0, false);
  addValue(kConnectingAtLoopTag, 61, DuhamelType11, 0, true);
  addValue(kConnectingTopTag, 69, base ? DuhamelType14 : DuhamelType15, 0, true);
  addValue(kConnectingBottomTag, 68, base ? DuhamelType16 : DuhamelType17, 0, true);
  addValue(kSprayTopTag, 62, DuhamelType9, 0, false);
  addValue(kSprayBottomTag, 63, DuhamelType10, 0, false);
}

void Stage1::addValue(const std::string& tag, int channel, TypeDuhamelIntegral type, int index,
                      bool corrected) {
  const double t = input_.values[channel];
  const std::string name = kNamePrefix + get_TaskName(tasks_, tag);
  double v = duhamelValue(duhamel_, name, type, index, second_, t);
  if (corrected) v -= t4_ * directWeight(duhamel_, type, index);
  CPulseData data;
  data.name = tag;
  data.value = v;
  data.chartValue1 = t;
  data.chartValue2 = v;
  result_.pulseData.emplace_back(data, tag);
}

}  // namespace
}  // namespace tolmo

CEffPreprocessedSG::CEffPreprocessedSG(tolmo::MeanLoopTemperature* remembered)
    : m_remembered(remembered) {}

double CEffPreprocessedSG::get_MeanTemperature() const {
  if (std::isnan(meanHotLeg) || std::isnan(meanColdLeg)) return m_remembered->value;
  m_remembered->value = (meanHotLeg + meanColdLeg) * 0.5;
  return m_remembered->value;
}

int tolmo::preprocessPulseInput(const CTolmoInput& input, long second, const PulseTasks& tasks,
                                CDuhamelIntegralPulse& duhamel, MeanLoopTemperature* remembered,
                                CPulsePreprocessed& result) {
  Stage1 stage(input, second, tasks, duhamel, result);
  for (int k = 0; k < kLoops; ++k) stage.addLoop(k, remembered);
  stage.addSingles();
  return static_cast<int>(result.pulseData.size() + result.loops.size());
}

double tolmo::referenceTemperature(const CEffPreprocessedSG& loop) {
  if (std::isnan(loop.pressure)) return std::numeric_limits<double>::quiet_NaN();
  const double ts = kReferenceFactor * std::pow(loop.pressure, kReferenceExponent);
  // A negative pressure gives NaN, which is not below the floor and stays NaN.
  return ts < kReferenceFloor ? loop.get_MeanTemperature() : ts;
}

double tolmo::nozzleValue(CDuhamelIntegralPulse& duhamel, const std::string& name, int index,
                          long second, double t, double ts) {
  return duhamelValue(duhamel, name, DuhamelType12, index, second, t) +
         ts * directWeight(duhamel, DuhamelType12, index);
}

double tolmo::lineValue(CDuhamelIntegralPulse& duhamel, const std::string& name, int loop,
                        long second, double t, double ts) {
  const TypeDuhamelIntegral type = baseFunc20() ? DuhamelType21 : DuhamelType20;
  return duhamelValue(duhamel, name, type, loop, second, t) + (ts - t) * kLineFactor;
}
