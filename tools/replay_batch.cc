// replay_batch: replays archive files through the engine's calculation in one process, without
// the queues, and writes the same day files as a replay through the engine would.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "engine/pulsation/engine_modules.h"
#include "engine/runtime/command_line.h"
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
  std::vector<const char*> args;
  std::string progress_path;
  if (!tolmo::takeProgressOption(argc, argv, args, progress_path)) {
    std::cerr << "replay_batch: --progress needs a file\n" << help.usage;
    return tolmo::kUsageError;
  }
  const int count = static_cast<int>(args.size());
  if (const auto answered =
          tolmo::answerCommonOptions(count, args.data(), help, std::cout, std::cerr)) {
    return *answered;
  }
  std::unique_ptr<tolmo::ProgressFile> progress;
  if (!progress_path.empty()) {
    progress = std::make_unique<tolmo::ProgressFile>(progress_path, "replay_batch", std::cerr);
  }
  return tolmo::runBatchReplay(count, args.data(), tolmo::createEngineModules, std::cout,
                               progress.get());
}
