// The input channel table: the plant sensor tag of every position of CTolmoInput::values.
// The engine reads channels by index; the input provider maps archive lines by tag.
#ifndef TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_
#define TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_

#include <array>
#include <string>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

extern const std::array<const char*, kInputChannels> kChannelTags;

// The index of the channel with exactly this tag, or -1 when no channel has it.
int channelIndex(const std::string& tag);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_
