// replay_batch: replays archive files through the engine's calculation in one process, without
// the queues, and writes the same day files as a replay through the engine would.
#include <iostream>

#include "engine/pulsation/engine_modules.h"
#include "engine/runtime/command_line.h"
#include "tools/batch_replay.h"

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "replay_batch",
      "usage: replay_batch ARCHIVE OUTPUT_FOLDER [OUTPUT_FOLDER ...]\n"
      "Replays archive files (a folder of them or one file) through the engine's calculation in\n"
      "one process, without the queues, and writes the same day files into every output folder\n"
      "as a replay through the engine. Its settings are read from settings.xml in the working\n"
      "directory.\n"};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  return tolmo::runBatchReplay(argc, argv, tolmo::createEngineModules, std::cout);
}
