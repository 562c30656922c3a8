// The zone file of a month folder ("zone", beside the day files): one line for each day the
// engine wrote there, the day's date, the name of the zone the engine ran in and the zone's
// offset from UTC at noon of that day, so that readers of the day files, which hold local times
// only, can place them:
//   2012-03-07 UTC +00:00
//   2012-03-08 Europe/Moscow +03:00
// The lines are kept sorted by date; a day written again takes its new line; lines that are not
// a day's are kept as they are. The file is written whole through a temporary name.
#ifndef TOLMO_ENGINE_SERVICE_ZONE_FILE_H_
#define TOLMO_ENGINE_SERVICE_ZONE_FILE_H_

#include <ctime>
#include <string>
#include <string_view>

#include "engine/runtime/time_zone.h"
#include "engine/service/file_system.h"

namespace tolmo {

// The zone the engine runs in: its name and its calendar.
struct EngineZone {
  std::string name;
  const TimeZone* zone = nullptr;
};

// The line of the day `date` (its year, month and day): "2012-03-07 UTC +00:00".
std::string zoneLine(const tm& date, const EngineZone& zone);

// `content` with `line` in its place: replacing the line of the same date, else inserted in
// date order.
std::string withZoneLine(std::string_view content, const std::string& line);

// Writes the day's line into `folder`'s zone file; false with errno set when it failed.
bool recordZone(FileSystem& files, const std::string& folder, const tm& date,
                const EngineZone& zone);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_ZONE_FILE_H_
