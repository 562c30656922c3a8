/*
 * Checks for a path argument, prints the start lines and opens the queue. It then replays the
 * archive files found under the path, and closes and removes the queue afterwards. Each outcome
 * maps to one of the provider's exit statuses.
 */
#include "tools/input_provider_run.h"

#include <string>
#include <vector>

#include "tools/archive_files.h"

namespace tolmo {

namespace {

void printStart(const std::string& path, int argc, std::ostream& out) {
  out << "input_folder = " << path << std::endl;
  out << "parameters count = " << argc << std::endl;
  out << "Process dir (file) " << path << std::endl;
  // The record sizes are printed so that a mismatch with the engine's queue can be seen.
  out << "size struct CTolmoOutput = " << sizeof(CTolmoOutput) << std::endl;
  out << "sizeof(struct CTolmoInput) = " << sizeof(CTolmoInput) << std::endl;
}

// Lists and replays the archive files once the queue is open.
int replayPath(const std::string& path, InputQueue& queue, ArchiveOpener& opener, std::ostream& out,
               ProgressSink* progress_sink) {
  std::vector<std::string> files;
  // A path that cannot be listed counts as not started, not as lost input.
  if (!collectArchivePaths(path, out, files)) return kProviderNotStarted;
  if (files.empty()) {
    out << "No archive file to replay in " << path << std::endl;
    return kProviderNotStarted;
  }
  // Once files are found, any failure during the replay counts as lost input.
  return replayWithProgress(files, opener, queue, out, progress_sink) ? kProviderReplayed
                                                                      : kProviderInputLost;
}

}  // namespace

int runInputProvider(int argc, const char* const argv[], InputQueue& queue, ArchiveOpener& opener,
                     std::ostream& out, ProgressSink* progress) {
  if (argc < 2) {
    out << "incorrect input parameters" << std::endl;
    out << "usage:" << std::endl;
    out << argv[0] << " input_file_path" << std::endl;
    return kProviderNotStarted;
  }
  const std::string path = argv[1];
  printStart(path, argc, out);
  if (!queue.open()) return kProviderNotStarted;
  const int status = replayPath(path, queue, opener, out, progress);
  // After a successful open, the queue is closed and its name removed whatever the replay
  // returned, even when no file was found.
  queue.closeAndRemove();
  return status;
}

}  // namespace tolmo
