// make_realistic_day: writes the archive file of one realistic plant day (see
// bench/realistic_day.h) into a folder, by default the day 2012-03-07.
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include "bench/realistic_day.h"
#include "engine/runtime/command_line.h"

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "make_realistic_day",
      "usage: make_realistic_day FOLDER [YYYY-MM-DD]\n"
      "Writes the archive file of one realistic plant day (86,400 blocks) into FOLDER, by\n"
      "default the day 2012-03-07, and prints its path.\n"};
  // When the common options answer the call, their exit status is returned and nothing is written.
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  // The defaults are in tm's own terms: year 112 is 2012 (years since 1900) and month 2 is March
  // (months count from 0), so the default day is 2012-03-07.
  tm date{};
  date.tm_year = 112;
  date.tm_mon = 2;
  date.tm_mday = 7;
  // Only one or two arguments are accepted, and a second one must yield all three numbers; sscanf
  // writes them straight into the tm fields as plain calendar numbers.
  if (argc != 2 && !(argc == 3 && std::sscanf(argv[2], "%4d-%2d-%2d", &date.tm_year, &date.tm_mon,
                                              &date.tm_mday) == 3)) {
    std::cerr << "usage: " << argv[0] << " folder [YYYY-MM-DD]" << std::endl;
    return 1;
  }
  // A parsed date holds calendar numbers, so 2012-03 becomes 112 and 2; the defaults are already
  // offsets and are not adjusted.
  if (argc == 3) {
    date.tm_year -= 1900;
    date.tm_mon -= 1;
  }
  mkdir(argv[1], 0755);
  // timegm reads the date as midnight UTC, the day start the writer expects.
  const std::string path = tolmo::writeRealisticDay(argv[1], timegm(&date));
  if (path.empty()) {
    std::cerr << "cannot write the archive into " << argv[1] << std::endl;
    return 1;
  }
  std::cout << path << std::endl;
  return 0;
}
