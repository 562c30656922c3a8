// One end of a POSIX message queue of fixed-size records, opened with create permission so
// that either side may start first. Owns the descriptor; prints one line per open, close and
// removal. Failures are results (0 success, 1 failure), never exceptions.
#ifndef TOLMO_ENGINE_RUNTIME_QUEUE_ENDPOINT_H_
#define TOLMO_ENGINE_RUNTIME_QUEUE_ENDPOINT_H_

#include <mqueue.h>

#include <cstddef>
#include <string>

#include "engine/runtime/tolmo_records.h"

// Prints `text` followed by the strerror text of the current errno, as one flushed line.
void printErrnoLine(const std::string& text);

class CQueueEndpoint {
 public:
  // `label` opens every message ("Input_receiver"); `flags` are O_RDONLY or O_WRONLY.
  CQueueEndpoint(const char* label, const char* name, int flags, std::size_t message_size);
  // Closes the descriptor if still open and removes the queue name, silently.
  virtual ~CQueueEndpoint();
  CQueueEndpoint(const CQueueEndpoint&) = delete;
  CQueueEndpoint& operator=(const CQueueEndpoint&) = delete;

  int prepare();
  // Closes the descriptor if open, then removes the queue name; reports both.
  void clear_mq();

 protected:
  void printFailure(const char* what) const;  // "<label>: <what>, error: <strerror>"
  mqd_t m_mq = -1;

 private:
  const char* m_label;
  const char* m_name;
  int m_flags;
  std::size_t m_message_size;
};

#endif  // TOLMO_ENGINE_RUNTIME_QUEUE_ENDPOINT_H_
