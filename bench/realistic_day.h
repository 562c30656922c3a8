// A realistic full plant day for measuring replays: the sample archive's plant (every channel
// plausible, sensor noise of 0.15 to 0.5 °C, a cold layer in feedwater line 1 from 23:30 to
// 23:50, cold make-up injections into loop 1 five minutes in every fifteen, sprays every half
// hour) with a load change (the unit goes down to part load from 10:00 to 10:30 and back up
// from 14:00 to 14:30: legs, feedwater and pressures follow), a cold layer at the bottom of the
// surge line during the descent, and one noisy thermocouple ("10JEF10CT027") that swings past
// 2 °C from one second to the next all day long.
#ifndef TOLMO_BENCH_REALISTIC_DAY_H_
#define TOLMO_BENCH_REALISTIC_DAY_H_

#include <ctime>
#include <ostream>
#include <string>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// The value of `channel` at `time` (seconds since 1970, UTC).
double realisticValue(int channel, time_t time);

// The whole input record of that second.
CTolmoInput realisticRecord(time_t time);

// Writes the archive file of the day that begins at `day_start` (00:00:00 UTC) into `folder`:
// 86,400 blocks. Returns the file's path, or an empty string when it could not be written.
std::string writeRealisticDay(const std::string& folder, time_t day_start);

}  // namespace tolmo

#endif  // TOLMO_BENCH_REALISTIC_DAY_H_
