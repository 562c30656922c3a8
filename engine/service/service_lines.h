// The wording of what the engine's service part says: its log lines (a record hour's tally, an
// alarm raised, a day written, records that stay away and come again) and the status line it
// gives the service manager. One owner for the texts that the README quotes and operators
// search for. Pure: nothing here fails.
#ifndef TOLMO_ENGINE_SERVICE_SERVICE_LINES_H_
#define TOLMO_ENGINE_SERVICE_SERVICE_LINES_H_

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/service/day_files.h"

namespace tolmo {

// "45 s", "5 min", "1 h 5 min", "2 h 0 min 1 s": hours, minutes and seconds, leaving out the
// parts that are zero at the end; "0 s" for none.
std::string durationText(std::chrono::seconds span);

// The records taken and the alarms raised in one hour of record time.
struct HourTally {
  tm hour;  // its first second, in the engine's zone
  tm last;  // the last record taken in it
  long records = 0;
  long alarms = 0;
};

// "Hour 2012.03.07_23:00:00 to 23:59:59: 3600 records taken, 1 alarm raised".
std::string hourLine(const HourTally& tally);
// The hour the engine ends in, up to its last record: "Hour 2012.03.08_00:00:00 to 00:29:59,
// when the engine ends: 1800 records taken, 0 alarms raised".
std::string endingHourLine(const HourTally& tally);

// "Alarm raised at 2012.03.07_23:10:05: " and the module's text of the alarm.
std::string alarmLine(const std::string& record_time, const std::string& alarm_text);

// "Day 07.03.2012 written: F/brk1_2012_03/brk1_2012_03_07_TolmoT.tol 5120 bytes, ..." with
// every file written, in the order given.
std::string dayWrittenLine(const tm& date, const std::vector<WrittenDayFile>& files);

// No record for `quiet` of wall clock: "No record has come for 5 min: the last record taken is
// 2012.03.07_23:59:59; the engine waits for its feeder", or "... for 5 min since the engine
// started; ..." without a `last_record` (its report time).
std::string noDataLine(std::chrono::seconds quiet, const std::optional<std::string>& last_record);
// "Records come again after 1 h 12 min without one: 2012.03.08_01:12:00 is taken".
std::string dataAgainLine(std::chrono::seconds quiet, const std::string& record_time);

// The status line: "waiting for the first record", or "last record 2012.03.07_23:59:59, 86400
// records" (the records taken since the start), after "no record for over 5 min; " while the
// warning of a no-data line stands (`quiet`, the time that line named).
std::string statusText(long records, const std::optional<std::string>& last_record,
                       const std::optional<std::chrono::seconds>& quiet);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_SERVICE_LINES_H_
