// The emulation controller's watch and shutdown. It redraws a status line every second; when a
// watched process ends it waits (bounded) until the engine has taken the queued input, then
// ends the others (SIGTERM, ten seconds of grace, SIGKILL) and drains and removes the input
// queue; an interrupt does the same without waiting. Processes and the queue are interfaces.
// What it has seen and done it also keeps in a progress file, for whoever supervises the replay
// (scripts/replay_supervisor.py), which so never reads its lines.
#ifndef TOLMO_TOOLS_EMULATION_CONTROLLER_H_
#define TOLMO_TOOLS_EMULATION_CONTROLLER_H_

#include <sys/types.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/input_queue_watch.h"
#include "tools/process_control.h"
#include "tools/replay_progress.h"

namespace tolmo {

constexpr int kMaxWatched = 3;

struct WatchedProcess {
  pid_t pid;
  std::string name;
};

// Reads the "pid name" pairs after the program name. False when an argument is unpaired, there
// are more than three pairs, or a pid is not a decimal number of digits only (a negative pid
// would signal whole process groups). Pid 0 is read; refusalReason refuses it.
bool parseWatchList(int argc, const char* const argv[], std::vector<WatchedProcess>& watched);

// Who the controller is, for the pids it refuses.
struct ControllerIdentity {
  pid_t self;
  pid_t parent;
  uid_t uid;  // the real user id
};

// Gives the user owning a process; false when it cannot be found.
using OwnerLookup = std::function<bool(pid_t, uid_t&)>;

// Why the controller must not watch `pid` (it would signal it at the end), or "" when it may:
//   pid 0 is refused: it stands for the controller's own process group
//   pid 1 is refused: it is the init process
//   pid <n> is refused: it is the controller itself
//   pid <n> is refused: it is the controller's parent
//   pid <n> is refused: it belongs to user <owner>, the controller runs as user <uid>
// The last only when the controller does not run as root (uid 0) and the owner is known; a
// process that cannot be found is left to the watch, which finds it ended.
std::string refusalReason(pid_t pid, const ControllerIdentity& me, const OwnerLookup& owner_of);

// Reads and checks the watch list. False, after a line for each refused pid and then
//   incorrect input parameters
//   usage:
//   <program> pid name [pid name [pid name]]
// when the arguments cannot be used.
bool readWatchList(int argc, const char* const argv[], const ControllerIdentity& me,
                   const OwnerLookup& owner_of, std::vector<WatchedProcess>& watched,
                   std::ostream& out);

// What the controller has seen and done, as its progress file holds it.
struct ControllerState {
  pid_t ended = 0;  // the watched process it found ended first; 0 while none has
  bool interrupted = false;
  long records_left = 0;  // records the engine did not take before the controller gave up
  bool finished = false;  // the others are ended and the input queue drained and removed
};

// The progress file's text, one "key value" line each:
//   watching 1        it holds the input queue and watches (so from the first write on)
//   ended 4242        the watched process it found ended first, "-" while none has
//   interrupted 0     1 once an interrupt makes it end the others
//   records_left 0    the records the engine left in the input queue, ten seconds without
//                     progress after a process ended
//   finished 0        1 once the others are ended and the input queue removed
// Each fact is written before the controller acts on it: a process is named as ended, and an
// interrupt told, before any other process is signalled.
std::string formatControllerProgress(const ControllerState& state);

class EmulationController {
 public:
  // The references must outlive the controller; `interrupt_received` reports SIGINT. With
  // `progress`, its state goes there too (see formatControllerProgress).
  EmulationController(const std::vector<pid_t>& pids, ProcessControl& control,
                      InputQueueWatch& queue, std::ostream& out,
                      std::function<bool()> interrupt_received, ProgressSink* progress = nullptr);

  // Watches until a process ends or an interrupt arrives, shuts the replay down; returns 0.
  int run();
  // "\r[ pid : ok ] ... [ time : tick ]", without a line feed; a process found ended shows
  // "exited", one that cannot be checked "unknown".
  void print_state(long tick);

 private:
  bool interrupted() const { return interrupt_received_(); }
  // The index of the first watched process found ended, or -1.
  int findEndedProcess();
  int shutDownAfterExit(int index, long tick);
  int shutDownAfterInterrupt();
  void waitUntilInputTaken();
  void cleanup();
  bool markEndedProcesses();  // true when all have ended
  // Checks process `index`; true when it has ended. A process that cannot be checked is taken
  // as running, with one line when it becomes so:
  //   cannot check process <pid>: <error>; it is taken as running
  bool hasEnded(int index);
  void writeProgress();

  int number_of_controlled_ps;
  std::vector<pid_t> pids;
  std::vector<int> pids_state;     // 0 running, 1 ended, 2 cannot be checked
  bool status_line_open_ = false;  // the status line was drawn without a line feed
  ProcessControl& control_;
  InputQueueWatch& queue_;
  std::ostream& out_;
  std::function<bool()> interrupt_received_;
  ProgressSink* progress_;
  ControllerState state_;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_EMULATION_CONTROLLER_H_
