/*
 * Holds one task's day: its identity, a thinned series of samples and the task's result set. add
 * decides per sample whether to store it. A sample can be stored unthinned, stored because a value
 * jumped past its threshold, stored as a forced point after a long gap, or held back in
 * m_lastRecord. m_lastUnthinned carries the decision from one call to the next. Write emits the
 * task header, the result block and then the samples. saveState and loadState checkpoint the
 * series, thresholds and result.
 */
#include "engine/daydata/TolmoTaskDayData.h"

#include <algorithm>
#include <cmath>

#include "engine/daydata/NagrMCPResidual.h"
#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/TemperatureTaskResult.h"
#include "engine/daydata/TimeInterval.h"
#include "engine/daydata/day_file_format.h"

// With ustav 1.0, a step from 10 to 11.5 counts when 1.5 exceeds 1.0 plus kUstavTolerance. The
// sign of ustav is ignored.
bool CheckUstav4Chart(double const& previous, double const& current, double const& ustav) {
  // Every comparison with a NaN is false.
  return std::fabs(previous - current) > std::fabs(ustav) + tolmo::kUstavTolerance;
}

std::unique_ptr<CTaskResult> tolmo::createTaskResult(TolmoTaskType type) {
  switch (type) {
    case TaskTypeStratification:
      return std::make_unique<CStratifTaskResult>();
    case TaskTypeNagrMCP:
      return std::make_unique<CNagrMCPTaskResult>();
    case TaskTypeTemperature:
      return std::make_unique<CTemperatureTaskResult>();
    default:
      // Every other kind, TaskTypeNone and TaskTypePulse included, gets a pulse result set.
      return std::make_unique<CPulseTaskResult>();
  }
}

CTolmoTaskDayData::CTolmoTaskDayData(TolmoTaskType type)
    : CTolmoTask(type), m_result(tolmo::createTaskResult(type)) {}

// The copy owns a result set of its own, of the same kind, holding copies of the entries.
CTolmoTaskDayData::CTolmoTaskDayData(const CTolmoTaskDayData& other)
    : CTolmoTask(other),
      m_result(other.m_result->clone()),
      m_records(other.m_records),
      m_lastRecord(other.m_lastRecord),
      m_lastUnthinned(other.m_lastUnthinned),
      m_ustav(other.m_ustav),
      m_verification(other.m_verification) {}

CTolmoTaskDayData& CTolmoTaskDayData::operator=(const CTolmoTaskDayData& other) {
  if (this == &other) return *this;
  CTolmoTask::operator=(other);
  // Cloning gives this object its own result set, so the two day data objects never write into one
  // set.
  m_result = other.m_result->clone();
  m_records = other.m_records;
  m_lastRecord = other.m_lastRecord;
  m_lastUnthinned = other.m_lastUnthinned;
  m_ustav = other.m_ustav;
  m_verification = other.m_verification;
  return *this;
}

void CTolmoTaskDayData::set_Ustav() {
  // One threshold of 1.0 per value. A negative value count leaves no thresholds, and add then
  // rejects every sample.
  m_ustav.assign(static_cast<std::size_t>(std::max(m_valueCount, 0)), 1.0);
}

bool CTolmoTaskDayData::set_Ustav(std::vector<double> const& ustav) {
  // The thresholds must match the value count one to one, or they are left unchanged.
  if (m_valueCount < 0 || ustav.size() != static_cast<std::size_t>(m_valueCount)) return false;
  m_ustav = ustav;
  return true;
}

bool CTolmoTaskDayData::add(CTolmoDataRecord const& record, bool thin) {
  return add(record.m_time, record.m_values.data(), record.m_values.size(), thin);
}

bool CTolmoTaskDayData::add(int time, std::vector<double> const& values, bool thin) {
  return add(time, values.data(), values.size(), thin);
}

bool CTolmoTaskDayData::add(int time, const double* values, std::size_t count, bool thin) {
  // The answer is false when the sample is rejected or held back, and true when it is stored.
  if (m_valueCount <= 0 || count != static_cast<std::size_t>(m_valueCount)) return false;
  if (m_ustav.empty()) return false;
  // Points around the verification profile bypass thinning so that profile steps stay exact.
  if (thin && m_verification != nullptr && isVerificationPoint(time)) thin = false;
  // A thinned sample kRorcedPointSeconds or more after the last stored one is stored no matter
  // what its values are.
  if (thin && !m_records.empty() && time - m_records.back().m_time >= tolmo::kForcedPointSeconds) {
    return storeForced(time, values, count);
  }
  // Computed before any record is appended, so it compares against the series as it stood before
  // this sample.
  const bool same_time = !m_records.empty() && m_records.back().m_time == time;
  // The first sample of a series is never thinned, because there is nothing to compare it with.
  if (thin && !m_records.empty()) return addThinned(time, values, count);
  return addUnthinned(time, values, count, same_time);
}

// The profile's bound points and the two seconds on either side of it are never thinned.
bool CTolmoTaskDayData::isVerificationPoint(int time) const {
  const CTimeIntervalArray& profile = *m_verification;
  return profile.isBoundPoint(time) || profile.isBeforeFirstBoundPoint(time, 1) ||
         profile.isBeforeFirstBoundPoint(time, 2) || profile.isAfterFirstBoundPoint(time, 1) ||
         profile.isAfterFirstBoundPoint(time, 2);
}

// The held-back sample becomes this one; its storage is reused.
void CTolmoTaskDayData::holdBack(int time, const double* values, std::size_t count) {
  m_lastRecord.m_time = time;
  m_lastRecord.m_values.assign(values, values + count);
}

