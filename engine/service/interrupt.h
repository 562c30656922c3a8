// Shutdown requests by SIGINT and SIGTERM. The handler only records the request. Once it is
// installed both signals stay blocked except while the engine waits on a queue, so a signal
// that arrives at any other moment (while a module runs, just before a wait) is delivered at
// the next wait and can never be missed by a wait that has not yet begun.
#ifndef TOLMO_ENGINE_SERVICE_INTERRUPT_H_
#define TOLMO_ENGINE_SERVICE_INTERRUPT_H_

namespace tolmo {

// Installs the handler for SIGINT, then SIGTERM, and blocks both. Returns 0, or 1 with errno
// set when a system call failed.
int installInterruptHandler();

// True once SIGINT or SIGTERM has been received.
bool interruptRequested();

// True once SIGINT or SIGTERM has been received or is waiting, blocked, to be delivered (one
// system call); a waiting signal counts as received from then on.
bool interruptPending();

enum class WaitResult { kReady, kInterrupted, kFailed };

// Blocks until the queue descriptor `fd` is ready for `events` (POLLIN or POLLOUT) or an
// interrupt is received. kFailed leaves errno set.
WaitResult waitForQueue(int fd, short events);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_INTERRUPT_H_
