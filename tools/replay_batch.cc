// replay_batch: replays archive files through the engine's calculation in one process, without
// the queues, and writes the same day files as a replay through the engine would.
#include <iostream>

#include "engine/runtime/command_line.h"
#include "engine/service/engine_modules.h"
#include "tools/batch_replay.h"
#include "tools/replay_progress.h"

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "replay_batch",
      "usage: replay_batch [--progress FILE] ARCHIVE OUTPUT_FOLDER [OUTPUT_FOLDER ...]\n"
      "Replays archive files (a folder of them or one file) through the engine's calculation in\n"
      "one process, without the queues, and writes the same day files into every output folder\n"
      "as a replay through the engine. Its settings are read from settings.xml in the working\n"
      "directory.\n"
      "  --progress FILE  rewrite FILE about once a second with the records read, the archive\n"
      "                   time of the last one and the bytes of the archive read of the total\n"};
  const tolmo::ReplayCommandLine line =
      tolmo::readReplayCommandLine(argc, argv, help, std::cout, std::cerr);
  if (line.status) return *line.status;
  return tolmo::runBatchReplay(static_cast<int>(line.args.size()), line.args.data(),
                               tolmo::createEngineModules, std::cout, line.progress.get());
}
