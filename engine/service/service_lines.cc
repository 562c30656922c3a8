/*
 * Builds the engine's log and status texts by joining strings. The helpers give singular or plural
 * nouns and zero-padded clock times. Both hour lines share one head, naming the hour's first
 * second, and one tally tail.
 */
#include "engine/service/service_lines.h"

#include <cstdio>

#include "engine/runtime/report_manager.h"

namespace tolmo {
namespace {

// "1 record", "3600 records".
std::string counted(long count, const char* thing) {
  // Only a count of exactly 1 drops the s: 0 records, 1 record, 2 records.
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// "23:59:59" of the hour's last second, "00:29:59" of a record.
std::string clockTime(int hour, int minute, int second) {
  char text[16];
  // Each field is padded to two digits: 5 gives 05.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

std::string tallyText(const HourTally& tally) {
  return counted(tally.records, "record") + " taken, " + counted(tally.alarms, "alarm") + " raised";
}

std::string hourStart(const HourTally& tally) {
  tm hour = tally.hour;
  return "Hour " + GetTime4Report(hour) + " to ";
}

}  // namespace

std::string durationText(std::chrono::seconds span) {
  const long total = static_cast<long>(span.count());
  // Splits the span into hours, minutes of the hour and seconds: 3901 s gives 1, 5, 1, shown as "1
  // h 5 min 1 s".
  const long parts[] = {total / 3600, total / 60 % 60, total % 60};
  const char* const units[] = {"h", "min", "s"};
  int first = 0;
  while (first < 2 && parts[first] == 0) ++first;
  int last = 2;
  while (last > first && parts[last] == 0) --last;
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += (text.empty() ? "" : " ") + std::to_string(parts[i]) + " " + units[i];
  }
  return text;
}

std::string hourLine(const HourTally& tally) {
  // A finished hour always ends at minute 59, second 59 of the hour field of its first second.
  return hourStart(tally) + clockTime(tally.hour.tm_hour, 59, 59) + ": " + tallyText(tally);
}

std::string endingHourLine(const HourTally& tally) {
  // The hour the engine ends in stops at its last record's time instead of the hour's last second.
  return hourStart(tally) + clockTime(tally.last.tm_hour, tally.last.tm_min, tally.last.tm_sec) +
         ", when the engine ends: " + tallyText(tally);
}

std::string alarmLine(const std::string& record_time, const std::string& alarm_text) {
  return "Alarm raised at " + record_time + ": " + alarm_text;
}

std::string dayWrittenLine(const tm& date, const std::vector<WrittenDayFile>& files) {
  std::string line = "Day " + plotFileDate(date) + " written:";
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The first file follows after a space, every later one after a comma.
    line += (i == 0 ? " " : ", ") + files[i].path + " " + std::to_string(files[i].bytes) + " bytes";
  }
  return line;
}

std::string noDataLine(std::chrono::seconds quiet, const std::optional<std::string>& last_record) {
  // Without a last record the line reads "since the engine started" instead.
  return "No record has come for " + durationText(quiet) +
         (last_record ? ": the last record taken is " + *last_record
                      : std::string(" since the engine started")) +
         "; the engine waits for its feeder";
}

std::string dataAgainLine(std::chrono::seconds quiet, const std::string& record_time) {
  return "Records come again after " + durationText(quiet) + " without one: " + record_time +
         " is taken";
}

std::string statusText(long records, const std::optional<std::string>& last_record,
                       const std::optional<std::chrono::seconds>& quiet) {
  const std::string state = last_record
                                ? "last record " + *last_record + ", " + counted(records, "record")
                                : std::string("waiting for the first record");
  // The quiet prefix comes before the record state only while a duration is given.
  return quiet ? "no record for over " + durationText(*quiet) + "; " + state : state;
}

}  // namespace tolmo
