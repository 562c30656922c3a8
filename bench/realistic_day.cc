#include "bench/realistic_day.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/runtime/channel_table.h"
#include "tools/sample_archive.h"

namespace tolmo {
namespace {

constexpr long kDay = 86400;
constexpr int kNoisyChannel = kConnectingAtLoopChannel;  // "10JEF10CT027"

// How far the unit is from full load at that second of the day: 0 at full load, 1 at part
// load; down from 10:00 to 10:30, back up from 14:00 to 14:30.
double partLoad(long second) {
  if (second < 36000 || second >= 52200) return 0.0;
  if (second < 37800) return (second - 36000) / 1800.0;
  if (second < 50400) return 1.0;
  return 1.0 - (second - 50400) / 1800.0;
}

// The change of each channel at part load.
double loadShift(int channel) {
  if (channel < coldLegChannel(1, 0)) return -14.0;                // hot legs
  if (channel < loopPressureChannel(1)) return -3.0;               // cold legs
  if (channel < feedwaterTopChannel(1)) return 0.15;               // steam-generator pressure, MPa
  if (channel < kConnectingUnderPressurizerChannel) return -18.0;  // feedwater
  return 0.0;
}

}  // namespace

double realisticValue(int channel, time_t time) {
  const long second = static_cast<long>(time % kDay);
  double value = sampleValue(channel, time) + partLoad(second) * loadShift(channel);
  // Cold water settles at the bottom of the surge line while the load comes down.
  if (channel == kSurgeLineBottomChannel && second >= 36600 && second < 37800) value -= 75.0;
  if (channel == kNoisyChannel) value += (time % 2 == 0 ? 1.3 : -1.3);
  return value;
}

CTolmoInput realisticRecord(time_t time) {
  CTolmoInput record{};
  record.time = {time, 0};
  for (int channel = 0; channel < kInputChannels; ++channel) {
    record.values[channel] = realisticValue(channel, time);
  }
  return record;
}

std::string writeRealisticDay(const std::string& folder, time_t day_start) {
  const std::string path = folder + "/" + sampleFileName(day_start);
  std::ofstream file(path, std::ios::out | std::ios::trunc | std::ios::binary);
  char value[32];
  for (time_t time = day_start; time < day_start + kDay && file; ++time) {
    file << time % kDay << '\n';
    for (int channel = 0; channel < kInputChannels; ++channel) {
      std::snprintf(
          value, sizeof value, "%.*f",
          channel >= loopPressureChannel(1) && channel <= loopPressureChannel(kLoops) ? 3 : 2,
          realisticValue(channel, time));
      file << kChannelTags[channel] << ';' << value << '\n';
    }
  }
  return file.flush() ? path : std::string();
}

}  // namespace tolmo
