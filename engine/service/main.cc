// The calculation engine: reads plant snapshots from the input queue, runs the calculation
// modules once per snapshot, sends the current results to the output queue and writes the day
// files.
#include <iostream>

#include "engine/runtime/command_line.h"
#include "engine/service/engine_main.h"
#include "engine/service/engine_modules.h"

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "engine",
      "usage: engine OUTPUT_FOLDER [OUTPUT_FOLDER ...]\n"
      "Reads plant snapshots from the input queue, computes the thermal stratification and the\n"
      "thermal pulsations once per snapshot, sends the results to the output queue and writes\n"
      "each day's report and day-data file into every output folder. Its settings are read from\n"
      "settings.xml in the working directory.\n"};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  return tolmo::engineMain(argc, argv, tolmo::createEngineModules, std::cout);
}
