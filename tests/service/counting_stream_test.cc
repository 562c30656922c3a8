// The stream the engine prints its warnings through: every byte reaches the engine's stream at
// once, in order with what is printed there directly, and the lines are counted.
#include "engine/service/counting_stream.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tolmo {
namespace {

TEST(CountingStream, PassesEveryByteInOrderAndCountsTheLines) {
  std::ostringstream out;
  CountingStream warnings(out);
  out << "Input_receiver: mq_open success" << std::endl;
  warnings << "Day file F cannot be written: " << 28 << "; it is tried again later" << std::endl;
  out << "direct\n";
  warnings << 'x' << '\n'
           << "two\nlines\n"
           << "no line end yet";
  EXPECT_EQ(
      "Input_receiver: mq_open success\n"
      "Day file F cannot be written: 28; it is tried again later\n"
      "direct\n"
      "x\ntwo\nlines\nno line end yet",
      out.str());
  EXPECT_EQ(4u, warnings.lines());
}

// A stream buffer that takes nothing, as a closed standard output.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// A failing stream underneath fails the counting stream too, and a line that did not pass is
// not counted.
TEST(CountingStream, FailsWhereTheEnginesStreamFails) {
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  CountingStream warnings(out);
  warnings << "line\n";
  EXPECT_TRUE(warnings.bad());
  warnings.clear();
  warnings << '\n';
  EXPECT_TRUE(warnings.bad());
  EXPECT_EQ(0u, warnings.lines());
}

}  // namespace
}  // namespace tolmo
