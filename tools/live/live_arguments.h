// The live server's command line: OUTPUT_FOLDER [--listen ADDR:PORT] [--no-data SECONDS].
// A fault is a message naming it; the program prints it with its usage (status 2).
#ifndef TOLMO_TOOLS_LIVE_LIVE_ARGUMENTS_H_
#define TOLMO_TOOLS_LIVE_LIVE_ARGUMENTS_H_

#include <string>
#include <vector>

#include "tools/live/live_routes.h"

namespace tolmo {

constexpr char kDefaultListenHost[] = "127.0.0.1";
constexpr int kDefaultListenPort = 8470;

struct LiveArguments {
  LiveOptions options;
  std::string host = kDefaultListenHost;  // an IPv6 address without its brackets
  int port = kDefaultListenPort;          // 0: any free port
  std::string error;                      // empty when the command line is good
};

LiveArguments parseLiveArguments(const std::vector<std::string>& arguments);

// The usage lines, for --help and for a usage error.
std::string liveUsage();

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_LIVE_ARGUMENTS_H_
