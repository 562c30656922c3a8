/*
 * Turns the argument list into LiveArguments in one pass. Options that take a value consume the
 * next argument, any other argument starting with a dash is refused, and the rest are collected as
 * folders, of which exactly one must remain. The first fault stops parsing and is returned in
 * error, with the fields parsed so far left as they are.
 */
#include "tools/live/live_arguments.h"

#include <cmath>
#include <cstdlib>

namespace tolmo {

namespace {

bool parseWholeNumber(const std::string& text, long max, long& value) {
  // Only digits are accepted, at most ten of them, so strtol never sees a sign or a blank. A value
  // that strtol clamps on overflow is still above max and is refused.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::strtol(text.c_str(), nullptr, 10);
  return value <= max;
}

// "ADDR:PORT", "[IPv6]:PORT".
bool parseListen(const std::string& text, LiveArguments& parsed) {
  // The last colon splits host from port: "[::1]:8470" gives host "[::1]" and port "8470". A
  // leading colon, meaning an empty host, is refused.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    // The bracketed form needs at least one character between the brackets, so "[]" is refused.
    if (host.size() < 3 || host.back() != ']') return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false;  // an IPv6 address needs its brackets
  }
  long port = 0;
  if (!parseWholeNumber(text.substr(colon + 1), 65535, port)) return false;
  parsed.host = host;
  parsed.port = static_cast<int>(port);
  return true;
}

bool parseSeconds(const std::string& text, double& seconds) {
  long value = 0;
  // Zero is refused here, so the no-data limit is always at least one second.
  if (!parseWholeNumber(text, 864000, value) || value == 0) return false;
  seconds = static_cast<double>(value);
  return true;
}

}  // namespace

std::string liveUsage() {
  return "usage: live_server OUTPUT_FOLDER [--listen ADDR:PORT] [--no-data SECONDS]\n"
         "Serves the live page of the engine whose first output folder is OUTPUT_FOLDER,\n"
         "read-only: / the live page, /status.json, /metrics (tolmo.prom), /healthz, and the\n"
         "folder's files under /files/PATH.\n"
         "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8470; [::1]:8470 for IPv6;\n"
         "                      port 0 takes a free port, which the first line names)\n"
         "  --no-data SECONDS   /healthz answers 503 and the page shows the age of the newest\n"
         "                      record in red when no record arrived for this long\n"
         "                      (default 300)\n";
}

LiveArguments parseLiveArguments(const std::vector<std::string>& arguments) {
  LiveArguments parsed;
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool takes_value = argument == "--listen" || argument == "--no-data";
    // An option given as the last argument, with nothing after it, is reported as a fault instead
    // of reading past the end.
    if (takes_value && i + 1 == arguments.size()) {
      parsed.error = argument + " needs a value";
      return parsed;
    }
    if (argument == "--listen") {
      if (!parseListen(arguments[++i], parsed)) {
        parsed.error = "--listen takes ADDR:PORT, not " + arguments[i];
        return parsed;
      }
    } else if (argument == "--no-data") {
      if (!parseSeconds(arguments[++i], parsed.options.no_data_seconds)) {
        parsed.error = "--no-data takes whole seconds from 1 to 864000, not " + arguments[i];
        return parsed;
      }
    } else if (argument.size() > 1 && argument[0] == '-') {
      parsed.error = "unknown option " + argument;
      return parsed;
    } else {
      folders.push_back(argument);
    }
  }
  if (folders.size() != 1 || folders[0].empty()) {
    parsed.error = "one output folder is required";
    return parsed;
  }
  parsed.options.folder = folders[0];
  return parsed;
}

}  // namespace tolmo
