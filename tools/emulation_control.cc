// emulation_control: watches the processes of a replay (up to three "pid name" pairs), shows
// a status line every second and, when one of them ends or on Ctrl-C, ends the others and
// drains and removes the input queue. Pids it must not signal (0, 1, its own, its parent's and,
// unless it runs as root, other users' processes) are usage errors: exit status 1. With
// "--progress FILE" it also keeps what it has seen and done in FILE; "--queues" prints the names
// of the engine's two queues, one a line, and nothing else is done.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

#include "engine/runtime/command_line.h"
#include "engine/runtime/tolmo_records.h"
#include "tools/emulation_controller.h"
#include "tools/input_queue_watch.h"
#include "tools/process_control.h"

namespace tolmo {

namespace {

volatile sig_atomic_t interrupt_received = 0;

// Only records the interrupt: the shutdown runs in the main loop.
void handle_interrupt(int /*signal*/) { interrupt_received = 1; }

bool installSigintHandler() {
  struct sigaction action {};
  action.sa_handler = handle_interrupt;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0;
}

}  // namespace

}  // namespace tolmo

int main(int argc, char* argv[]) {
  const tolmo::ProgramHelp help{
      "emulation_control",
      "usage: emulation_control PID NAME [PID NAME [PID NAME]]\n"
      "Watches up to three processes of a replay and shows their state every second. When one\n"
      "of them ends, or on Ctrl-C, it ends the others (SIGTERM, SIGKILL ten seconds later) and\n"
      "empties and removes the input queue.\n"
      "  --progress FILE  keep in FILE what it has seen and done: watching, the process found\n"
      "                   ended, an interrupt, the records left queued, finished\n"
      "  --queues         print the names of the engine's input and output queues, one a\n"
      "                   line, and exit\n"};
  if (argc == 2 && std::strcmp(argv[1], "--queues") == 0) {
    std::cout << tolmo::kInputQueueName << '\n' << tolmo::kOutputQueueName << std::endl;
    return 0;
  }
  const tolmo::ReplayCommandLine line =
      tolmo::readReplayCommandLine(argc, argv, help, std::cout, std::cerr);
  if (line.status) return *line.status;
  const int count = static_cast<int>(line.args.size());
  std::vector<tolmo::WatchedProcess> watched;
  const tolmo::ControllerIdentity me{getpid(), getppid(), getuid()};
  if (!tolmo::readWatchList(count, line.args.data(), me, tolmo::processOwner, watched, std::cout)) {
    return 1;
  }
  std::vector<pid_t> pids;
  for (const auto& process : watched) {
    std::cout << "watching for proccess " << process.name << " with pid " << process.pid
              << std::endl;
    pids.push_back(process.pid);
  }
  if (!tolmo::installSigintHandler()) {
    std::cout << "failed to set interrupt handler, error: " << std::strerror(errno) << std::endl;
    return 1;
  }
  tolmo::PosixInputQueueWatch queue(std::cout);
  tolmo::PosixProcessControl control;
  tolmo::EmulationController controller(
      pids, control, queue, std::cout, [] { return tolmo::interrupt_received != 0; },
      line.progress.get());
  return controller.run();
}
