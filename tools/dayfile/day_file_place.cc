/*
 * Splits the path into its folder (with the trailing slash) and bare name, then asks the engine's
 * name parser whether the name is a day-data file that is not a numbered copy. Such a name gets
 * its report and page folder rebuilt from the day stem and running flag; any other name gets them
 * by editing its own text.
 */
#include "tools/dayfile/day_file_place.h"

#include <string_view>

#include "engine/daydata/output_names.h"

namespace dayfile {

namespace {

constexpr std::string_view kDataEnding = ".dat";
constexpr std::string_view kReportEnding = ".tol";

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

DayFilePlace placeOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = path.substr(folder.size());
  DayFilePlace place;
  const std::optional<tolmo::DayFileName> named = tolmo::parseDayFileName(name);
  if (named && named->kind == tolmo::DayFileKind::kData && named->copy == 0) {
    const std::string stem = tolmo::dayStem(named->date);
    place.running = named->running;
    place.report = folder + tolmo::dayFileName(stem, tolmo::DayFileKind::kReport, place.running);
    place.page_folder =
        folder + stem + (place.running ? tolmo::kRunningChartsSuffix : tolmo::kChartsSuffix);
    return place;
  }
  if (endsWith(name, kDataEnding)) {
    place.report = path.substr(0, path.size() - kDataEnding.size()) + std::string(kReportEnding);
  }
  const std::size_t dot = name.rfind('.');
  // The last dot ends the bare name, so "notes.v2.dat" gives "notes.v2"; a name whose only dot
  // leads, such as ".hidden", is kept whole.
  const std::string bare = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  place.page_folder = folder + bare + tolmo::kChartsSuffix;
  return place;
}

}  // namespace dayfile
