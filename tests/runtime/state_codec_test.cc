// The bytes of a saved state: numbers little-endian field by field, strings after their
// length, and strings written in place giving the very bytes of strings written whole.
#include "engine/runtime/state_codec.h"

#include <gtest/gtest.h>

#include <string>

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
  in_place.reserve(64);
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

}  // namespace

}  // namespace tolmo
