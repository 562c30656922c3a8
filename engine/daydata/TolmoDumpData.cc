#include "engine/daydata/TolmoDumpData.h"

#include "engine/daydata/day_file_format.h"

bool CTolmoDataRecord::Write(std::ostream* out) const {
  if (out == nullptr) return false;
  tolmo::putInt32(*out, m_time);
  for (double value : m_values) tolmo::putDouble(*out, value);
  return true;
}

void CTolmoTask::clear() {
  m_taskType = TaskTypeNone;
  m_name.clear();
  m_id = 0;
  m_valueCount = 0;
  m_textList.clear();
}
