// The input provider's end of the input queue: opened write-only with create permission,
// records sent whole and blocking while the queue is full. Prints the provider's failure lines
// (numeric errno); failures are results. The destructor closes the descriptor silently.
#ifndef TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
#define TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_

#include <mqueue.h>

#include <ostream>

#include "tools/archive_replay.h"

namespace tolmo {

class InputQueueWriter : public RecordSender {
 public:
  explicit InputQueueWriter(std::ostream& out) : out_(out) {}
  ~InputQueueWriter() override;
  InputQueueWriter(const InputQueueWriter&) = delete;
  InputQueueWriter& operator=(const InputQueueWriter&) = delete;

  // False after "failed to open mq, error: <text>"; the queue name is then removed.
  bool open();
  bool write_to_mq(const CTolmoInput& record) override;
  // Closes the descriptor and removes the queue name; a reader keeps its own descriptor.
  void closeAndRemove();

 private:
  std::ostream& out_;
  mqd_t mq_ = -1;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
