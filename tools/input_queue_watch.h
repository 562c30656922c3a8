// The emulation controller's hold on the input queue. A descriptor opened at start-up (with
// create permission, so start order does not matter) still counts the records waiting for the
// engine after the provider has removed the queue name. At the end the queue is drained by
// name, without creating it, and the name removed. Failures are printed, never fatal.
#ifndef TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_
#define TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_

#include <mqueue.h>

#include <ostream>

namespace tolmo {

class InputQueueWatch {
 public:
  virtual ~InputQueueWatch() = default;
  // Records waiting in the queue held since start-up; 0 when none is held.
  virtual long queued() = 0;
  // Receives and discards what the queue of that name holds, then removes the name.
  virtual void drainAndRemove() = 0;
};

class PosixInputQueueWatch : public InputQueueWatch {
 public:
  // Opens the start-up descriptor; prints "Input queue: mq_open failed, errno: N" on failure.
  explicit PosixInputQueueWatch(std::ostream& out);
  ~PosixInputQueueWatch() override;
  PosixInputQueueWatch(const PosixInputQueueWatch&) = delete;
  PosixInputQueueWatch& operator=(const PosixInputQueueWatch&) = delete;

  long queued() override;
  void drainAndRemove() override;

 private:
  mqd_t mq_ = -1;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_INPUT_QUEUE_WATCH_H_
