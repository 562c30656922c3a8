#include "engine/runtime/queue_endpoint.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <iostream>

void printErrnoLine(const std::string& text) {
  const int error = errno;
  std::cout << text << std::strerror(error) << std::endl;
}

CQueueEndpoint::CQueueEndpoint(const char* label, const char* name, int flags,
                               std::size_t message_size)
    : m_label(label), m_name(name), m_flags(flags), m_message_size(message_size) {}

CQueueEndpoint::~CQueueEndpoint() {
  if (m_mq != -1) mq_close(m_mq);
  mq_unlink(m_name);
}

int CQueueEndpoint::prepare() {
  mq_attr attributes{};
  attributes.mq_maxmsg = kQueueCapacity;
  attributes.mq_msgsize = static_cast<long>(m_message_size);
  m_mq = mq_open(m_name, m_flags | O_CREAT, kQueueMode, &attributes);
  if (m_mq == -1) {
    printFailure("mq_open failed");
    return 1;
  }
  std::cout << m_label << ": mq_open success" << std::endl;
  return 0;
}

void CQueueEndpoint::clear_mq() {
  if (m_mq != -1) {
    if (mq_close(m_mq) == 0) {
      std::cout << m_label << ": mq_close success" << std::endl;
    } else {
      printFailure("mq_close failed");
    }
    m_mq = -1;
  }
  if (mq_unlink(m_name) == 0) {
    std::cout << m_label << ": mq_unlink success" << std::endl;
  } else {
    printFailure("mq_unlink failed");
  }
}

void CQueueEndpoint::printFailure(const char* what) const {
  printErrnoLine(std::string(m_label) + ": " + what + ", error: ");
}
