/*
 * Builds one queue input record for a given second, filling every channel from the sample
 * archive's values.
 */
#include "tests/process/demo_plant.h"

#include "tools/sample_archive.h"

namespace tolmo {

CTolmoInput plantAt(time_t second) {
  CTolmoInput input{};
  // Nanoseconds stay zero, so consecutive records differ only in their whole second.
  input.time = {second, 0};
  for (int channel = 0; channel < kInputChannels; ++channel) {
    input.values[channel] = sampleValue(channel, second);
  }
  return input;
}

}  // namespace tolmo
