#include "engine/service/zone_file.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "engine/daydata/output_names.h"

namespace tolmo {

namespace {

constexpr std::size_t kDateLength = 10;  // "2012-03-07"
constexpr std::size_t kLargestZoneFile = 1 << 20;
constexpr mode_t kZoneFileMode = 0644;

bool isDayLine(std::string_view line) {
  return line.size() > kDateLength && line[4] == '-' && line[7] == '-' && line[kDateLength] == ' ';
}

}  // namespace

std::string zoneLine(const tm& date, const EngineZone& zone) {
  tm noon = date;
  noon.tm_hour = 12;
  noon.tm_min = 0;
  noon.tm_sec = 0;
  noon.tm_isdst = -1;
  const time_t at = zone.zone->toSeconds(noon);
  char day[40];
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                date.tm_mday);
  return std::string(day) + " " + zone.name + " " + utcOffsetText(utcOffset(*zone.zone, at)) + "\n";
}

std::string withZoneLine(std::string_view content, const std::string& line) {
  const std::string_view date = std::string_view(line).substr(0, kDateLength);
  std::string merged;
  bool placed = false;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    const std::string_view old =
        content.substr(0, end == std::string_view::npos ? content.size() : end + 1);
    content.remove_prefix(old.size());
    if (isDayLine(old) && !placed && old.substr(0, kDateLength) >= date) {
      merged += line;
      placed = true;
      if (old.substr(0, kDateLength) == date) continue;
    }
    merged += old;
    if (merged.back() != '\n') merged += '\n';
  }
  if (!placed) merged += line;
  return merged;
}

bool recordZone(FileSystem& files, const std::string& folder, const tm& date,
                const EngineZone& zone) {
  const std::string path = folder + "/" + kZoneFileName;
  std::string content;
  Entry entry;
  if (!files.look(path, &entry)) return false;
  if (entry.kind != EntryKind::kNone && !files.read(path, kLargestZoneFile, &content)) {
    return false;
  }
  const std::string updated = withZoneLine(content, zoneLine(date, zone));
  if (updated == content) return true;
  return replaceFile(files, path, updated, kZoneFileMode);
}

}  // namespace tolmo
