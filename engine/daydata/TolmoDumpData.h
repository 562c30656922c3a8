// A task's identity (kind, number, title, values per sample) and one sample of its day series
// (second of the day and values). A sample writes itself as int32 second followed by its
// values as doubles; a null stream writes nothing and answers false.
#ifndef TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_
#define TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_

#include <ostream>
#include <string>
#include <vector>

#include "engine/daydata/TaskResult.h"

class CTolmoDataRecord {
 public:
  CTolmoDataRecord() = default;
  CTolmoDataRecord(int time, const std::vector<double>& values) : m_time(time), m_values(values) {}
  virtual ~CTolmoDataRecord() = default;
  CTolmoDataRecord(const CTolmoDataRecord&) = default;
  CTolmoDataRecord& operator=(const CTolmoDataRecord&) = default;

  bool Write(std::ostream* out) const;

  int m_time = 0;  // second of the day
  std::vector<double> m_values;
};

class CTolmoTask {
 public:
  explicit CTolmoTask(TolmoTaskType type) : m_taskType(type) {}
  virtual ~CTolmoTask() = default;
  CTolmoTask(const CTolmoTask&) = default;
  CTolmoTask& operator=(const CTolmoTask&) = default;

  // Back to no task: kind 0, no title, number 0, no values, no texts.
  virtual void clear();
  virtual bool Write(std::ostream* out) const = 0;

  // Tasks are the same task when kind and number agree.
  bool operator==(const CTolmoTask& other) const {
    return m_taskType == other.m_taskType && m_id == other.m_id;
  }

  std::string m_name;  // title in the day report
  int m_id = 0;        // number, unique within the kind
  int m_valueCount = 0;
  std::vector<std::string> m_textList;
  TolmoTaskType m_taskType;
};

#endif  // TOLMO_ENGINE_DAYDATA_TOLMO_DUMP_DATA_H_
