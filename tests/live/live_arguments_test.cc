// The live server's command line: the folder, where it listens and the no-data limit.
#include "tools/live/live_arguments.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

TEST(LiveArgumentsTest, Table) {
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    std::string host;
    int port;
    double no_data;
    std::string error;
  };
  const Case cases[] = {
      {{"out"}, "out", "127.0.0.1", 8470, 300, ""},
      {{"--listen", "0.0.0.0:80", "out"}, "out", "0.0.0.0", 80, 300, ""},
      {{"out", "--listen", "[::1]:0", "--no-data", "60"}, "out", "::1", 0, 60, ""},
      {{"out", "--listen", "::1:8470"}, "", "", 0, 0, "--listen takes ADDR:PORT, not ::1:8470"},
      {{"out", "--listen", "localhost:65536"},
       "",
       "",
       0,
       0,
       "--listen takes ADDR:PORT, not localhost:65536"},
      {{"out", "--listen", ":80"}, "", "", 0, 0, "--listen takes ADDR:PORT, not :80"},
      {{"out", "--listen"}, "", "", 0, 0, "--listen needs a value"},
      {{"out", "--no-data", "0"},
       "",
       "",
       0,
       0,
       "--no-data takes whole seconds from 1 to 864000, not 0"},
      {{"out", "--no-data", "1.5"},
       "",
       "",
       0,
       0,
       "--no-data takes whole seconds from 1 to 864000, not 1.5"},
      {{}, "", "", 0, 0, "one output folder is required"},
      {{"out", "other"}, "", "", 0, 0, "one output folder is required"},
      {{"out", "-x"}, "", "", 0, 0, "unknown option -x"},
  };
  for (const Case& c : cases) {
    const LiveArguments parsed = parseLiveArguments(c.arguments);
    // The argument list is printed so that a failing case can be identified.
    const std::string name = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << name;
    // When an error is expected, the other fields are left unchecked.
    if (!c.error.empty()) continue;
    EXPECT_EQ(parsed.options.folder, c.folder) << name;
    EXPECT_EQ(parsed.host, c.host) << name;
    EXPECT_EQ(parsed.port, c.port) << name;
    EXPECT_EQ(parsed.options.no_data_seconds, c.no_data) << name;
  }
}

}  // namespace
}  // namespace tolmo
