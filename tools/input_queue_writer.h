// The input provider's end of the input queue: opened write-only with create permission,
// records sent whole, a full queue waited out (tools/queue_patience.h). Prints the provider's
// failure lines (numeric errno); failures are results. The destructor closes the descriptor
// silently.
#ifndef TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
#define TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_

#include <mqueue.h>

#include <ostream>

#include "tools/archive_replay.h"
#include "tools/queue_patience.h"

namespace tolmo {

// The queue the provider sends into, as the provider's run sees it.
class InputQueue : public RecordSender {
 public:
  // False, after printing why, when the queue cannot be used.
  virtual bool open() = 0;
  // Closes the queue and removes its name; a reader keeps its own descriptor.
  virtual void closeAndRemove() = 0;
};

class InputQueueWriter : public InputQueue {
 public:
  explicit InputQueueWriter(std::ostream& out) : out_(out) {}
  ~InputQueueWriter() override;
  InputQueueWriter(const InputQueueWriter&) = delete;
  InputQueueWriter& operator=(const InputQueueWriter&) = delete;

  // False after "failed to open mq, error: <text>" (the queue name is then removed), or when the
  // existing queue takes messages of another size than a record, after
  //   input queue /vornakel_input_mq_t takes messages of <n> bytes, not 640; it is left as it is
  // (another program made it: it is not removed), or after
  //   failed to get mq attributes, error: <text>
  bool open() override;
  bool write_to_mq(const CTolmoInput& record) override;
  void closeAndRemove() override;

 private:
  std::ostream& out_;
  mqd_t mq_ = -1;
  QueuePatience patience_;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
