#include "engine/pulsation/pulse_preprocess.h"

#include <cmath>
#include <limits>

#include "engine/daydata/mean_value.h"
#include "engine/runtime/channel_table.h"

namespace tolmo {
namespace {

// Left out of loop 4's hot-leg mean in verification mode: "11JEC41CT703" and "12JEC41CT706".
constexpr int kVerifyExcluded[] = {hotLegChannel(kLoops, 2), hotLegChannel(kLoops, 5)};

constexpr double kReferenceFactor = 178.96;
constexpr double kReferenceExponent = 0.2417;
constexpr double kReferenceFloor = 100.0;
constexpr double kLineFactor = 1.34;

const char kNamePrefix[] = "Pulse task: ";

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

// NaN-ignoring mean of the six channels of a leg, `channel(loop, i)` for i = 0 to 5; `verify`
// leaves out the channels that verification mode excludes.
double legMean(const CTolmoInput& input, int (*channel)(int, int), int loop, bool verify) {
  CMeanValue mean;
  for (int i = 0; i < kLegChannels; ++i) {
    const int c = channel(loop, i);
    if (!(verify && isVerifyExcluded(c))) mean.add(input.values[c]);
  }
  return mean.get_Value();
}

class Stage1 {
 public:
  Stage1(const CTolmoInput& input, long second, const PulseTasks& tasks,
         CDuhamelIntegralPulse& duhamel, const PulseOptions& options, CPulsePreprocessed& result)
      : input_(input),
        second_(second),
        tasks_(tasks),
        duhamel_(duhamel),
        options_(options),
        result_(result) {}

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
  const PulseOptions options_;
  CPulsePreprocessed& result_;
  double t4_ = std::numeric_limits<double>::quiet_NaN();  // loop 4's hot-leg mean
};

void Stage1::addLoop(int k, MeanLoopTemperature* remembered) {
  const int n = k + 1;
  const bool verify = n == kLoops && options_.verify;
  const bool base = options_.base_func20;
  CEffPreprocessedSG loop(remembered);
  loop.meanHotLeg = legMean(input_, hotLegChannel, n, verify);
  if (n == kLoops) t4_ = loop.meanHotLeg;
  loop.meanColdLeg = legMean(input_, coldLegChannel, n, false);
  addValue(makeUpTag(n), makeUpChannel(n), base ? DuhamelType8 : DuhamelType7, k, false);
  addValue(boronLineTag(n), boronLineChannel(n), base ? DuhamelType19 : DuhamelType18, k, false);
  loop.lineValues.emplace_back(input_.values[sgLineChannel(n)], sgLineTag(n));
  loop.nozzleValues.emplace_back(input_.values[feedwaterBottomChannel(n)], nozzleBottomTag(n));
  loop.nozzleValues.emplace_back(input_.values[feedwaterTopChannel(n)], nozzleTopTag(n));
  loop.pressure = input_.values[loopPressureChannel(n)];
  result_.loops.push_back(loop);
}

void Stage1::addSingles() {
  const bool base = options_.base_func20;
  addValue(kConnectingUnderPressurizerTag, kConnectingUnderPressurizerChannel, DuhamelType6, 0,
           false);
  addValue(kConnectingAtLoopTag, kConnectingAtLoopChannel, DuhamelType11, 0, true);
  // The connecting line of the pressurizer on its horizontal section is the surge line.
  addValue(kConnectingTopTag, kSurgeLineTopChannel, base ? DuhamelType14 : DuhamelType15, 0, true);
  addValue(kConnectingBottomTag, kSurgeLineBottomChannel, base ? DuhamelType16 : DuhamelType17, 0,
           true);
  addValue(kSprayTopTag, kSprayTopChannel, DuhamelType9, 0, false);
  addValue(kSprayBottomTag, kSprayBottomChannel, DuhamelType10, 0, false);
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
                                const PulseOptions& options, CPulsePreprocessed& result) {
  Stage1 stage(input, second, tasks, duhamel, options, result);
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
                        long second, double t, double ts, bool base_func20) {
  const TypeDuhamelIntegral type = base_func20 ? DuhamelType21 : DuhamelType20;
  return duhamelValue(duhamel, name, type, loop, second, t) + (ts - t) * kLineFactor;
}