bool CTolmoTaskDayData::storeForced(int time, const double* values, std::size_t count) {
  // Clearing m_lastUnthinned makes the next thinned sample face the threshold test instead of
  // being kept automatically.
  holdBack(time, values, count);
  append(m_lastRecord);
  m_lastUnthinned = false;
  return true;
}

bool CTolmoTaskDayData::addThinned(int time, const double* values, std::size_t count) {
  const CTolmoDataRecord& previous = m_records.back();
  // Compares the values index by index up to the shortest of the three lengths. Any single value
  // past its threshold stores the sample.
  const std::size_t compared = std::min({count, previous.m_values.size(), m_ustav.size()});
  for (std::size_t i = 0; i < compared; ++i) {
    if (CheckUstav4Chart(previous.m_values[i], values[i], m_ustav[i])) {
      return storeForced(time, values, count);  // stored like a forced point
    }
  }
  // The latest held-back sample replaces the previous one, so m_lastRecord always holds the newest
  // unstored value.
  holdBack(time, values, count);
  if (!m_lastUnthinned) return false;  // held back
  // The first thinned sample after an unthinned one is always kept.
  append(m_lastRecord);
  m_lastUnthinned = false;
  return true;
}

bool CTolmoTaskDayData::addUnthinned(int time, const double* values, std::size_t count,
                                     bool same_time) {
  // Without verification, after thinned samples, the held-back value is stored first so the chart
  // shows where the step starts. For example, 10 stored and 11 and 12 held back, then unthinned
  // 13, stores 12 and then 13.
  if (m_verification == nullptr && !m_lastUnthinned && time != 0 && m_lastRecord.m_time < time) {
    append(m_lastRecord);  // the value that held until just before this sample
  }
  holdBack(time, values, count);
  // In verification mode the sample then stands twice: a clean step on charts.
  if (m_verification != nullptr && !same_time) append(m_lastRecord);
  append(m_lastRecord);
  m_lastUnthinned = true;
  return true;
}

bool CTolmoTaskDayData::updateTime(tm& day, const tolmo::TimeZone& zone) {
  if (m_result->get_TaskType() != TaskTypePulse) return false;
  // Only a result set reporting the pulse kind is cast to CPulseTaskResult. Any other kind answers
  // false.
  return static_cast<CPulseTaskResult*>(m_result.get())->updateTime(day, zone) != 0;
}

void CTolmoTaskDayData::clearData() {
  // The held-back sample, the thinning flag and the thresholds survive the clear.
  m_result->clear();
  m_records.clear();
}

bool CTolmoTaskDayData::Write(std::ostream* out) const { return Write(out, *m_result); }

// Lets the caller write a result set other than the owned one between this task's header and
// samples. The result's own answer is not used, and the answer is that of the sample write.
bool CTolmoTaskDayData::Write(std::ostream* out, CTaskResult& result) const {
  if (out == nullptr) return false;
  // The header is kind, number and value count, each as int32.
  tolmo::putInt32(*out, m_taskType);
  tolmo::putInt32(*out, m_id);
  tolmo::putInt32(*out, m_valueCount);
  result.Write(out);
  return WriteData4Day(out);
}

std::size_t CTolmoTaskDayData::dataBytes() const {
  // For example, 3 samples of two values give 4 + 3 × 20 = 64 bytes, matching what WriteData4Day
  // emits.
  std::size_t bytes = sizeof(uint32_t);
  for (const CTolmoDataRecord& record : m_records) {
    bytes += sizeof(int32_t) + record.m_values.size() * sizeof(double);
  }
  return bytes;
}

bool CTolmoTaskDayData::WriteData4Day(std::ostream* out) const {
  if (out == nullptr) return false;
  // An unsigned count and then the samples. Each sample carries its own value count only
  // implicitly, through m_valueCount in the header.
  tolmo::putUInt32(*out, static_cast<uint32_t>(m_records.size()));
  for (const CTolmoDataRecord& record : m_records) record.Write(out);
  return true;
}

bool CTolmoTaskDayData::WriteResult4Day(std::ostream* out) const { return m_result->Write(out); }

namespace {

void saveRecord(tolmo::StateWriter& out, const CTolmoDataRecord& record) {
  // The per-sample value count is saved, so loadRecord can size the values before reading them.
  out.i32(record.m_time);
  out.count(record.m_values.size());
  for (double value : record.m_values) out.f64(value);
}

CTolmoDataRecord loadRecord(tolmo::StateReader& in) {
  CTolmoDataRecord record;
  record.m_time = in.i32();
  record.m_values.resize(in.count(8));
  for (double& value : record.m_values) value = in.f64();
  return record;
}

}  // namespace

void CTolmoTaskDayData::saveState(tolmo::StateWriter& out) const {
  // The task's kind, number, title and value count are not saved. The object being restored must
  // already be of the right kind. The order must match loadState.
  out.count(m_records.size());
  for (const CTolmoDataRecord& record : m_records) saveRecord(out, record);
  saveRecord(out, m_lastRecord);
  out.boolean(m_lastUnthinned);
  out.count(m_ustav.size());
  for (double ustav : m_ustav) out.f64(ustav);
  // The result's kind is saved ahead of its state so that loadState can detect a mismatch.
  out.i32(m_result->get_TaskType());
  m_result->saveState(out);
}

void CTolmoTaskDayData::loadState(tolmo::StateReader& in) {
  m_records.resize(in.count(12));
  for (CTolmoDataRecord& record : m_records) record = loadRecord(in);
  m_lastRecord = loadRecord(in);
  m_lastUnthinned = in.boolean();
  m_ustav.resize(in.count(8));
  for (double& ustav : m_ustav) ustav = in.f64();
  // A mismatched kind marks the reader failed before the result set tries to parse bytes that are
  // not its own.
  if (in.i32() != m_result->get_TaskType()) in.fail();
  m_result->loadState(in);
}
