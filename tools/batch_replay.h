// Replays archive files straight through the engine's cycle in one process, without the queues:
// for re-analysing months of plant history after a change of settings. The day files are the
// same, byte for byte, as those of a replay of the same archive through the queues; no result
// record is sent and no crash recovery is kept (the archive itself can be replayed again). The
// archive is read on one thread, the first module runs on another (tools/module_lanes.h), the
// other modules and the day files on the calling thread.
#ifndef TOLMO_TOOLS_BATCH_REPLAY_H_
#define TOLMO_TOOLS_BATCH_REPLAY_H_

#include <ostream>

#include "engine/service/engine_main.h"
#include "tools/replay_progress.h"

namespace tolmo {

// Exit statuses: 0 every record of every archive file went through the engine; 1 nothing was
// replayed (usage, an output folder in use by an engine or that cannot be locked, a path that
// cannot be examined or holds no archive file); 2 the replay ran but input was lost (a file that
// could not be opened, was no regular file, could not be read to its end, or whose lines gave
// no record).
constexpr int kBatchReplayed = 0;
constexpr int kBatchNotStarted = 1;
constexpr int kBatchInputLost = 2;

// "replay_batch ARCHIVE OUTPUT_FOLDER [OUTPUT_FOLDER ...]": reads "settings.xml" from the
// working directory as the engine does, builds the modules with `create_modules`, replays the
// archive (a folder of archive files or one file) into them and writes the day files into every
// output folder, which it locks as the engine does once the archive is found
// (engine/service/folder_lock.h). Lines go to `out`; with `progress`, the progress of the
// reading goes there (see tools/replay_progress.h). Returns one of the statuses above.
int runBatchReplay(int argc, const char* const argv[], const ModuleFactory& create_modules,
                   std::ostream& out, ProgressSink* progress = nullptr);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_BATCH_REPLAY_H_
