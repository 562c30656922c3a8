// input_provider: replays recorded archive files (a folder of them, or one file) into the
// engine's input queue, one record per block, as fast as the engine takes them.
#include <iostream>
#include <string>
#include <vector>

#include "tools/archive_files.h"
#include "tools/archive_replay.h"
#include "tools/input_queue_writer.h"

namespace tolmo {

namespace {

void printStart(const std::string& path, int argc) {
  std::cout << "input_folder = " << path << std::endl;
  std::cout << "parameters count = " << argc << std::endl;
  std::cout << "Process dir (file) " << path << std::endl;
  std::cout << "size struct CTolmoOutput = " << sizeof(CTolmoOutput) << std::endl;
  std::cout << "sizeof(struct CTolmoInput) = " << sizeof(CTolmoInput) << std::endl;
}

}  // namespace

}  // namespace tolmo

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cout << "incorrect input parameters" << std::endl;
    std::cout << "usage:" << std::endl;
    std::cout << argv[0] << " input_file_path" << std::endl;
    return 1;
  }
  const std::string path = argv[1];
  tolmo::printStart(path, argc);
  tolmo::InputQueueWriter queue(std::cout);
  if (!queue.open()) return 1;
  std::vector<std::string> files;
  if (!tolmo::collectArchivePaths(path, std::cout, files)) return 1;
  tolmo::FileArchiveOpener opener;
  tolmo::replayArchiveFiles(files, opener, queue, std::cout);
  queue.closeAndRemove();
  return 0;
}
