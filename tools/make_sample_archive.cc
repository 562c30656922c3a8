// make_sample_archive: writes a synthetic archive to try a replay with. By default two hours
// across a midnight, 2012-03-07 23:00:00 to 2012-03-08 00:59:59, one block per second.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "engine/runtime/command_line.h"
#include "tools/sample_archive.h"
#include "tools/sample_start_time.h"

namespace tolmo {

namespace {

constexpr time_t kDefaultFirst = 1331161200;  // 2012-03-07 23:00:00
constexpr long kDefaultSeconds = 7200;

bool parseSeconds(const char* text, long& seconds) {
  char* end = nullptr;
  seconds = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && seconds > 0 && seconds <= 31L * 86400;
}

// "output_folder [YYYY-MM-DDThh:mm:ss seconds]"; `first` and `seconds` keep their defaults when
// only the folder is given. False for a wrong command line, before anything is written.
bool parseArguments(int argc, char* argv[], time_t& first, long& seconds) {
  if (argc == 2) return true;
  if (argc != 4) return false;
  const std::optional<time_t> start = parseSampleStartTime(argv[2]);
  if (!start || !parseSeconds(argv[3], seconds)) return false;
  first = *start;
  return true;
}

}  // namespace

}  // namespace tolmo

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "make_sample_archive",
      "usage: make_sample_archive OUTPUT_FOLDER [YYYY-MM-DDThh:mm:ss SECONDS]\n"
      "Writes a synthetic archive to try a replay with, one block per second, one file per day:\n"
      "by default two hours across a midnight, from 2012-03-07 23:00:00.\n"};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  time_t first = tolmo::kDefaultFirst;
  long seconds = tolmo::kDefaultSeconds;
  if (!tolmo::parseArguments(argc, argv, first, seconds)) {
    std::cout << "incorrect input parameters" << std::endl;
    std::cout << "usage:" << std::endl;
    std::cout << argv[0] << " output_folder [YYYY-MM-DDThh:mm:ss seconds]" << std::endl;
    return tolmo::kUsageError;
  }
  mkdir(argv[1], 0755);
  const std::string failed = tolmo::writeSampleArchive(argv[1], first, seconds);
  if (!failed.empty()) {
    std::cout << "cannot write " << failed << std::endl;
    return 1;
  }
  std::cout << "archive of " << seconds << " seconds written to " << argv[1] << std::endl;
  return 0;
}
