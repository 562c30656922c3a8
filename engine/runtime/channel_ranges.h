// The plausible range of every input channel: each channel of the channel table is of one kind
// (a temperature or a pressure), and each kind has a range of values a sound sensor of this
// plant can show. A value outside its channel's range, or not finite, is no measurement
// (ValueCheck takes it as no value). The settings may replace a kind's range.
#ifndef TOLMO_ENGINE_RUNTIME_CHANNEL_RANGES_H_
#define TOLMO_ENGINE_RUNTIME_CHANNEL_RANGES_H_

#include <array>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

enum class ChannelKind { kTemperature = 0, kPressure = 1 };
constexpr int kChannelKinds = 2;

// Bounds that are both included; finite, min below max.
struct ValueRange {
  double min;
  double max;

  // False for NaN and for a value beyond either bound (an infinity included).
  bool holds(double value) const { return value >= min && value <= max; }
};

inline bool operator==(const ValueRange& a, const ValueRange& b) {
  return a.min == b.min && a.max == b.max;
}
inline bool operator!=(const ValueRange& a, const ValueRange& b) { return !(a == b); }

struct ChannelKindFacts {
  ChannelKind kind;
  const char* name;  // the kind's element in the settings ("Temperature")
  const char* unit;  // the unit of its channels' values
  ValueRange default_range;
};

// In the order of ChannelKind.
extern const std::array<ChannelKindFacts, kChannelKinds> kChannelKindFacts;

inline const ChannelKindFacts& kindFacts(ChannelKind kind) {
  return kChannelKindFacts[static_cast<int>(kind)];
}

// The kind of the channel at this index of CTolmoInput::values (0 to kInputChannels - 1).
ChannelKind channelKind(int channel);

// The range of each kind: the defaults of kChannelKindFacts unless set otherwise.
class ChannelRanges {
 public:
  ChannelRanges();

  const ValueRange& of(ChannelKind kind) const { return ranges_[static_cast<int>(kind)]; }
  const ValueRange& ofChannel(int channel) const { return of(channelKind(channel)); }
  // `range` must be finite with min below max (the settings reader refuses any other).
  void set(ChannelKind kind, const ValueRange& range) { ranges_[static_cast<int>(kind)] = range; }

  bool operator==(const ChannelRanges& other) const { return ranges_ == other.ranges_; }
  bool operator!=(const ChannelRanges& other) const { return !(*this == other); }

 private:
  std::array<ValueRange, kChannelKinds> ranges_{};
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_CHANNEL_RANGES_H_
