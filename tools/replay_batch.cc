// replay_batch: replays archive files through the engine's calculation in one process, without
// the queues, and writes the same day files as a replay through the engine would.
#include <iostream>

#include "engine/pulsation/engine_modules.h"
#include "tools/batch_replay.h"

int main(int argc, char* argv[]) {
  return tolmo::runBatchReplay(argc, argv, tolmo::createEngineModules, std::cout);
}
