/*
 * Writes and reads the zone file's one-line layout: the date, the zone name and the UTC offset,
 * separated by single spaces.
 */
#include "engine/daydata/zone_line.h"

#include <regex>

namespace tolmo {

std::string zoneLineText(const ZoneLine& line) {
  return line.date + " " + line.name + " " + line.utc_offset + "\n";
}

std::optional<ZoneLine> parseZoneLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Trailing CRs and LFs are already cut; regex_match needs the whole rest to fit, so an extra
  // space or trailing text fails.
  static const std::regex kLine(R"((\d{4}-\d{2}-\d{2}) (\S+) ([+-]\d{2}:\d{2}))");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(line.begin(), line.end(), match, kLine)) return std::nullopt;
  return ZoneLine{match[1], match[2], match[3]};
}

}  // namespace tolmo
