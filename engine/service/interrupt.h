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

// kTimedOut: the wait's time has passed (or another signal woke it) and the queue is not ready.
enum class WaitResult { kReady, kInterrupted, kFailed, kTimedOut };

// Blocks until the queue descriptor `fd` is ready for `events` (POLLIN or POLLOUT), an
// interrupt is received or, with a timeout of 0 or more milliseconds, that time has passed.
// kFailed leaves errno set.
WaitResult waitForQueue(int fd, short events, int timeout_ms = -1);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_INTERRUPT_H_
