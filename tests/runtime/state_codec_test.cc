// The bytes of a saved state: numbers little-endian field by field, strings after their
// length, and strings written in place giving the very bytes of strings written whole.
#include "engine/runtime/state_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmo {

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

TEST(StateWriterTest, NumbersAndStringsAsTheirBytes) {
  StateWriter out;
  out.u32(0x01020304u);
  out.i64(-2);
  out.f64(1.0);  // 0x3FF0000000000000
  out.str("ab");
  EXPECT_EQ(Bytes({0x04, 0x03, 0x02, 0x01,                          // u32
                   0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // -2
                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // 1.0
                   0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // length 2
                   'a',  'b'}),
            out.bytes());
}

// A string within a string, both written in place, and the same written whole.
TEST(StateWriterTest, StringsWrittenInPlaceAreStringsWrittenWhole) {
  StateWriter inner;
  inner.u32(7);
  inner.str("xyz");
  StateWriter whole;
  whole.raw("MAGIC");
  whole.str(inner.bytes());
  whole.str("");
  whole.u8(9);

  StateWriter in_place;
  in_place.raw("MAGIC");
  const std::size_t outer = in_place.beginString();
  in_place.u32(7);
  const std::size_t nested = in_place.beginString();
  in_place.raw("xyz");
  in_place.endString(nested);
  in_place.endString(outer);
  in_place.endString(in_place.beginString());
  in_place.u8(9);
  EXPECT_EQ(whole.bytes(), in_place.bytes());
  // 5 + (8 + 4 + 8 + 3) + 8 + 1 bytes.
  EXPECT_EQ(37u, in_place.bytes().size());

  StateReader reader(std::string_view(in_place.bytes()).substr(5));
  const std::string content_bytes = reader.str();  // the reader only views its bytes
  StateReader content(content_bytes);
  EXPECT_EQ(7u, content.u32());
  EXPECT_EQ("xyz", content.str());
  EXPECT_EQ("", reader.str());
  EXPECT_EQ(9, reader.u8());
  EXPECT_TRUE(reader.ok() && content.ok() && reader.atEnd() && content.atEnd());
}

// The calls of a large state with strings in place: a string of more than a piece (1 MiB), a
// string nested in it across the piece's border, an empty one, and numbers around them.
void SaveLargeState(StateWriter& out) {
  out.raw("MAGIC");
  out.u32(3);
  const std::size_t outer = out.beginString();
  for (int i = 0; i < 70000; ++i) out.f64(i * 0.5);  // 560,000 bytes
  const std::size_t nested = out.beginString();
  for (int i = 0; i < 70000; ++i) out.i64(-i);  // across the first piece's end
  out.str(std::string(3000, 'x'));
  out.endString(nested);
  out.endString(out.beginString());
  out.u8(1);
  out.endString(outer);
  out.str("end");
}

// Handed on in pieces, the streamed bytes are the bytes kept by default, and the checksum of the
// pieces is that of the whole.
TEST(StateWriterTest, TwoPassesHandOnTheBytesOfOne) {
  StateWriter whole;
  SaveLargeState(whole);

  StateWriter sizing = StateWriter::sizing();
  SaveLargeState(sizing);
  ASSERT_TRUE(sizing.finish());
  EXPECT_TRUE(sizing.bytes().size() < whole.bytes().size()) << "the sizing pass keeps bytes";
  std::string streamed;
  int pieces = 0;
  StateWriter out = StateWriter::streaming(
      [&](std::string_view bytes) {
        streamed.append(bytes.data(), bytes.size());
        ++pieces;
        return true;
      },
      sizing.takeLengths());
  SaveLargeState(out);
  const uint64_t checksum = out.checksum();
  ASSERT_TRUE(out.finish());
  EXPECT_GE(pieces, 2);
  EXPECT_TRUE(whole.bytes() == streamed) << whole.bytes().size() << " " << streamed.size();
  EXPECT_EQ(stateChecksum(whole.bytes()), checksum);
}

// A streaming pass whose calls are not those measured, or whose sink refuses bytes, fails.
TEST(StateWriterTest, StreamingFailsWhenTheCallsDifferOrTheSinkRefuses) {
  StateWriter sizing = StateWriter::sizing();
  SaveLargeState(sizing);
  ASSERT_TRUE(sizing.finish());
  const std::vector<uint64_t> lengths = sizing.takeLengths();
  const auto keep = [](std::string_view) { return true; };

  StateWriter more = StateWriter::streaming(keep, lengths);
  SaveLargeState(more);
  more.u8(0);  // outside every string: still the state measured
  EXPECT_TRUE(more.finish());

  StateWriter longer = StateWriter::streaming(keep, lengths);
  longer.raw("MAGIC");
  longer.u32(3);
  const std::size_t outer = longer.beginString();
  longer.u8(0);
  longer.endString(outer);  // 1 byte, measured far more
  EXPECT_FALSE(longer.finish());

  StateWriter extra = StateWriter::streaming(keep, {});
  extra.endString(extra.beginString());  // a string the sizing pass did not see
  EXPECT_FALSE(extra.finish());

  StateWriter refused = StateWriter::streaming([](std::string_view) { return false; }, lengths);
  SaveLargeState(refused);
  EXPECT_FALSE(refused.finish());
}

}  // namespace

}  // namespace tolmo
