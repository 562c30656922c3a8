// The start time make_sample_archive takes: exactly "YYYY-MM-DDThh:mm:ss" (19 characters, ASCII
// digits where digits belong, no sign, no blank), a real calendar date from 1970 on and a time of
// day from 00:00:00 to 23:59:59, read without time-zone offset like the archive's dates. Anything
// else (2013-02-29, 24:00:00, a month 13) is refused, never carried over into another day.
#ifndef TOLMO_TOOLS_SAMPLE_START_TIME_H_
#define TOLMO_TOOLS_SAMPLE_START_TIME_H_

#include <ctime>
#include <optional>
#include <string_view>

namespace tolmo {

// Seconds since 1970-01-01T00:00:00 for a valid text; nothing for any other.
std::optional<time_t> parseSampleStartTime(std::string_view text);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_SAMPLE_START_TIME_H_
