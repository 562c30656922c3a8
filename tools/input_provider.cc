// input_provider: replays recorded archive files (a folder of them, or one file) into the
// engine's input queue, one record per block, as fast as the engine takes them. Exit status 0
// when everything was sent, 1 when nothing could be replayed (usage, path, no archive file,
// queue), 2 when some input was lost (see tools/input_provider_run.h).
#include <iostream>

#include "tools/archive_replay.h"
#include "tools/input_provider_run.h"
#include "tools/input_queue_writer.h"

int main(int argc, char* argv[]) {
  tolmo::InputQueueWriter queue(std::cout);
  tolmo::FileArchiveOpener opener;
  return tolmo::runInputProvider(argc, argv, queue, opener, std::cout);
}
