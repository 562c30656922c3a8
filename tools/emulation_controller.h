// The emulation controller's watch and shutdown. It redraws a status line every second; when a
// watched process ends it waits (bounded) until the engine has taken the queued input, then
// ends the others (SIGTERM, ten seconds of grace, SIGKILL) and drains and removes the input
// queue; an interrupt does the same without waiting. Processes and the queue are interfaces.
#ifndef TOLMO_TOOLS_EMULATION_CONTROLLER_H_
#define TOLMO_TOOLS_EMULATION_CONTROLLER_H_

#include <sys/types.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/input_queue_watch.h"
#include "tools/process_control.h"

namespace tolmo {

constexpr int kMaxWatched = 3;

struct WatchedProcess {
  pid_t pid;
  std::string name;
};

// Reads the "pid name" pairs after the program name. False when an argument is unpaired, there
// are more than three pairs, or a pid is not a positive decimal number (0 or a negative pid
// would signal whole process groups).
bool parseWatchList(int argc, const char* const argv[], std::vector<WatchedProcess>& watched);

class EmulationController {
 public:
  // The references must outlive the controller; `interrupt_received` reports SIGINT.
  EmulationController(const std::vector<pid_t>& pids, ProcessControl& control,
                      InputQueueWatch& queue, std::ostream& out,
                      std::function<bool()> interrupt_received);

  // Watches until a process ends or an interrupt arrives, shuts the replay down; returns 0.
  int run();
  // "\r[ pid : ok ] ... [ time : tick ]", without a line feed.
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

  int number_of_controlled_ps;
  std::vector<pid_t> pids;
  std::vector<int> pids_state;  // 0 running, 1 ended
  ProcessControl& control_;
  InputQueueWatch& queue_;
  std::ostream& out_;
  std::function<bool()> interrupt_received_;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_EMULATION_CONTROLLER_H_
