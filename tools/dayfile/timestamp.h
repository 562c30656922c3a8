// The timestamp of a sample in the exports: the day file's date and the second of the day as an
// ISO 8601 local date-time. The one place that writes it, so that a zone offset, when the
// exports carry one, is added here alone.
#ifndef TOLMO_TOOLS_DAYFILE_TIMESTAMP_H_
#define TOLMO_TOOLS_DAYFILE_TIMESTAMP_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dayfile {

// "2012-03-07T23:00:00" for the date head "07.03.2012" and second 82800: the engine's local
// time, followed by the zone's offset when it is known ("2012-03-07T23:00:00+03:00").
// `date_head` is a date head the decoder accepted (DD.MM.YYYY).
std::string timestampText(std::string_view date_head, int32_t second,
                          std::string_view utc_offset = {});

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TIMESTAMP_H_
