/*
 * Finds what the live page can link to by looking only in the output folder itself and in the
 * month folders directly inside it. `dayFolders` gives the prefixes to scan; `addDayPages` and
 * `addRunningDays` collect dated entries from each; `pageLinks` sorts the pages newest first
 * behind the overview, and `runningDay` keeps the newest running day. Entries are tested with
 * `symlink_status`, so anything reached through a symbolic link is passed by. A folder that cannot
 * be read adds no entries.
 */
#include "tools/live/page_links.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/daydata/output_names.h"

namespace tolmo {

namespace fs = std::filesystem;

namespace {

// `symlink_status` does not follow links, so a link to a folder is not a folder here; on error the
// status is "not found" and the answer is false.
bool isRealFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(path, error));
}

// The names of the real folders (or regular files) directly inside `folder`; none when it
// cannot be read.
std::vector<std::string> entryNames(const fs::path& folder, bool (*kind)(const fs::path&)) {
  std::vector<std::string> names;
  std::error_code error;
  // The non-throwing iteration stops at the first error, keeping the names gathered so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (kind(it->path())) names.push_back(it->path().filename().string());
  }
  return names;
}

std::vector<std::string> folderNames(const fs::path& folder) {
  return entryNames(folder, isRealFolder);
}

// "DD.MM.YYYY".
std::string dateText(const NameDate& date) {
  char text[16];
  // Sixteen bytes hold "07.03.2012" and its NUL; `snprintf` truncates rather than overflowing if a
  // field is out of range.
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
  return text;
}

// "YYYYMMDD", for sorting by date.
std::string sortKey(const NameDate& date) {
  char text[16];
  // Zero padded, so comparing the strings compares the dates: "20120307" < "20120308".
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

// The output folder itself ("") and its month folders ("brk1_2012_03/"), where day files and
// pages lie.
std::vector<std::string> dayFolders(const fs::path& root) {
  // "" comes first so that day files written straight into the output folder are found too.
  std::vector<std::string> prefixes = {""};
  for (const std::string& name : folderNames(root)) {
    if (parseMonthFolderName(name)) prefixes.push_back(name + "/");
  }
  return prefixes;
}

struct DatedLink {
  std::string key;
  PageLink link;
};

// The day pages directly inside `folder`; `prefix` is its path relative to the output folder.
void addDayPages(const fs::path& folder, const std::string& prefix, std::vector<DatedLink>& out) {
  for (const std::string& name : folderNames(folder)) {
    const auto charts = parseChartsFolderName(name);
    // Only chart folders holding a regular index page become links.
    if (!charts || !isRegularFile(folder / name / kPageName)) continue;
    out.push_back({sortKey(charts->date),
                   {prefix + name + "/" + kPageName,
                    dateText(charts->date) + (charts->running ? ", текущие сутки" : "")}});
  }
}

// The running days' data files directly inside `folder`.
void addRunningDays(const fs::path& folder, const std::string& prefix,
                    std::vector<std::pair<std::string, RunningDay>>& out) {
  for (const std::string& name : entryNames(folder, isRegularFile)) {
    const auto file = parseDayFileName(name);
    if (!file || !file->running || file->kind != DayFileKind::kData) continue;
    // The running day's page is looked up by name beside its data file; `page` is left empty when
    // it was not drawn.
    const std::string page = dayStem(file->date) + kRunningChartsSuffix + "/" + kPageName;
    out.push_back({sortKey(file->date),
                   {dateText(file->date), prefix + name,
                    isRegularFile(folder / page) ? prefix + page : std::string()}});
  }
}

}  // namespace

std::vector<PageLink> pageLinks(const std::string& folder) {
  std::vector<DatedLink> days;
  const fs::path root(folder);
  for (const std::string& prefix : dayFolders(root)) addDayPages(root / prefix, prefix, days);
  std::sort(days.begin(), days.end(), [](const DatedLink& a, const DatedLink& b) {
    // Newest date first; on the same date, for example a running and a finished page, by path, so
    // the order is the same on every call.
    return a.key != b.key ? a.key > b.key : a.link.path < b.link.path;
  });
  std::vector<PageLink> links;
  const std::string overview = std::string(kOverviewFolder) + "/" + kPageName;
  // The overview leads only when its index page is a regular file.
  if (isRegularFile(root / overview)) links.push_back({overview, "overview"});
  for (const DatedLink& day : days) links.push_back(day.link);
  return links;
}

std::optional<RunningDay> runningDay(const std::string& folder) {
  std::vector<std::pair<std::string, RunningDay>> days;
  const fs::path root(folder);
  for (const std::string& prefix : dayFolders(root)) addRunningDays(root / prefix, prefix, days);
  if (days.empty()) return std::nullopt;
  // `max_element` keeps the first of equal dates, and the output folder itself is scanned before
  // the month folders.
  return std::max_element(days.begin(), days.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; })
      ->second;
}

}  // namespace tolmo
