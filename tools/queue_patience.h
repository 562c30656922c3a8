// How a companion program waits on a queue the engine works at the other end of. A sender
// blocked on a full queue, or a receiver blocked on an empty one, makes the engine wake it
// with every record it takes or gives, and the wake-up costs the engine more than the record's
// transfer. So a full (empty) queue is first waited out with short sleeps, sized so that about
// eight of the ten records the queue holds move during one; only when the engine moves nothing
// for a while does the program block, as a plain blocking call would, and it costs nothing
// while it waits.
#ifndef TOLMO_TOOLS_QUEUE_PATIENCE_H_
#define TOLMO_TOOLS_QUEUE_PATIENCE_H_

#include <mqueue.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>

namespace tolmo {

class QueuePatience {
 public:
  using Sleep = std::function<void(std::chrono::microseconds)>;

  // Sleeps with nanosleep, the thread's timer slack set to a microsecond so that a sleep ends
  // when it was asked to, before the queue runs dry (full).
  QueuePatience();
  explicit QueuePatience(Sleep sleep) : sleep_(std::move(sleep)) {}

  // After an attempt that found the queue full (empty): sleeps and returns true, or returns
  // false without sleeping when the engine has moved nothing for kGiveUp: block then.
  bool sleepInstead();
  // After each record moved.
  void moved() { ++moved_; }

  // The sleep the next sleepInstead() takes.
  std::chrono::microseconds nextSleep() const { return next_; }

  static constexpr std::chrono::microseconds kShortest{20};
  static constexpr std::chrono::microseconds kLongest{2000};
  static constexpr std::chrono::microseconds kGiveUp{100000};
  static constexpr long kAimedMoves = 8;  // records moved per sleep, of the ten the queue holds

 private:
  Sleep sleep_;
  std::chrono::microseconds next_{100};
  std::chrono::microseconds idle_{0};  // slept in a row without a record moved
  long moved_ = 0;                     // records moved since the last sleep
  bool slept_ = false;
};

// mq_send on a blocking descriptor, with the waits of `patience`; a send cut by a signal
// (EINTR) is made again.
int sendPatiently(mqd_t queue, const char* bytes, std::size_t size, QueuePatience& patience);
// mq_receive on a blocking descriptor, with the waits of `patience`; -1 with errno EINTR when a
// blocked receive is cut by a signal, as mq_receive.
ssize_t receivePatiently(mqd_t queue, char* buffer, std::size_t size, QueuePatience& patience);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_QUEUE_PATIENCE_H_
