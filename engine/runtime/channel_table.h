// The input channel table: the plant sensor tag of every position of CTolmoInput::values.
// The engine reads channels by index; the input provider maps archive lines by tag.
#ifndef TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_
#define TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_

#include <array>
#include <string>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

extern const std::array<const char*, kInputChannels> kChannelTags;

// Where each measurement stands in CTolmoInput::values. Loops and steam generators count from 1;
// the comments give the tags (n the loop, steam generator n has the tags of "10LAB" n+2).
constexpr int kLoops = 4;
constexpr int kLegChannels = 6;  // thermocouples per leg
// Hot leg of loop n: "11JEC" n "1CT701" to "...703", then "12JEC" n "1CT704" to "...706".
constexpr int hotLegChannel(int loop, int i) { return kLegChannels * (loop - 1) + i; }
// Cold leg of loop n: the same with "3" in place of the "1" after n.
constexpr int coldLegChannel(int loop, int i) {
  return kLegChannels * kLoops + kLegChannels * (loop - 1) + i;
}
constexpr int loopPressureChannel(int loop) { return 47 + loop; }  // "10JEA" n "0CP001"
// Feedwater nozzle of steam generator n: the top point ("CT002") and the bottom point
// ("CT003") of its cross-section.
constexpr int feedwaterTopChannel(int sg) { return 51 + sg; }
constexpr int feedwaterBottomChannel(int sg) { return 55 + sg; }
constexpr int kConnectingUnderPressurizerChannel = 60;  // "10JEF10CT026"
constexpr int kConnectingAtLoopChannel = 61;            // "10JEF10CT027"
// The pressurizer spray nozzle: "10JEF10CT015" at the top point, "10JEF10CT016" at the bottom
// point, as the pulsation tasks name them.
constexpr int kSprayTopChannel = 62;
constexpr int kSprayBottomChannel = 63;
constexpr int makeUpChannel(int loop) { return 63 + loop; }  // "10KBA" n "0CT005"
// The horizontal section of the surge line: "10JEF10CT010" at the bottom of the cross-section,
// "10JEF10CT011" at the top.
constexpr int kSurgeLineBottomChannel = 68;
constexpr int kSurgeLineTopChannel = 69;
constexpr int sgLineChannel(int loop) { return 69 + loop; }     // "10JNB" n "0CT003"
constexpr int boronLineChannel(int loop) { return 73 + loop; }  // "10JND11CT001" ... "10JND22CT001"
static_assert(boronLineChannel(kLoops) == kInputChannels - 1, "the table ends with the last line");

// The index of the channel with exactly this tag, or -1 when no channel has it.
int channelIndex(const std::string& tag);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_CHANNEL_TABLE_H_
