/*
 * offer first checks the record's time, then settles a held record, then compares with the last
 * taken. Records that pass go to take; records left out extend a run that leaveOut counts and
 * endRun reports in one line. last_ moves only in pass, so every comparison and every printed last
 * record is a record actually taken.
 */
#include "engine/service/record_gate.h"

#include "engine/runtime/report_manager.h"

namespace tolmo {
namespace {

// 0000-01-01 and 10000-01-01 UTC, with a day's margin for any zone's offset.
constexpr time_t kBeforeAnyCalendarTime = -86400 * 2;
// Coarse bounds checked before the zone conversion, so toCalendar is not called for far-off
// seconds; the year test decides.
constexpr time_t kAfterAnyCalendarTime = 253402300800 + 86400 * 2;

bool isLater(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whether `later` lies more than kLargestStep after `earlier`.
bool isFarAhead(const timespec& later, const timespec& earlier) {
  // Only whole seconds count: a record 3600 s and some nanoseconds ahead is not far ahead.
  return later.tv_sec - earlier.tv_sec > kLargestStep;
}

std::string recordCount(long count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

}  // namespace

bool isCalendarTime(const timespec& t, const TimeZone& zone) {
  if (t.tv_nsec < 0 || t.tv_nsec >= 1000000000) return false;
  if (t.tv_sec < kBeforeAnyCalendarTime || t.tv_sec > kAfterAnyCalendarTime) return false;
  const int year = zone.toCalendar(t.tv_sec).tm_year + 1900;
  return year >= 1970 && year <= 9999;
}

RecordGate::RecordGate(const TimeZone& zone, std::ostream& out) : zone_(zone), out_(out) {}

void RecordGate::resumeAfter(const timespec& last) { last_ = last; }

bool RecordGate::offer(const CTolmoInput& record, const Take& take) {
  if (!isCalendarTime(record.time, zone_)) {
    leaveOut(record.time, Reason::kNoCalendarTime);
    return true;
  }
  if (held_) {
    // Copied out and cleared first, so the held record is settled once, whichever branch follows.
    const CTolmoInput held = *held_;
    held_.reset();
    if (isLater(record.time, held.time) && !isFarAhead(record.time, held.time)) {
      // If take refuses the held record, this record is not offered to it.
      return pass(held, take) && pass(record, take);
    }
    // Unconfirmed: the held record is dropped, and this record is then judged against last_, the
    // record before the held one.
    out_ << "Record " << timeText(held.time) << " lies more than an hour after the record before "
         << "it, " << timeText(*last_) << ", and the next record, " << timeText(record.time)
         << ", does not confirm it: it is not calculated" << std::endl;
  }
  if (last_ && !isLater(record.time, *last_)) {
    leaveOut(record.time, Reason::kNotLater);
    return true;
  }
  if (last_ && isFarAhead(record.time, *last_)) {
    // The run of left-out records is named before the record is held.
    endRun();
    held_ = record;
    return true;
  }
  return pass(record, take);
}

void RecordGate::finish() {
  endRun();
  if (!held_) return;
  out_ << "Record " << timeText(held_->time) << " lies more than an hour after the record before "
       << "it, " << timeText(*last_) << ", and no record follows to confirm it: it is not "
       << "calculated" << std::endl;
  held_.reset();
}

bool RecordGate::pass(const CTolmoInput& record, const Take& take) {
  // A taken record ends the current run of left-out records.
  endRun();
  last_ = record.time;
  return take(record);
}

void RecordGate::leaveOut(const timespec& t, Reason reason) {
  // A change of reason ends the run. So does the 3600th record, after which the next left-out
  // record starts a fresh run with itself as first.
  if (reason != run_reason_) endRun();
  if (run_count_ == 0) run_first_ = t;
  run_reason_ = reason;
  run_last_ = t;
  if (++run_count_ >= kLongestQuietRun) endRun();
}

void RecordGate::endRun() {
  if (run_count_ == 0) return;
  if (run_reason_ == Reason::kNotLater) {
    out_ << "Records not later than the last record taken, " << timeText(*last_)
         << ", are not calculated: " << recordCount(run_count_) << ", " << timeText(run_first_)
         << (run_count_ == 1 ? "" : " to " + timeText(run_last_)) << std::endl;
  } else {
    out_ << "Records dated outside the years 1970 to 9999 are not calculated: "
         << recordCount(run_count_) << ", time stamp " << run_first_.tv_sec
         << (run_count_ == 1 ? "" : " to " + std::to_string(run_last_.tv_sec)) << std::endl;
  }
  run_count_ = 0;
  run_reason_ = Reason::kNone;
}

std::string RecordGate::timeText(const timespec& t) const {
  tm calendar = zone_.toCalendar(t.tv_sec);
  return GetTime4Report(calendar);
}

}  // namespace tolmo
