/*
 * Builds a day's zone line and merges it into a month folder's zone file, reading any existing
 * file whole and writing it back only when the merged text differs.
 */
#include "engine/service/zone_file.h"

#include <cerrno>
#include <optional>

#include "engine/daydata/output_names.h"
#include "engine/daydata/zone_line.h"

namespace tolmo {

namespace {

// The largest size passed to the read of an existing zone file.
constexpr std::size_t kLargestZoneFile = 1 << 20;
constexpr mode_t kZoneFileMode = 0644;

}  // namespace

std::string zoneLine(const tm& date, const EngineZone& zone) {
  // The offset is read at noon of the day; tm_isdst -1 marks daylight saving as unknown.
  tm noon = date;
  noon.tm_hour = 12;
  noon.tm_min = 0;
  noon.tm_sec = 0;
  noon.tm_isdst = -1;
  const time_t at = zone.zone->toSeconds(noon);
  // tm_year counts from 1900 and tm_mon from 0, so tm_year 112 and tm_mon 2 give 2012-03.
  return zoneLineText({isoDate({date.tm_year + 1900, date.tm_mon + 1, date.tm_mday}), zone.name,
                       utcOffsetText(utcOffset(*zone.zone, at))});
}

std::string withZoneLine(std::string_view content, const std::string& line) {
  const std::optional<ZoneLine> own = parseZoneLine(line);
  const std::string date = own ? own->date : std::string();
  std::string merged;
  bool placed = false;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    const std::string_view old =
        content.substr(0, end == std::string_view::npos ? content.size() : end + 1);
    content.remove_prefix(old.size());
    const std::optional<ZoneLine> day = parseZoneLine(old);
    // The new line goes before the first day line whose date is not earlier; a line of the same
    // date is dropped in its place, and every other line is kept.
    if (day && !placed && day->date >= date) {
      merged += line;
      placed = true;
      if (day->date == date) continue;
    }
    merged += old;
    // An old last line without a newline gets one, so no following line joins it.
    if (merged.back() != '\n') merged += '\n';
  }
  // With no day line of an equal or later date, the line goes at the end.
  if (!placed) merged += line;
  return merged;
}

bool recordZone(FileSystem& files, const std::string& folder, const tm& date,
                const EngineZone& zone) {
  const std::string path = folder + "/" + kZoneFileName;
  std::string content;
  Entry entry;
  if (!files.look(path, &entry)) return false;
  // A missing file (kind kNone) counts as empty; a failed look or read returns false.
  if (entry.kind != EntryKind::kNone && !files.read(path, kLargestZoneFile, &content)) {
    return false;
  }
  const std::string updated = withZoneLine(content, zoneLine(date, zone));
  // Unchanged content skips the write.
  if (updated == content) return true;
  return replaceFile(files, path, updated, kZoneFileMode);
}

}  // namespace tolmo
