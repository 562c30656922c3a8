// The input provider's whole run, from its arguments to its exit status, with the queue and
// the archive files behind interfaces so that tests run it in-process. It prints the start
// lines, opens the queue, lists the archive files, replays them and removes the queue name.
#ifndef TOLMO_TOOLS_INPUT_PROVIDER_RUN_H_
#define TOLMO_TOOLS_INPUT_PROVIDER_RUN_H_

#include <ostream>

#include "tools/archive_replay.h"
#include "tools/input_queue_writer.h"
#include "tools/replay_progress.h"

namespace tolmo {

// The input provider's exit statuses.
// Every record of every archive file was sent.
constexpr int kProviderReplayed = 0;
// Nothing was replayed: no path given, the path cannot be examined, it holds no archive file
// ("No archive file to replay in <path>"), or the queue cannot be opened or takes messages of
// another size.
constexpr int kProviderNotStarted = 1;
// The replay ran, but input was lost: an archive file could not be opened or read to its end,
// its lines gave no record, or a record could not be sent.
constexpr int kProviderInputLost = 2;

// `argv[1]` is the archive folder or file. With `progress`, the progress of the replay goes
// there (see tools/replay_progress.h). Returns one of the statuses above.
int runInputProvider(int argc, const char* const argv[], InputQueue& queue, ArchiveOpener& opener,
                     std::ostream& out, ProgressSink* progress = nullptr);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_INPUT_PROVIDER_RUN_H_
