// Implausible input values taken as no value: which values are replaced and counted, the day's
// line, and the counts across a checkpoint.
#include "engine/runtime/value_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/runtime/channel_table.h"
#include "tests/support/calendar.h"

namespace tolmo {

namespace {

// Replaced values must carry exactly this bit pattern. Bits and whole records are compared with
// memcmp, so a NaN of another sign or payload would not match.
constexpr uint64_t kQuietNaNBits = 0x7FF8000000000000ull;
const double kInf = std::numeric_limits<double>::infinity();

// memcpy copies the bits without the undefined behaviour of reading a double through an integer
// pointer.
uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

double fromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A record with every channel at an ordinary value of its kind.
CTolmoInput plausibleRecord() {
  CTolmoInput record{};
  record.time = test::utcStamp(2012, 3, 7, 10, 0, 0, 250000000);
  for (int channel = 0; channel < kInputChannels; ++channel) {
    // Pressure channels get 6.27 and every other channel gets 288.5, both inside the default
    // ranges, so only the value a test sets can be replaced.
    record.values[channel] = channelKind(channel) == ChannelKind::kPressure ? 6.27 : 288.5;
  }
  return record;
}

const int kThermocouple = coldLegChannel(2, 4);       // "12JEC23CT705"
const int kPressure = loopPressureChannel(2);         // "10JEA20CP001"
const int kInjectionLine = boronLineChannel(kLoops);  // "10JND22CT001", the last channel

// One value in one channel of an otherwise plausible record: whether it is replaced (and
// counted), and that nothing else of the record changes.
TEST(ValueCheckApply, ReplacesAndCountsEachValueOutsideItsChannelsRange) {
  // The default ranges are closed: each bound is kept, and the next double beyond it is replaced.
  // Pressure keeps 0 and -0 but not the smallest negative denormal.
  struct Case {
    const char* name;
    int channel;
    double value;
    bool replaced;
  } cases[] = {
      {"temperature in range", kThermocouple, 288.5, false},
      {"temperature at the lower bound", kThermocouple, -10.0, false},
      {"temperature at the upper bound", kThermocouple, 400.0, false},
      {"temperature just below", kThermocouple, std::nextafter(-10.0, -20.0), true},
      {"temperature just above", kThermocouple, std::nextafter(400.0, 500.0), true},
      {"9999 °C on a thermocouple", kThermocouple, 9999.0, true},
      {"-273.15 °C", kThermocouple, -273.15, true},
      {"+inf", kThermocouple, kInf, true},
      {"-inf", kThermocouple, -kInf, true},
      {"1e308", kThermocouple, 1e308, true},
      {"-1e308", kThermocouple, -1e308, true},
      {"largest double", kThermocouple, std::numeric_limits<double>::max(), true},
      {"last channel in range", kInjectionLine, 45.0, false},
      {"last channel +inf", kInjectionLine, kInf, true},
      {"pressure in range", kPressure, 15.7, false},
      {"pressure 0", kPressure, 0.0, false},
      {"pressure -0", kPressure, -0.0, false},
      {"pressure at the upper bound", kPressure, 20.0, false},
      {"pressure just below 0", kPressure, -std::numeric_limits<double>::denorm_min(), true},
      {"pressure just above", kPressure, std::nextafter(20.0, 30.0), true},
      {"pressure in kgf/cm2", kPressure, 160.0, true},
      {"a temperature on a pressure channel", kPressure, 288.5, true},
      {"pressure +inf", kPressure, kInf, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh check, so the loop below can expect exactly one count, on the case's
    // channel, or none at all.
    ValueCheck check{ChannelRanges()};
    CTolmoInput record = plausibleRecord();
    record.values[c.channel] = c.value;
    // The expected record is a copy with only that channel set to the quiet NaN; memcmp over the
    // whole record shows that apply touches nothing else.
    CTolmoInput expected = record;
    if (c.replaced) expected.values[c.channel] = fromBits(kQuietNaNBits);

    check.apply(record);

    EXPECT_EQ(0, std::memcmp(&expected, &record, sizeof record)) << c.name;
    // Comparing bits rather than using isnan tells a replacement apart from a NaN pattern that is
    // merely equal by type.
    EXPECT_EQ(kQuietNaNBits == bitsOf(record.values[c.channel]), c.replaced) << c.name;
    for (int channel = 0; channel < kInputChannels; ++channel) {
      EXPECT_EQ(channel == c.channel && c.replaced ? 1u : 0u, check.counts()[channel])
          << c.name << ", channel " << channel;
    }
  }
}

// NaN is no value, whatever its bits: left as it is and not counted.
TEST(ValueCheckApply, LeavesNaNAloneBitForBit) {
  const uint64_t nans[] = {kQuietNaNBits, 0xFFF8000000000000ull, 0x7FF8000000000123ull,
                           0x7FF0000000000001ull};  // quiet, negative, with payload, signalling
  // One check serves all four NaNs, so the empty counts at the end show that none of them was ever
  // counted.
  ValueCheck check{ChannelRanges()};
  for (uint64_t bits : nans) {
    CTolmoInput record = plausibleRecord();
    record.values[kThermocouple] = fromBits(bits);
    record.values[kPressure] = fromBits(bits);
    check.apply(record);
    EXPECT_EQ(bits, bitsOf(record.values[kThermocouple])) << std::hex << bits;
    EXPECT_EQ(bits, bitsOf(record.values[kPressure])) << std::hex << bits;
  }
  EXPECT_EQ(ValueCheck::Counts{}, check.counts());
}

TEST(ValueCheckApply, TakesTheRangesItIsGiven) {
  ChannelRanges ranges;
  // Only the temperature kind gets new bounds, 0 to 100. Every temperature channel of the
  // plausible record, at 288.5, now falls outside them as well.
  ranges.set(ChannelKind::kTemperature, {0.0, 100.0});
  ValueCheck check(ranges);
  CTolmoInput record = plausibleRecord();
  record.values[feedwaterTopChannel(1)] = 50.0;
  record.values[feedwaterBottomChannel(1)] = 150.0;
  record.values[kPressure] = 15.7;  // the pressure range is the default
  check.apply(record);
  EXPECT_EQ(50.0, record.values[feedwaterTopChannel(1)]);
  EXPECT_TRUE(std::isnan(record.values[feedwaterBottomChannel(1)]));
  EXPECT_EQ(15.7, record.values[kPressure]);
  EXPECT_TRUE(std::isnan(record.values[hotLegChannel(1, 0)])) << "288.5 is above 100";
}

// Channels 0 ("11JEC11CT701"), 48 ("10JEA10CP001") and 77 ("10JND22CT001") hold values out of
// range, the last channel first; the line names them in channel order.
TEST(ValueCheckDay, LineNamesEachChannelWithItsCountInChannelOrder) {
  ValueCheck check{ChannelRanges()};
  // Channel 77 is counted in these first two records, before the others are counted. This shows
  // that the line's order comes from the channel number, not from the order of the records.
  for (int i = 0; i < 2; ++i) {
    CTolmoInput record = plausibleRecord();
    record.values[boronLineChannel(kLoops)] = -50.0;
    check.apply(record);
  }
  for (int i = 0; i < 12; ++i) {
    CTolmoInput record = plausibleRecord();
    record.values[hotLegChannel(1, 0)] = kInf;
    // Only the sixth record puts 25 on the loop pressure, above the 20 bound, so that channel gets
    // 1 against the hot leg's 12.
    if (i == 5) record.values[loopPressureChannel(1)] = 25.0;
    check.apply(record);
  }
  EXPECT_EQ(
      "Values out of range on 07.03.2012, taken as no value: 11JEC11CT701 12, 10JEA10CP001 1, "
      "10JND22CT001 2",
      check.endDay(test::calendar(2012, 3, 7, 23, 59, 59)));
}

TEST(ValueCheckDay, PlausibleDayGivesNoLine) {
  ValueCheck check{ChannelRanges()};
  CTolmoInput record = plausibleRecord();
  record.values[kThermocouple] = std::nan("");
  check.apply(record);
  // A NaN input is no value, so nothing is counted and endDay returns an empty string instead of a
  // line.
  EXPECT_EQ("", check.endDay(test::calendar(2012, 3, 7)));
}

TEST(ValueCheckDay, CountsStartAgainAfterTheDay) {
  ValueCheck check{ChannelRanges()};
  CTolmoInput record = plausibleRecord();
  record.values[kThermocouple] = 9999.0;
  check.apply(record);
  // apply wrote the quiet NaN back into record, so applying the same record again finds no value.
  // Only the reset to 9999 before the third call counts, giving 2.
  check.apply(record);  // the record now holds NaN there: not counted again
  record.values[kThermocouple] = 9999.0;
  check.apply(record);
  EXPECT_EQ("Values out of range on 07.03.2012, taken as no value: 12JEC23CT705 2",
            check.endDay(test::calendar(2012, 3, 7)));
  // endDay also clears the counts. The next day's call therefore gives an empty string, and day 9
  // starts again from one.
  EXPECT_EQ(ValueCheck::Counts{}, check.counts());
  EXPECT_EQ("", check.endDay(test::calendar(2012, 3, 8)));

  record.values[kThermocouple] = -kInf;
  check.apply(record);
  EXPECT_EQ("Values out of range on 09.03.2012, taken as no value: 12JEC23CT705 1",
            check.endDay(test::calendar(2012, 3, 9)));
}

// A record with every channel at +inf: every value replaced, all 78 channels on one line.
TEST(ValueCheckDay, EveryChannelOutOfRangeStillMakesOneLine) {
  ValueCheck check{ChannelRanges()};
  CTolmoInput record{};
  for (double& value : record.values) value = kInf;
  // The value-initialised record's time is never used for the date; endDay takes the date only
  // from its calendar argument.
  check.apply(record);
  for (double value : record.values) EXPECT_EQ(kQuietNaNBits, bitsOf(value));

  std::string expected = "Values out of range on 31.12.1999, taken as no value: ";
  for (int channel = 0; channel < kInputChannels; ++channel) {
    // Tags are joined with ", " in channel order, each with count 1, and there is no separator
    // before the first.
    expected += std::string(channel > 0 ? ", " : "") + kChannelTags[channel] + " 1";
  }
  const std::string line = check.endDay(test::calendar(1999, 12, 31));
  EXPECT_EQ(expected, line);
  EXPECT_EQ(std::string::npos, line.find('\n'));
}

// The counts as the checkpoint holds them: 78 counts after their number, little-endian.
TEST(ValueCheckState, CountsSurviveTheCheckpoint) {
  ValueCheck check{ChannelRanges()};
  CTolmoInput record = plausibleRecord();
  record.values[0] = kInf;
  record.values[kInputChannels - 1] = 1e308;
  check.apply(record);
  record.values[0] = -kInf;
  check.apply(record);
  StateWriter out;
  check.saveState(out);
  // One count field plus a 64-bit count per channel gives 8 + 78 * 8 = 632 bytes.
  ASSERT_EQ(8u + 78u * 8u, out.bytes().size());
  // The first 16 bytes hold the number of counts and channel 0's count. The 8 bytes from offset 8
  // + 77 * 8 = 624 hold the last channel's count.
  EXPECT_EQ(std::string("\x4E\0\0\0\0\0\0\0\x02\0\0\0\0\0\0\0", 16), out.bytes().substr(0, 16));
  EXPECT_EQ(std::string("\x01\0\0\0\0\0\0\0", 8), out.bytes().substr(8 + 77 * 8));

  ValueCheck restored{ChannelRanges()};
  StateReader in(out.bytes());
  // A fresh check must consume exactly all the bytes, leave the reader good, and rebuild a line
  // that names the same channels.
  restored.loadState(in);
  ASSERT_TRUE(in.ok());
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(check.counts(), restored.counts());
  EXPECT_EQ("Values out of range on 07.03.2012, taken as no value: 11JEC11CT701 2, 10JND22CT001 1",
            restored.endDay(test::calendar(2012, 3, 7)));
}

TEST(ValueCheckState, ForeignBytesFailTheReaderAndKeepTheCounts) {
  ValueCheck saved{ChannelRanges()};
  CTolmoInput record = plausibleRecord();
  record.values[5] = kInf;
  saved.apply(record);
  StateWriter out;
  saved.saveState(out);
  StateWriter other_count;
  other_count.count(77);
  // other_count holds 77 counts after their number, one fewer than there are channels.
  for (int i = 0; i < 77; ++i) other_count.u64(1);

  // Three states that are not a valid save: the saved bytes without their last byte, the 77-count
  // state, and no bytes at all.
  const std::string states[] = {out.bytes().substr(0, out.bytes().size() - 1), other_count.bytes(),
                                ""};
  for (const std::string& state : states) {
    ValueCheck check{ChannelRanges()};
    // record still carries the NaN that the earlier apply left in channel 5, so only channel 7 is
    // counted, giving each check one count before loading.
    record.values[7] = kInf;
    check.apply(record);
    const ValueCheck::Counts before = check.counts();
    StateReader in(state);
    check.loadState(in);
    EXPECT_FALSE(in.ok()) << state.size() << " bytes";
    // A failed load leaves the earlier counts in place; none of the foreign bytes is taken in.
    EXPECT_EQ(before, check.counts()) << state.size() << " bytes";
  }
}

}  // namespace

}  // namespace tolmo
