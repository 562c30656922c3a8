// One line of a month folder's zone file (output_names.h: kZoneFileName), the one layout both the
// engine that writes it and the readers that take a day's zone from it use:
//   2012-03-08 Europe/Moscow +03:00
// the day's date, the name of the zone the engine ran in and its offset from UTC on that day.
#ifndef TOLMO_ENGINE_DAYDATA_ZONE_LINE_H_
#define TOLMO_ENGINE_DAYDATA_ZONE_LINE_H_

#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

struct ZoneLine {
  std::string date;        // "2012-03-08"
  std::string name;        // "Europe/Moscow", no blank
  std::string utc_offset;  // "+03:00"
};

// The line with its line feed.
std::string zoneLineText(const ZoneLine& line);

// A line of that layout (its line feed, or a CR before it, left out); nothing for any other.
std::optional<ZoneLine> parseZoneLine(std::string_view line);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_DAYDATA_ZONE_LINE_H_
