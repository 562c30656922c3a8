// What one diagnostic task accumulates during a day: a thinned series of its samples for the
// day's charts and its result set (chosen by the task kind, owned). Written at the day's end
// as one binary block: int32 kind, number, value count, the result-set block, uint32 record
// count and the records. Stream exceptions pass through unless the result set catches them.
#ifndef TOLMO_ENGINE_DAYDATA_TOLMO_TASK_DAY_DATA_H_
#define TOLMO_ENGINE_DAYDATA_TOLMO_TASK_DAY_DATA_H_

#include <ctime>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "engine/daydata/TaskResult.h"
#include "engine/daydata/TimeInterval.h"
#include "engine/daydata/TolmoDumpData.h"
#include "engine/runtime/time_zone.h"

namespace tolmo {

// A sample 600 seconds or more after the last stored one is always stored.
constexpr int kForcedPointSeconds = 600;
// Added to the setpoint's magnitude to form the dead band.
constexpr double kUstavTolerance = 1e-5;

}  // namespace tolmo

// True when the value moved from `previous` to `current` by more than |ustav| + 1e-5; false
// whenever an operand is NaN.
bool CheckUstav4Chart(double const& previous, double const& current, double const& ustav);

namespace tolmo {

// The result set a task of this kind owns: stratification, MCP load, temperature, or
// pulsation for every other kind.
std::unique_ptr<CTaskResult> createTaskResult(TolmoTaskType type);

}  // namespace tolmo

class CTolmoTaskDayData : public CTolmoTask {
 public:
  explicit CTolmoTaskDayData(TolmoTaskType type);
  CTolmoTaskDayData(const CTolmoTaskDayData& other);
  CTolmoTaskDayData& operator=(const CTolmoTaskDayData& other);

  // One setpoint of 1.0 per value.
  void set_Ustav();
  // Takes the setpoints when there is exactly one per value; false keeps the old ones.
  bool set_Ustav(std::vector<double> const& ustav);
  // Verification mode (the VerifyMode setting): with a profile, samples at its bound points
  // and one or two seconds outside it are never thinned, and an unthinned sample is stored
  // twice; null (the default) for the normal mode. The profile is not owned.
  void set_Verification(const CTimeIntervalArray* profile) { m_verification = profile; }

  // Offers the sample of second `time`; `thin` false asks that it be stored in any case.
  // True when at least one record was appended.
  bool add(int time, std::vector<double> const& values, bool thin);
  bool add(CTolmoDataRecord const& record, bool thin);
  // The same for `count` values at `values`; allocates only for a sample it stores.
  bool add(int time, const double* values, std::size_t count, bool thin);

  // Re-bases a pulsation result's points of earlier days (seconds before the start of `day` in
  // `zone`); false for other kinds.
  bool updateTime(tm& day, const tolmo::TimeZone& zone = tolmo::localTimeZone());
  // Empties the result set and the records; setpoints and the held-back sample stay.
  virtual void clearData();

  bool Write(std::ostream* out) const override;
  // The same block with `result` in place of the task's own result set (of the same kind).
  bool Write(std::ostream* out, CTaskResult& result) const;
  bool WriteData4Day(std::ostream* out) const;
  // The bytes WriteData4Day writes: the count and the samples.
  std::size_t dataBytes() const;
  // The day's samples, the held-back sample, the setpoints and the result set, for the recovery
  // checkpoint. The task's identity is not saved; loadState fails the reader when the saved
  // result set is of another kind.
  void saveState(tolmo::StateWriter& out) const;
  void loadState(tolmo::StateReader& in);
  virtual bool WriteResult4Day(std::ostream* out) const;

  CTaskResult* get_Result() const { return m_result.get(); }
  const std::deque<CTolmoDataRecord>& get_Records() const { return m_records; }
  const std::vector<double>& get_Ustav() const { return m_ustav; }

 private:
  bool isVerificationPoint(int time) const;
  bool storeForced(int time, const double* values, std::size_t count);
  bool addThinned(int time, const double* values, std::size_t count);
  bool addUnthinned(int time, const double* values, std::size_t count, bool same_time);
  void holdBack(int time, const double* values, std::size_t count);
  void append(const CTolmoDataRecord& record) { m_records.push_back(record); }

  std::unique_ptr<CTaskResult> m_result;
  // A deque grows without moving what it holds or keeping room twice the day's samples.
  std::deque<CTolmoDataRecord> m_records;
  CTolmoDataRecord m_lastRecord;
  // True when the most recent append came from the unthinned path. Starting true keeps the
  // empty initial record from ever being appended as a held-back sample.
  bool m_lastUnthinned = true;
  std::vector<double> m_ustav;
  const CTimeIntervalArray* m_verification = nullptr;
};

#endif  // TOLMO_ENGINE_DAYDATA_TOLMO_TASK_DAY_DATA_H_
