// The emulation controller's hold on the input queue. A descriptor opened at start-up (with
// create permission, so start order does not matter) still counts the records waiting for the
// engine after the provider has removed the queue name. At the end the queue is drained by
// name, without creating it, and the name removed. Failures are printed, never fatal.
#ifndef TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_
#define TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_

#include <mqueue.h>

#include <ostream>

class CInputQueueWatch {
 public:
  virtual ~CInputQueueWatch() = default;
  // Records waiting in the queue held since start-up; 0 when none is held.
  virtual long queued() = 0;
  // Receives and discards what the queue of that name holds, then removes the name.
  virtual void drainAndRemove() = 0;
};

class CPosixInputQueueWatch : public CInputQueueWatch {
 public:
  // Opens the start-up descriptor; prints "Input queue: mq_open failed, errno: N" on failure.
  explicit CPosixInputQueueWatch(std::ostream& out);
  ~CPosixInputQueueWatch() override;
  CPosixInputQueueWatch(const CPosixInputQueueWatch&) = delete;
  CPosixInputQueueWatch& operator=(const CPosixInputQueueWatch&) = delete;

  long queued() override;
  void drainAndRemove() override;

 private:
  mqd_t m_mq = -1;
};

#endif  // TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_
