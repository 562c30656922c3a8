// Decides which input records the engine calculates, so that every record time is taken once
// and in order, whatever the feed does:
// - a record whose time is not later than the last record taken (a duplicate, a re-send after a
//   restart, a record dated back) is not calculated;
// - a record more than an hour ahead of the last one taken is held back: the next record
//   confirms it when it lies later and within an hour after it (the feed goes on after a gap:
//   both are calculated, in order), otherwise the held record is dropped (a lone record far
//   ahead of its neighbours);
// - a record whose time is not a calendar time of the years 1970 to 9999 is refused.
// Every run of records left out for the same reason is named in one line (count, first and
// last time) when it ends, or after an hour's worth of records; every dropped record in one
// line of its own.
#ifndef TOLMO_ENGINE_SERVICE_RECORD_GATE_H_
#define TOLMO_ENGINE_SERVICE_RECORD_GATE_H_

#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "engine/runtime/time_zone.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// How far a record may lie ahead of the last one taken before it waits for confirmation.
constexpr time_t kLargestStep = 3600;
// The most records of one run left out before its line is printed anyway.
constexpr long kLongestQuietRun = 3600;

// Whether the record's time is one the engine calculates: a calendar time in `zone` of the
// years 1970 to 9999 with its nanoseconds below one second.
bool isCalendarTime(const timespec& t, const TimeZone& zone);

class RecordGate {
 public:
  // Calculates each record it lets through; false stops the records offered with it.
  using Take = std::function<bool(const CTolmoInput&)>;

  // Times are named in `zone`; lines go to `out`. Both must outlive the gate.
  RecordGate(const TimeZone& zone, std::ostream& out);
  RecordGate(const RecordGate&) = delete;
  RecordGate& operator=(const RecordGate&) = delete;

  // The last record an earlier run took (a resumed state): nothing up to it is taken again.
  void resumeAfter(const timespec& last);
  // Offers the next record read; lets through none, this one, or a held record and then this
  // one, handing each to `take` in time order. False when `take` answered false.
  bool offer(const CTolmoInput& record, const Take& take);
  // At the end of the input: names the run of records left out, and drops a held record.
  void finish();

  std::optional<timespec> lastTaken() const { return last_; }

 private:
  enum class Reason { kNone, kNotLater, kNoCalendarTime };

  bool pass(const CTolmoInput& record, const Take& take);
  void leaveOut(const timespec& t, Reason reason);
  void endRun();
  void dropHeld(const char* why);
  std::string timeText(const timespec& t) const;

  const TimeZone& zone_;
  std::ostream& out_;
  std::optional<timespec> last_;  // the last record taken
  std::optional<CTolmoInput> held_;
  Reason run_reason_ = Reason::kNone;  // the run of records left out so far
  long run_count_ = 0;
  timespec run_first_{0, 0};
  timespec run_last_{0, 0};
};

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECORD_GATE_H_
