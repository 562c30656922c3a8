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
// leaves out the channels that verification mode excludes. `mean` is scratch storage.
double legMean(const CTolmoInput& input, int (*channel)(int, int), int loop, bool verify,
               CMeanValue& mean) {
  mean.clear();
  for (int i = 0; i < kLegChannels; ++i) {
    const int c = channel(loop, i);
    if (!(verify && isVerifyExcluded(c))) mean.add(input.values[c]);
  }
  return mean.get_Value();
}

}  // namespace

PulsePreprocessor::PulsePreprocessor(const PulseTasks& tasks, const PulseOptions& options)
    : options_(options) {
  const bool base = options.base_func20;
  for (int n = 1; n <= kLoops; ++n) {
    addSlot(tasks, makeUpTag(n), makeUpChannel(n), base ? DuhamelType8 : DuhamelType7, n - 1,
            false);
    addSlot(tasks, boronLineTag(n), boronLineChannel(n), base ? DuhamelType19 : DuhamelType18,
            n - 1, false);
  }
  addSlot(tasks, kConnectingUnderPressurizerTag, kConnectingUnderPressurizerChannel, DuhamelType6,
          0, false);
  addSlot(tasks, kConnectingAtLoopTag, kConnectingAtLoopChannel, DuhamelType11, 0, true);
  // The connecting line of the pressurizer on its horizontal section is the surge line.
  addSlot(tasks, kConnectingTopTag, kSurgeLineTopChannel, base ? DuhamelType14 : DuhamelType15, 0,
          true);
  addSlot(tasks, kConnectingBottomTag, kSurgeLineBottomChannel,
          base ? DuhamelType16 : DuhamelType17, 0, true);
  addSlot(tasks, kSprayTopTag, kSprayTopChannel, DuhamelType9, 0, false);
  addSlot(tasks, kSprayBottomTag, kSprayBottomChannel, DuhamelType10, 0, false);
  for (int n = 1; n <= kLoops; ++n) {
    nozzle_tags_.push_back(nozzleBottomTag(n));
    nozzle_tags_.push_back(nozzleTopTag(n));
    line_tags_.push_back(sgLineTag(n));
  }
}

void PulsePreprocessor::addSlot(const PulseTasks& tasks, const std::string& tag, int channel,
                                TypeDuhamelIntegral type, int index, bool corrected) {
  slots_.push_back({tag, kNamePrefix + get_TaskName(tasks, tag), channel, type, index, corrected});
}

// The records keep their places from one call to the next, so only numbers are written once
// the lists have their shape.
int PulsePreprocessor::run(const CTolmoInput& input, long second, CDuhamelIntegralPulse& duhamel,
                           MeanLoopTemperature* remembered, CPulsePreprocessed& result) {
  const bool refill = result.loops.size() == static_cast<std::size_t>(kLoops) &&
                      result.pulseData.size() == slots_.size();
  if (!refill) {
    result.loops.assign(kLoops, CEffPreprocessedSG(remembered));
    result.pulseData.assign(slots_.size(), {CPulseData(), std::string()});
  }
  double t4 = std::numeric_limits<double>::quiet_NaN();  // loop 4's hot-leg mean
  std::size_t slot = 0;
  for (int n = 1; n <= kLoops; ++n) {
    CEffPreprocessedSG& loop = result.loops[static_cast<std::size_t>(n - 1)];
    loop.meanHotLeg = legMean(input, hotLegChannel, n, n == kLoops && options_.verify, mean_);
    if (n == kLoops) t4 = loop.meanHotLeg;
    loop.meanColdLeg = legMean(input, coldLegChannel, n, false, mean_);
    fillValue(input, second, duhamel, t4, slot, result.pulseData[slot], refill);  // make-up
    ++slot;
    fillValue(input, second, duhamel, t4, slot, result.pulseData[slot], refill);  // boron
    ++slot;
    if (!refill) {
      loop.lineValues.assign(1, {0.0, line_tags_[static_cast<std::size_t>(n - 1)]});
      loop.nozzleValues.assign({{0.0, nozzle_tags_[static_cast<std::size_t>(2 * n - 2)]},
                                {0.0, nozzle_tags_[static_cast<std::size_t>(2 * n - 1)]}});
    }
    loop.lineValues[0].first = input.values[sgLineChannel(n)];
    loop.nozzleValues[0].first = input.values[feedwaterBottomChannel(n)];
    loop.nozzleValues[1].first = input.values[feedwaterTopChannel(n)];
    loop.pressure = input.values[loopPressureChannel(n)];
  }
  for (; slot < slots_.size(); ++slot) {
    fillValue(input, second, duhamel, t4, slot, result.pulseData[slot], refill);
  }
  return static_cast<int>(result.pulseData.size() + result.loops.size());
}

// The Duhamel value of the slot's channel sample; `corrected` subtracts T4 times the
// integrator's direct-term weight.
void PulsePreprocessor::fillValue(const CTolmoInput& input, long second,
                                  CDuhamelIntegralPulse& duhamel, double t4, std::size_t index,
                                  std::pair<CPulseData, std::string>& entry, bool refill) const {
  const Slot& slot = slots_[index];
  const double t = input.values[slot.channel];
  double v = duhamelValue(duhamel, slot.name, slot.type, slot.index, second, t);
  if (slot.corrected) v -= t4 * directWeight(duhamel, slot.type, slot.index);
  CPulseData& data = entry.first;
  if (!refill) {
    data.name = slot.tag;
    entry.second = slot.tag;
  }
  data.value = v;
  data.chartValue1 = t;
  data.chartValue2 = v;
}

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
  return PulsePreprocessor(tasks, options).run(input, second, duhamel, remembered, result);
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
