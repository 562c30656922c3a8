/*
 * Checks each record's values against ranges copied per channel at construction, turning a failing
 * value into a quiet NaN and counting it per channel. endDay turns the day's counts into one line
 * and zeroes them, and saveState and loadState carry the counts across a checkpoint.
 */
#include "engine/runtime/value_check.h"

#include <cmath>
#include <limits>

#include "engine/runtime/channel_table.h"
#include "engine/runtime/report_manager.h"

namespace tolmo {

namespace {

constexpr char kLineStart[] = "Values out of range on ";
constexpr char kLineMiddle[] = ", taken as no value: ";

}  // namespace

ValueCheck::ValueCheck(const ChannelRanges& ranges) {
  for (int channel = 0; channel < kInputChannels; ++channel) {
    ranges_[channel] = ranges.ofChannel(channel);
  }
}

void ValueCheck::apply(CTolmoInput& record) {
  for (int channel = 0; channel < kInputChannels; ++channel) {
    double& value = record.values[channel];
    // A NaN already means no value, so it is skipped before the range test and never counted.
    if (std::isnan(value)) continue;
    // The bounds are finite, so an infinity is never held.
    if (ranges_[channel].holds(value)) continue;
    value = std::numeric_limits<double>::quiet_NaN();
    ++counts_[channel];
  }
}

std::string ValueCheck::endDay(const tm& day) {
  std::string line;
  for (int channel = 0; channel < kInputChannels; ++channel) {
    if (counts_[channel] == 0) continue;
    // The first counted channel opens the line with the prefix and date, and later ones are joined
    // by ", ". For example, counts of 12 and 1 give "...: A 12, B 1".
    line += line.empty() ? kLineStart + plotFileDate(day) + kLineMiddle : ", ";
    line += kChannelTags[channel];
    line += ' ';
    line += std::to_string(counts_[channel]);
  }
  // The counts are zeroed even when the line is empty, so each day counts from zero.
  counts_.fill(0);
  return line;
}

void ValueCheck::saveState(StateWriter& out) const {
  out.count(counts_.size());
  for (uint64_t count : counts_) out.u64(count);
}

void ValueCheck::loadState(StateReader& in) {
  // A count other than the number of channels means foreign bytes, so the reader fails and counts_
  // stays as it was.
  if (in.count(sizeof(uint64_t)) != counts_.size()) return in.fail();
  Counts counts{};
  for (uint64_t& count : counts) count = in.u64();
  // The counts are read into a temporary and assigned only if every read succeeded, so a cut-off
  // checkpoint changes nothing.
  if (in.ok()) counts_ = counts;
}

}  // namespace tolmo
