// The input provider's end of the input queue: opened write-only with create permission,
// records sent whole and blocking while the queue is full. Prints the provider's failure lines
// (numeric errno); failures are results. The destructor closes the descriptor silently.
#ifndef TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
#define TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_

#include <mqueue.h>

#include <ostream>

#include "tools/archive_replay.h"

class CInputQueueWriter : public CRecordSender {
 public:
  explicit CInputQueueWriter(std::ostream& out) : m_out(out) {}
  ~CInputQueueWriter() override;
  CInputQueueWriter(const CInputQueueWriter&) = delete;
  CInputQueueWriter& operator=(const CInputQueueWriter&) = delete;

  // False after "failed to open mq, error: <text>"; the queue name is then removed.
  bool open();
  bool write_to_mq(const CTolmoInput& record) override;
  // Closes the descriptor and removes the queue name; a reader keeps its own descriptor.
  void closeAndRemove();

 private:
  std::ostream& m_out;
  mqd_t m_mq = -1;
};

#endif  // TOLMO_TOOLS_INPUT_QUEUE_WRITER_H_
