// The zone of a day's local times in the exports: the zone file's line of the day beside the
// day file, or the zone --tz names (an offset, or a zone name whose offset is taken on that
// day); and the timestamps and JSON that carry it.
#include "tools/dayfile/day_zone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/dayfile/sample_files.h"
#include "tests/support/files.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/json_writer.h"

namespace dayfile {
namespace {

std::string shown(const std::optional<DayZone>& zone) {
  return zone ? zone->name + " " + zone->utc_offset : "none";
}

TEST(DayZoneTest, TheZoneFileLineOfTheDay) {
  const std::string folder = tolmo::test::makeTempDir();
  std::ofstream(folder + "/zone") << "2012-03-06 UTC +00:00\n"
                                     "2012-03-07 Europe/Moscow +03:00\n"
                                     "not a line\n";
  const std::string day = folder + "/brk1_2012_03_07_TolmoT.dat";
  EXPECT_EQ("Europe/Moscow +03:00", shown(zoneBeside(day, "07.03.2012")));
  EXPECT_EQ("UTC +00:00", shown(zoneBeside(day, "06.03.2012")));
  EXPECT_EQ("none", shown(zoneBeside(day, "08.03.2012")));
  EXPECT_EQ("none", shown(zoneBeside(folder + "/none/x_TolmoT.dat", "07.03.2012")));
  std::filesystem::remove_all(folder);
}

TEST(DayZoneTest, ZoneNamedByOffsetOrByTheZoneDatabase) {
  const struct {
    const char* tz;
    const char* date;
    const char* zone;
  } cases[] = {
      {"+03:00", "07.03.2012", "+03:00 +03:00"},
      {"-05:30", "07.03.2012", "-05:30 -05:30"},
      {"Z", "07.03.2012", "UTC +00:00"},
      {"UTC", "07.03.2012", "UTC +00:00"},
      {"Europe/Moscow", "07.03.2012", "Europe/Moscow +04:00"},  // Moscow kept +04:00 in 2012
      {"Europe/Moscow", "07.03.2016", "Europe/Moscow +03:00"},
      {"Europe/Berlin", "01.07.2012", "Europe/Berlin +02:00"},  // summer time at noon
      {"Europe/Berlin", "01.01.2012", "Europe/Berlin +01:00"},
      {"+15:00", "07.03.2012", "none"},
      {"+03:60", "07.03.2012", "none"},
      {"03:00", "07.03.2012", "none"},
      {"Mars/Olympus", "07.03.2012", "none"},
      {"../../etc/passwd", "07.03.2012", "none"},
      {"/etc/localtime", "07.03.2012", "none"},
      {"", "07.03.2012", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.zone, shown(zoneNamed(c.tz, c.date))) << c.tz;
}

TEST(DayZoneTest, TimestampsAndTheDocumentCarryTheZone) {
  const Decoded decoded = decodeDayFile(dayfile_test::fullDay());
  const DayZone moscow{"Europe/Moscow", "+03:00"};
  std::ostringstream csv;
  writeCsv(decoded.file, csv, moscow);
  EXPECT_NE(std::string::npos, csv.str().find("\n2024-03-15T00:00:00+03:00,1,"));
  EXPECT_NE(std::string::npos, csv.str().find("\n2024-03-15T23:59:59+03:00,17,"));
  std::ostringstream json;
  DayContext context;
  context.zone = moscow;
  writeJson(decoded.file, decoded.error, json, JsonForm::kRecords, context);
  EXPECT_NE(std::string::npos,
            json.str().find("\n  \"zone\": {\"name\": \"Europe/Moscow\", \"utc_offset\": "
                            "\"+03:00\"},\n  \"files\": null,"));
}

}  // namespace
}  // namespace dayfile
