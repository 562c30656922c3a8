// make_sample_archive: writes a synthetic archive to try a replay with. By default two hours
// across a midnight, 2012-03-07 23:00:00 to 2012-03-08 00:59:59, one block per second.
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "engine/runtime/command_line.h"
#include "tools/sample_archive.h"

namespace tolmo {

namespace {

constexpr time_t kDefaultFirst = 1331161200;  // 2012-03-07 23:00:00
constexpr long kDefaultSeconds = 7200;

// "YYYY-MM-DDThh:mm:ss", read as a time without time-zone offset, like the archive's dates.
bool parseTime(const std::string& text, time_t& time) {
  std::tm date{};
  char end = '\0';
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &date.tm_year, &date.tm_mon,
                  &date.tm_mday, &date.tm_hour, &date.tm_min, &date.tm_sec, &end) != 6) {
    return false;
  }
  date.tm_year -= 1900;
  date.tm_mon -= 1;
  time = timegm(&date);
  return date.tm_year >= 70 && time != static_cast<time_t>(-1);
}

bool parseSeconds(const char* text, long& seconds) {
  char* end = nullptr;
  seconds = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && seconds > 0 && seconds <= 31L * 86400;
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
  if ((argc != 2 && argc != 4) || (argc == 4 && (!tolmo::parseTime(argv[2], first) ||
                                                 !tolmo::parseSeconds(argv[3], seconds)))) {
    std::cout << "incorrect input parameters" << std::endl;
    std::cout << "usage:" << std::endl;
    std::cout << argv[0] << " output_folder [YYYY-MM-DDThh:mm:ss seconds]" << std::endl;
    return 1;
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
