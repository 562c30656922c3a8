// What the emulation controller asks of the system about processes and time, behind an
// interface so that its watch and shutdown run in tests with a fake. The POSIX version tests
// processes with kill(pid, 0), signals them with kill and sleeps with nanosleep.
#ifndef TOLMO_TOOLS_PROCESS_CONTROL_H_
#define TOLMO_TOOLS_PROCESS_CONTROL_H_

#include <sys/types.h>

namespace tolmo {

enum class ProcessState {
  kRunning,
  kEnded,
  kUnknown,  // the process cannot be checked (kill(pid, 0) failed with another error)
};

struct ProcessCheck {
  ProcessState state;
  int error;  // the errno of a check that failed, else 0
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Whether the process runs, has ended, or cannot be checked (then with the errno).
  virtual ProcessCheck check(pid_t pid) = 0;
  // Sends `signal`; a process that no longer exists is no error.
  virtual void sendSignal(pid_t pid, int signal) = 0;
  // Sleeps the whole time, whatever signals arrive.
  virtual void sleep(double seconds) = 0;
  // Sleeps up to `seconds`; a caught signal ends the sleep early.
  virtual void waitTick(double seconds) = 0;
};

class PosixProcessControl : public ProcessControl {
 public:
  // Ended only when kill(pid, 0) fails with ESRCH, or when the process has ended but its
  // parent has not collected it yet (it still answers kill(pid, 0)). Any other failure, such
  // as EPERM for a process of another user, leaves it unknown: it may still run.
  ProcessCheck check(pid_t pid) override;
  void sendSignal(pid_t pid, int signal) override;
  void sleep(double seconds) override;
  void waitTick(double seconds) override;
};

// True when /proc shows the process as ended but not yet collected by its parent.
bool isZombie(pid_t pid);

// The user owning the process (the owner of /proc/<pid>); false when it cannot be found.
bool processOwner(pid_t pid, uid_t& owner);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_PROCESS_CONTROL_H_
