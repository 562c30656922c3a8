// The day-file format's number encoding, which the engine's writers, the reader, the fuzz
// target's re-encoder and the tests' byte builder all share: each put helper against
// little-endian bytes written out by hand, each get helper reading them back at an offset, and
// a stream that fails part-way through a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>

#include "engine/daydata/day_file_format.h"
#include "tests/support/bytes.h"

namespace {

using tolmo::test::toHex;

double fromBits(uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

uint64_t bitsOf(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The bytes of a number put behind three bytes of something else, and a stream's bytes.
const std::string kBefore = "abc";

struct Int32Case {
  const char* name;
  int32_t value;
  const char* bytes;
};

TEST(DayFileFormat, Int32IsTwosComplementLeastSignificantByteFirst) {
  const Int32Case cases[] = {
      {"zero", 0, "00 00 00 00"},
      {"one", 1, "01 00 00 00"},
      {"every byte different", 0x12345678, "78 56 34 12"},
      {"minus one", -1, "ff ff ff ff"},
      {"minus thirty", -30, "e2 ff ff ff"},
      {"last second of the day", 86399, "7f 51 01 00"},
      {"most negative", std::numeric_limits<int32_t>::min(), "00 00 00 80"},
      {"most positive", std::numeric_limits<int32_t>::max(), "ff ff ff 7f"},
  };
  for (const Int32Case& c : cases) {
    std::string appended = kBefore;
    tolmo::putInt32(appended, c.value);
    EXPECT_EQ(toHex(appended.substr(kBefore.size())), c.bytes) << c.name;
    std::ostringstream stream;
    tolmo::putInt32(stream, c.value);
    EXPECT_EQ(toHex(stream.str()), c.bytes) << c.name;
    EXPECT_EQ(tolmo::getInt32(appended, kBefore.size()), c.value) << c.name;
  }
}

struct UInt32Case {
  const char* name;
  uint32_t value;
  const char* bytes;
};

TEST(DayFileFormat, UInt32IsLeastSignificantByteFirst) {
  const UInt32Case cases[] = {
      {"zero", 0u, "00 00 00 00"},
      {"two records", 2u, "02 00 00 00"},
      {"every byte different", 0xa1b2c3d4u, "d4 c3 b2 a1"},
      {"top bit only", 0x80000000u, "00 00 00 80"},
      {"largest", 0xffffffffu, "ff ff ff ff"},
  };
  for (const UInt32Case& c : cases) {
    std::string appended = kBefore;
    tolmo::putUInt32(appended, c.value);
    EXPECT_EQ(toHex(appended.substr(kBefore.size())), c.bytes) << c.name;
    std::ostringstream stream;
    tolmo::putUInt32(stream, c.value);
    EXPECT_EQ(toHex(stream.str()), c.bytes) << c.name;
    EXPECT_EQ(tolmo::getUInt32(appended, kBefore.size()), c.value) << c.name;
  }
}

struct DoubleCase {
  const char* name;
  uint64_t bits;  // the binary64 pattern, worked out by hand
  const char* bytes;
};

// 1.5 = 1.1b x 2^0: exponent 0x3ff, fraction 0x8000000000000. -3.25 = -1.101b x 2^1: sign,
// exponent 0x400, fraction 0xa000000000000. 12.5 = 1.1001b x 2^3: exponent 0x402, fraction
// 0x9000000000000. The quiet NaN and -0.0 keep their exact bits through put and get.
TEST(DayFileFormat, DoubleIsBinary64LeastSignificantByteFirst) {
  const DoubleCase cases[] = {
      {"1.5", 0x3ff8000000000000u, "00 00 00 00 00 00 f8 3f"},
      {"-3.25", 0xc00a000000000000u, "00 00 00 00 00 00 0a c0"},
      {"12.5", 0x4029000000000000u, "00 00 00 00 00 00 29 40"},
      {"zero", 0x0000000000000000u, "00 00 00 00 00 00 00 00"},
      {"negative zero", 0x8000000000000000u, "00 00 00 00 00 00 00 80"},
      {"quiet NaN", 0x7ff8000000000000u, "00 00 00 00 00 00 f8 7f"},
      {"every byte different", 0x0123456789abcdefu, "ef cd ab 89 67 45 23 01"},
  };
  EXPECT_EQ(bitsOf(1.5), 0x3ff8000000000000u);
  EXPECT_EQ(bitsOf(-3.25), 0xc00a000000000000u);
  EXPECT_EQ(bitsOf(12.5), 0x4029000000000000u);
  EXPECT_EQ(bitsOf(-0.0), 0x8000000000000000u);
  for (const DoubleCase& c : cases) {
    const double value = fromBits(c.bits);
    std::string appended = kBefore;
    tolmo::putDouble(appended, value);
    EXPECT_EQ(toHex(appended.substr(kBefore.size())), c.bytes) << c.name;
    std::ostringstream stream;
    tolmo::putDouble(stream, value);
    EXPECT_EQ(toHex(stream.str()), c.bytes) << c.name;
    EXPECT_EQ(bitsOf(tolmo::getDouble(appended, kBefore.size())), c.bits) << c.name;
  }
}

// Numbers put one after another lie back to back; the get helpers read each at its offset.
TEST(DayFileFormat, FieldsFollowEachOtherWithoutPadding) {
  std::string bytes;
  tolmo::putInt32(bytes, -2);
  tolmo::putDouble(bytes, 1.5);
  tolmo::putUInt32(bytes, 0x80000000u);
  EXPECT_EQ(toHex(bytes), "fe ff ff ff 00 00 00 00 00 00 f8 3f 00 00 00 80");
  EXPECT_EQ(tolmo::getInt32(bytes, 0), -2);
  EXPECT_EQ(tolmo::getDouble(bytes, 4), 1.5);
  EXPECT_EQ(tolmo::getUInt32(bytes, 12), 0x80000000u);
  EXPECT_EQ(tolmo::getInt32(bytes, 12), std::numeric_limits<int32_t>::min());
}

// A stream whose exception mask asks for it throws std::ios_base::failure when a number does
// not fit, after the bytes that did; without the mask the stream only goes bad, and a bad stream
// takes nothing more.
TEST(DayFileFormat, StreamFailureThrowsOnlyWhenTheExceptionMaskAsks) {
  {
    tolmo::test::LimitedBuffer device(6);
    std::ostream out(&device);
    out.exceptions(std::ios_base::badbit | std::ios_base::failbit);
    tolmo::putInt32(out, -2);
    EXPECT_THROW(tolmo::putDouble(out, 1.5), std::ios_base::failure);
    EXPECT_EQ(toHex(device.data()), "fe ff ff ff 00 00");
  }
  {
    tolmo::test::LimitedBuffer device(2);
    std::ostream out(&device);
    EXPECT_NO_THROW(tolmo::putUInt32(out, 0x80000000u));
    EXPECT_TRUE(out.bad());
    EXPECT_NO_THROW(tolmo::putInt32(out, 7));
    EXPECT_EQ(toHex(device.data()), "00 00");
  }
}

TEST(DayFileFormat, BlockKindsAndRecordSizes) {
  const struct {
    int32_t kind;
    bool known;
  } kinds[] = {{1, true},  {2, true},  {3, true},   {5, true},     {0, false},
               {4, false}, {6, false}, {-1, false}, {0x101, false}};
  for (const auto& k : kinds) EXPECT_EQ(tolmo::isDayBlockKind(k.kind), k.known) << k.kind;
  EXPECT_EQ(tolmo::recordSize(0), 4u);
  EXPECT_EQ(tolmo::recordSize(2), 20u);
  EXPECT_EQ(tolmo::recordSize(tolmo::kMaxValueCount), 516u);
}

}  // namespace
