#include "tools/input_queue_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "tools/tool_queues.h"

CInputQueueWriter::~CInputQueueWriter() {
  if (m_mq != -1) mq_close(m_mq);
}

bool CInputQueueWriter::open() {
  m_mq = openRecordQueue(tolmo::kInputQueueName, O_WRONLY, sizeof(CTolmoInput));
  if (m_mq != -1) return true;
  m_out << "failed to open mq, error: " << std::strerror(errno) << std::endl;
  mq_unlink(tolmo::kInputQueueName);
  return false;
}

bool CInputQueueWriter::write_to_mq(const CTolmoInput& record) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
    m_out << "clock_gettime() failed, errno = " << errno << std::endl;
    return false;
  }
  const char* bytes = reinterpret_cast<const char*>(&record);
  int result;
  do {
    // The provider handles no signal; EINTR only follows a stop and continue, so send again.
    result = mq_send(m_mq, bytes, sizeof record, 0);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  m_out << "failed to write sensors data to mq, errno = " << errno << std::endl;
  return false;
}

void CInputQueueWriter::closeAndRemove() {
  if (m_mq != -1) mq_close(m_mq);
  m_mq = -1;
  mq_unlink(tolmo::kInputQueueName);
}
