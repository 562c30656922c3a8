// Takes implausible input values as no value before any calculation sees them: a channel value
// outside its channel's range, or not finite, becomes a quiet NaN and is counted for the
// running day; the day's counts make one line when the day ends. It holds no queue or file, and
// nothing of the record but its values is touched.
#ifndef TOLMO_ENGINE_RUNTIME_VALUE_CHECK_H_
#define TOLMO_ENGINE_RUNTIME_VALUE_CHECK_H_

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/runtime/channel_ranges.h"
#include "engine/runtime/state_codec.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

class ValueCheck {
 public:
  using Counts = std::array<uint64_t, kInputChannels>;

  explicit ValueCheck(const ChannelRanges& ranges);

  // Replaces every value outside its channel's range, or infinite, by a quiet NaN (the bits
  // 0x7FF8000000000000) and counts it for the running day. A NaN (no value) is left as it is,
  // bit for bit, and not counted.
  void apply(CTolmoInput& record);

  // The day's line, without a line end, naming each channel whose values were replaced and how
  // many, in channel order:
  //   Values out of range on 07.03.2012, taken as no value: 11JEC11CT701 12, 10JEA10CP001 1
  // (the date DD.MM.YYYY of `day`), or "" when every value of the day was plausible. The counts
  // start again from zero.
  std::string endDay(const tm& day);

  // The running day's counts, by channel index.
  const Counts& counts() const { return counts_; }

  // The running day's counts, for the recovery checkpoint. loadState fails the reader on
  // foreign bytes and then keeps the counts it had.
  void saveState(StateWriter& out) const;
  void loadState(StateReader& in);

 private:
  std::array<ValueRange, kInputChannels> ranges_{};  // of each channel, from its kind
  Counts counts_{};
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_VALUE_CHECK_H_
