/*
 * Finds the UTC offset of a day's local times, either from the zone file beside the day file or
 * from a zone the user names. A zone name is checked against the system's zone database. Its
 * offset is then found by setting the process's TZ for a moment and turning that day's local noon
 * into a time with mktime.
 */
#include "tools/dayfile/day_zone.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <system_error>

#include "engine/daydata/output_names.h"
#include "engine/daydata/zone_line.h"
#include "engine/runtime/time_zone.h"

namespace dayfile {

namespace {

// The date of the date head "07.03.2012".
tolmo::NameDate dateOf(std::string_view date_head) {
  // The head "07.03.2012" yields year 2012 from characters 6 to 9, month 3 and day 7.
  return {std::stoi(std::string(date_head.substr(6, 4))),
          std::stoi(std::string(date_head.substr(3, 2))),
          std::stoi(std::string(date_head.substr(0, 2)))};
}

std::string zoneDatabase() {
  const char* folder = std::getenv("TZDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
}

// The process's zone set to `name` for the life of the object, then set back.
class ZoneSetting {
 public:
  explicit ZoneSetting(const std::string& name) {
    const char* before = std::getenv("TZ");
    if (before != nullptr) before_ = before;
    setenv("TZ", name.c_str(), 1);
    // tzset makes the C library reread TZ; without it, mktime could still use the previous zone.
    tzset();
  }
  ~ZoneSetting() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneSetting(const ZoneSetting&) = delete;
  ZoneSetting& operator=(const ZoneSetting&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace

std::optional<DayZone> zoneBeside(const std::string& day_file_path, std::string_view date_head) {
  const std::filesystem::path zone_file =
      std::filesystem::path(day_file_path).parent_path() / tolmo::kZoneFileName;
  std::ifstream in(zone_file);
  const std::string date = tolmo::isoDate(dateOf(date_head));
  std::optional<DayZone> found;
  // Each line of the same date overwrites the earlier one, so the last line of the day wins; a
  // missing file yields no lines and so nothing.
  for (std::string text; std::getline(in, text);) {
    const std::optional<tolmo::ZoneLine> line = tolmo::parseZoneLine(text);
    if (line && line->date == date) found = DayZone{line->name, line->utc_offset};
  }
  return found;
}

std::optional<DayZone> zoneNamed(const std::string& tz, std::string_view date_head) {
  static const std::regex kOffset(R"([+-](\d{2}):(\d{2}))");
  std::smatch offset;
  if (std::regex_match(tz, offset, kOffset)) {
    // "+14:00" is kept while "+15:00" or "+03:60" is refused.
    if (std::stoi(offset[1]) > 14 || std::stoi(offset[2]) > 59) return std::nullopt;
    return DayZone{tz, tz};
  }
  if (tz == "Z") return DayZone{"UTC", "+00:00"};
  // Names that are absolute or climb with ".." are refused so the lookup cannot leave the zone
  // database folder.
  if (tz.empty() || tz[0] == '/' || tz.find("..") != std::string::npos) return std::nullopt;
  std::error_code error;
  if (tz != "UTC" && !std::filesystem::is_regular_file(zoneDatabase() + "/" + tz, error)) {
    return std::nullopt;
  }
  const tolmo::NameDate date = dateOf(date_head);
  tm noon{};
  noon.tm_year = date.year - 1900;
  noon.tm_mon = date.month - 1;
  noon.tm_mday = date.day;
  noon.tm_hour = 12;
  // -1 lets mktime decide itself whether summer time applies at noon of that day.
  noon.tm_isdst = -1;
  // The setting must outlive both mktime and localTimeZone; it is set back only when the function
  // returns.
  const ZoneSetting setting(tz);
  const time_t at = std::mktime(&noon);
  return DayZone{tz, tolmo::utcOffsetText(tolmo::utcOffset(tolmo::localTimeZone(), at))};
}

}  // namespace dayfile
