// The calculation state of a task for the day, the kinds of task, and the abstract result set
// that a task accumulates during one day. A result set writes itself as one binary block
// inside the task's day-data block; its calculation state is printed in the day report.
#ifndef TOLMO_ENGINE_DAYDATA_TASK_RESULT_H_
#define TOLMO_ENGINE_DAYDATA_TASK_RESULT_H_

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "engine/runtime/state_codec.h"

enum TTypeTaskCalc : int32_t {
  CalcNoData = 0,   // no calculation attempted yet today
  CalcDone = 1,     // every attempt today succeeded
  CalcFailed = 2,   // every attempt today failed
  CalcPartial = 3,  // both
};

enum TolmoTaskType : int32_t {
  TaskTypeNone = 0,
  TaskTypePulse = 1,
  TaskTypeStratification = 2,
  TaskTypeNagrMCP = 3,
  TaskTypeTemperature = 5,
};

class CTaskResult {
 public:
  explicit CTaskResult(TolmoTaskType type);
  virtual ~CTaskResult() = default;

  // Appends the result set's binary block; false for a null stream.
  virtual bool Write(std::ostream* out) = 0;
  virtual void clear() = 0;
  virtual unsigned size() const = 0;
  virtual void sort() = 0;
  // A new result set of the same kind holding copies of this one's fields and entries.
  virtual std::unique_ptr<CTaskResult> clone() const = 0;
  // The calculation state and the entries, for the recovery checkpoint; loadState replaces
  // them (the reader fails on bytes that cannot be this kind's).
  virtual void saveState(tolmo::StateWriter& out) const;
  virtual void loadState(tolmo::StateReader& in);

  // Records the outcome (CalcDone or CalcFailed) of one calculation attempt: the first sets
  // the state, a different later one makes it CalcPartial, which stays until reset.
  void set_TypeTaskCalc(TTypeTaskCalc outcome);
  std::string get_FormatTypeCalc() const;
  TolmoTaskType get_TaskType() const { return m_taskType; }
  // Where a failed write is reported ("Exception writing to file"): standard error unless set.
  // The stream is not owned and must outlive the result set and its copies.
  void set_Diagnostics(std::ostream& out) { m_diagnostics = &out; }
  std::ostream& get_Diagnostics() const { return *m_diagnostics; }

  // Public: the owning module resets it to CalcNoData when it clears the day.
  TTypeTaskCalc m_typeTaskCalc = CalcNoData;

 protected:
  CTaskResult(const CTaskResult&) = default;
  CTaskResult& operator=(const CTaskResult&) = default;

 private:
  [[maybe_unused]] int m_reservedNumber = 0;  // copied with the object, never read
  std::string m_reservedText;
  TolmoTaskType m_taskType;
  std::ostream* m_diagnostics;
};

#endif  // TOLMO_ENGINE_DAYDATA_TASK_RESULT_H_
