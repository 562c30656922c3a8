// input_provider: replays recorded archive files (a folder of them, or one file) into the
// engine's input queue, one record per block, as fast as the engine takes them. Exit status 0
// when everything was sent, 1 when nothing could be replayed (usage, path, no archive file,
// queue), 2 when some input was lost (see tools/input_provider_run.h) or for an unknown option.
#include <iostream>

#include "engine/runtime/command_line.h"
#include "tools/archive_file.h"
#include "tools/input_provider_run.h"
#include "tools/input_queue_writer.h"
#include "tools/replay_progress.h"

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "input_provider",
      "usage: input_provider [--progress FILE] ARCHIVE\n"
      "Replays recorded plant data into the engine's input queue, one record per block, as fast\n"
      "as the engine takes them. ARCHIVE is a folder of archive files (brk1..._YYYY_MM_DD,\n"
      "replayed in name order) or one such file.\n"
      "  --progress FILE  rewrite FILE about once a second with the records sent, the archive\n"
      "                   time of the last one and the bytes of the archive read of the total\n"};
  const tolmo::ReplayCommandLine line =
      tolmo::readReplayCommandLine(argc, argv, help, std::cout, std::cerr);
  if (line.status) return *line.status;
  tolmo::InputQueueWriter queue(std::cout);
  tolmo::FileArchiveOpener opener;
  return tolmo::runInputProvider(static_cast<int>(line.args.size()), line.args.data(), queue,
                                 opener, std::cout, line.progress.get());
}
