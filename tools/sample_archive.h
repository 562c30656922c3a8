// Synthetic archives for trying a replay: plausible, smoothly varying values for every input
// channel (loop temperatures and pressures, feedwater, pressurizer, make-up and injection
// lines, with periodic swings, a cold layer in a feedwater line, periodic cold make-up
// injections and a surge line warmer at the top of its cross-section than at the bottom), one
// archive file per day, one block per second. Writing fails only when a file cannot be created
// or written; the result then names the file.
#ifndef TOLMO_TOOLS_SAMPLE_ARCHIVE_H_
#define TOLMO_TOOLS_SAMPLE_ARCHIVE_H_

#include <ctime>
#include <ostream>
#include <string>

namespace tolmo {

// The value of `channel` at `time` (seconds since 1970); the same arguments give the same value.
double sampleValue(int channel, time_t time);

// One block: the header line (seconds since the day start) and one "tag;value" line per channel.
void writeSampleBlock(std::ostream& out, time_t time);

// The archive file name for the day of `time`: "brk1_YYYY_MM_DD".
std::string sampleFileName(time_t time);

// Writes the blocks of the `count` seconds from `first` into `folder` (which must exist), one
// file per day. Returns an empty string, or the path of the file that could not be written.
std::string writeSampleArchive(const std::string& folder, time_t first, long count);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_SAMPLE_ARCHIVE_H_
