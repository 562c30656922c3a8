// One end of a POSIX message queue of fixed-size records, opened with create permission so
// that either side may start first. Owns the descriptor; prints one line per open, close and
// removal on the stream it is given. Failures are results (0 success, 1 failure), never
// exceptions. While it waits on its queue it can look in on the service at a steady pace.
#ifndef TOLMO_ENGINE_SERVICE_QUEUE_ENDPOINT_H_
#define TOLMO_ENGINE_SERVICE_QUEUE_ENDPOINT_H_

#include <mqueue.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "engine/runtime/tolmo_records.h"
#include "engine/service/interrupt.h"

namespace tolmo {

// Prints `text` followed by the strerror text of the current errno, as one flushed line.
void printErrnoLine(std::ostream& out, const std::string& text);

class QueueEndpoint {
 public:
  // `label` opens every message ("Input_receiver"); `flags` are O_RDONLY or O_WRONLY. The
  // messages go to `out`, which must outlive the endpoint.
  QueueEndpoint(const char* label, const char* name, int flags, std::size_t message_size,
                std::ostream& out);
  // Closes the descriptor if still open and removes the queue name (unless kept), silently.
  virtual ~QueueEndpoint();
  QueueEndpoint(const QueueEndpoint&) = delete;
  QueueEndpoint& operator=(const QueueEndpoint&) = delete;

  int prepare();
  // Closes the descriptor if open, then removes the queue name; reports both.
  void clear_mq();
  // Closes the descriptor, silently, and leaves the queue name in place for whoever cleans up
  // (the engine's way out after an interrupt).
  void keepQueueName();
  // True once the endpoint has reported a failure of any of its calls.
  bool failed() const { return failed_; }
  // `tick` is called while the endpoint waits on its queue, at least once every `period`
  // (the service's keep-alive and its watches); without it a wait has no limit.
  void setWaitTick(std::function<void()> tick, std::chrono::milliseconds period);

 protected:
  void printFailure(const char* what);  // "<label>: <what>, error: <strerror>"
  // Waits until the queue is ready for `events` or an interrupt is received, ticking meanwhile.
  // kFailed leaves errno set; never kTimedOut.
  WaitResult waitUntilReady(short events);
  void tick() const {
    if (tick_) tick_();
  }
  mqd_t mq_ = -1;
  std::ostream& out_;

 private:
  const char* label_;
  const char* name_;
  int flags_;
  std::size_t message_size_;
  bool unlink_at_end_ = true;
  bool failed_ = false;
  std::function<void()> tick_;
  int tick_ms_ = -1;  // no limit without a tick
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_QUEUE_ENDPOINT_H_
