// The zone a day's local times are in, for the exports: the day files hold the engine's local
// date and seconds only. The engine writes, for each day, the zone it ran in into the zone file
// of the day's folder ("zone": "2012-03-07 Europe/Moscow +03:00", see
// engine/service/zone_file.h); for files written before there is none, and the reader can be
// told the zone (--tz): an offset ("+03:00", "-05:30", "Z" for UTC) or a zone name of the
// system's zone database ("Europe/Moscow", "UTC"), whose offset is taken at noon of the day.
#ifndef TOLMO_TOOLS_DAYFILE_DAY_ZONE_H_
#define TOLMO_TOOLS_DAYFILE_DAY_ZONE_H_

#include <optional>
#include <string>
#include <string_view>

namespace dayfile {

struct DayZone {
  std::string name;        // "Europe/Moscow", or the offset when only that was given
  std::string utc_offset;  // "+03:00"
};

// The zone of the day `date_head` ("DD.MM.YYYY") in the zone file beside `day_file_path`;
// nothing when there is no such file or no line of that day.
std::optional<DayZone> zoneBeside(const std::string& day_file_path, std::string_view date_head);

// The zone `tz` names on the day `date_head`; nothing when `tz` is neither an offset nor a zone
// of the zone database (a name with "..", or one that starts with '/', is refused).
std::optional<DayZone> zoneNamed(const std::string& tz, std::string_view date_head);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_DAY_ZONE_H_
