#include "tools/sample_archive.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr long kSecondsPerDay = 86400;

// How one group of channels moves: a level, a slow swing, an optional periodic dip (a spray
// or a cold injection, what the pulsation counters look for) and measurement noise.
struct Profile {
  double level;
  double swing;
  double period;  // seconds
  double dip;     // depth of the dip, 0 for none
  double noise;   // half-width of the noise band
  int decimals;
};

bool within(int channel, int first, int last) { return channel >= first && channel <= last; }

const Profile& profileOf(int channel) {
  static const Profile kHotLeg{319.0, 0.6, 3600, 0, 0.15, 2};
  static const Profile kColdLeg{288.5, 0.5, 3600, 0, 0.15, 2};
  static const Profile kPressure{6.27, 0.02, 2700, 0, 0.004, 3};  // MPa, steam generator
  static const Profile kFeedTop{221.0, 3.0, 900, 0, 0.3, 2};
  static const Profile kFeedBottom{216.0, 9.0, 900, 0, 0.3, 2};  // stratified, swinging
  static const Profile kPressurizer{291.0, 1.0, 1800, 0, 0.2, 2};
  static const Profile kSpray{300.0, 1.0, 1800, 40.0, 0.2, 2};  // spray every half hour
  static const Profile kMakeUp{255.0, 5.0, 1200, 0, 0.5, 2};
  // The surge line is stratified with the warm layer on top: the top of its cross-section
  // about 15 °C over the bottom.
  static const Profile kSurgeTop{326.0, 2.0, 2400, 0, 0.3, 2};
  static const Profile kSurgeBottom{311.0, 2.0, 2400, 0, 0.3, 2};
  static const Profile kSteamLine{276.0, 2.0, 1500, 0, 0.3, 2};
  static const Profile kInjection{45.0, 3.0, 2400, 0, 0.2, 2};
  if (within(channel, hotLegChannel(1, 0), hotLegChannel(kLoops, kLegChannels - 1))) {
    return kHotLeg;
  }
  if (within(channel, coldLegChannel(1, 0), coldLegChannel(kLoops, kLegChannels - 1))) {
    return kColdLeg;
  }
  if (within(channel, loopPressureChannel(1), loopPressureChannel(kLoops))) return kPressure;
  // One steam generator per loop.
  if (within(channel, feedwaterTopChannel(1), feedwaterTopChannel(kLoops))) return kFeedTop;
  if (within(channel, feedwaterBottomChannel(1), feedwaterBottomChannel(kLoops))) {
    return kFeedBottom;
  }
  if (channel == kConnectingUnderPressurizerChannel || channel == kConnectingAtLoopChannel) {
    return kPressurizer;
  }
  if (channel == kSprayTopChannel || channel == kSprayBottomChannel) return kSpray;
  if (within(channel, makeUpChannel(1), makeUpChannel(kLoops))) return kMakeUp;
  if (channel == kSurgeLineTopChannel) return kSurgeTop;
  if (channel == kSurgeLineBottomChannel) return kSurgeBottom;
  if (within(channel, sgLineChannel(1), sgLineChannel(kLoops))) return kSteamLine;
  return kInjection;  // the boron lines, boronLineChannel(1) to boronLineChannel(kLoops)
}

// A reproducible number in [-1, 1] for (channel, time).
double noise(int channel, time_t time) {
  std::uint64_t x = static_cast<std::uint64_t>(time) * 0x9E3779B97F4A7C15ull +
                    static_cast<std::uint64_t>(channel) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// A two-minute dip once per period.
double dipShape(const Profile& profile, time_t time) {
  constexpr long kDipLength = 120;
  const long phase = static_cast<long>(time % static_cast<time_t>(profile.period));
  if (profile.dip == 0 || phase >= kDipLength) return 0;
  return -profile.dip * std::sin(kPi * phase / kDipLength);
}

// Two plant events worth seeing in the day files: a cold layer at the bottom of feedwater
// line 1 from 23:30 to 23:50 (a stratification above its limit), and cold make-up injections
// into loop 1 for five of every fifteen minutes (thermal pulsations at its nozzle).
double eventShift(int channel, time_t time) {
  const long day_second = static_cast<long>(time % kSecondsPerDay);
  if (channel == feedwaterBottomChannel(1) && day_second >= 84600 && day_second < 85800) {
    return -70.0;
  }
  if (channel == makeUpChannel(1) && time % 900 >= 300 && time % 900 < 600) return -60.0;
  return 0.0;
}

}  // namespace

double sampleValue(int channel, time_t time) {
  const Profile& profile = profileOf(channel);
  // Sensors of one group sit at slightly different places: offset and phase per channel.
  const double offset = profile.swing * 0.1 * (channel % 6 - 2.5);
  const double angle = 2 * kPi * static_cast<double>(time) / profile.period + channel * 0.35;
  return profile.level + offset + profile.swing * std::sin(angle) + dipShape(profile, time) +
         eventShift(channel, time) + profile.noise * noise(channel, time);
}

void writeSampleBlock(std::ostream& out, time_t time) {
  out << time % kSecondsPerDay << '\n';
  char value[32];
  for (int channel = 0; channel < kInputChannels; ++channel) {
    std::snprintf(value, sizeof value, "%.*f", profileOf(channel).decimals,
                  sampleValue(channel, time));
    out << kChannelTags[channel] << ';' << value << '\n';
  }
}

std::string sampleFileName(time_t time) {
  std::tm date{};
  gmtime_r(&time, &date);
  char name[32];
  std::snprintf(name, sizeof name, "brk1_%04d_%02d_%02d", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  return name;
}

std::string writeSampleArchive(const std::string& folder, time_t first, long count) {
  std::ofstream file;
  std::string path;
  for (time_t time = first; time < first + count; ++time) {
    const std::string next_path = folder + "/" + sampleFileName(time);
    if (next_path != path) {
      if (file.is_open() && !file.flush()) return path;
      file.close();
      path = next_path;
      file.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
      if (!file) return path;
    }
    writeSampleBlock(file, time);
  }
  if (file.is_open() && !file.flush()) return path;
  return "";
}

}  // namespace tolmo
