// The names of everything the engine and the page commands keep in an output folder, in one
// place: the unit's stem, the month folders, the day files and their running-day forms, the
// numbered copies of a day written again with other bytes, the temporary name of a file being
// written, the recovery files, the lock, the status files, the zone file and the pages' folders.
// The engine writes by these names; the day-file reader (--list), the live page and, through the
// reader, the page scripts find the files by them.
//
//   OUTPUT_FOLDER/
//     brk1_2012_03/                          month folder (the folder itself when it cannot be
//     made)
//       brk1_2012_03_07_TolmoT.tol           day report
//       brk1_2012_03_07_TolmoT.dat           day-data file
//       brk1_2012_03_07_TolmoT.dat.1         the same day written again with other bytes
//       brk1_2012_03_08_TolmoT.running.tol   the running day so far, gone once the day is written
//       brk1_2012_03_08_TolmoT.running.dat
//       brk1_2012_03_07_charts/index.html    the day's page (day_charts.py)
//       brk1_2012_03_08_running_charts/      the running day's page
//       zone                                 the zone the engine ran in
//     overview/index.html                    the overview (fatigue_overview.py)
//     recovery_brk1.chk, recovery_brk1.jnl   the crash recovery's state and journal
//     tolmo_engine.lock                      held while an engine writes into the folder
//     status.json, tolmo.prom                the status files
// A file being written carries ".tmp" after its name until it is renamed.
#ifndef TOLMO_ENGINE_DAYDATA_OUTPUT_NAMES_H_
#define TOLMO_ENGINE_DAYDATA_OUTPUT_NAMES_H_

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tolmo {

inline constexpr char kUnitStem[] = "brk1";
inline constexpr char kDayReportSuffix[] = "_TolmoT.tol";
inline constexpr char kDayDataSuffix[] = "_TolmoT.dat";
inline constexpr char kRunningMark[] = ".running";  // "_TolmoT" + mark + ".tol" / ".dat"
inline constexpr char kTemporarySuffix[] = ".tmp";
inline constexpr char kChartsSuffix[] = "_charts";
inline constexpr char kRunningChartsSuffix[] = "_running_charts";
inline constexpr char kOverviewFolder[] = "overview";
inline constexpr char kPageName[] = "index.html";
inline constexpr char kZoneFileName[] = "zone";
inline constexpr char kCheckpointName[] = "recovery_brk1.chk";
inline constexpr char kJournalName[] = "recovery_brk1.jnl";
inline constexpr char kFolderLockName[] = "tolmo_engine.lock";
inline constexpr char kStatusJsonName[] = "status.json";
inline constexpr char kStatusMetricsName[] = "tolmo.prom";

enum class DayFileKind { kReport, kData };

// A calendar date, as the names carry it.
struct NameDate {
  int year = 0;   // 1970..9999
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// "brk1_2012_03" and "brk1_2012_03_07" for the date of `date` (tm_year, tm_mon, tm_mday).
std::string monthFolderName(const tm& date);
std::string dayStem(const tm& date);
std::string dayStem(const NameDate& date);

// "2012-03-07".
std::string isoDate(const NameDate& date);

// "brk1_2012_03_07_TolmoT.tol", ".dat", or with `running` "..._TolmoT.running.tol".
std::string dayFileName(const std::string& stem, DayFileKind kind, bool running = false);

// The running-day name of a day file's name: "..._TolmoT.dat" gives "..._TolmoT.running.dat".
std::string runningName(const std::string& day_file_name);

// The n-th numbered copy of a name: "..._TolmoT.dat.1".
std::string copyName(const std::string& name, int n);

// What a name in a month folder (or the output folder) is.
struct DayFileName {
  NameDate date;
  DayFileKind kind = DayFileKind::kData;
  bool running = false;
  int copy = 0;  // 0: the day's own file; n: its n-th numbered copy (never of a running file)
};
std::optional<DayFileName> parseDayFileName(std::string_view name);

// "brk1_2012_03": the month folder of that month.
std::optional<NameDate> parseMonthFolderName(std::string_view name);

// "brk1_2012_03_07_charts" or "brk1_2012_03_07_running_charts": a day's page folder.
struct ChartsFolderName {
  NameDate date;
  bool running = false;
};
std::optional<ChartsFolderName> parseChartsFolderName(std::string_view name);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_DAYDATA_OUTPUT_NAMES_H_
