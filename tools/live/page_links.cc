#include "tools/live/page_links.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

namespace tolmo {

namespace fs = std::filesystem;

namespace {

const std::regex kMonthFolder(R"(^[A-Za-z0-9]+_\d{4}_\d{2}$)");
const std::regex kChartsFolder(R"(^[A-Za-z0-9]+_(\d{4})_(\d{2})_(\d{2})_(running_)?charts$)");
const std::regex kRunningData(R"(^([A-Za-z0-9]+_(\d{4})_(\d{2})_(\d{2}))_TolmoT\.running\.dat$)");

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
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (kind(it->path())) names.push_back(it->path().filename().string());
  }
  return names;
}

std::vector<std::string> folderNames(const fs::path& folder) {
  return entryNames(folder, isRealFolder);
}

// "YYYY", "MM", "DD" as "DD.MM.YYYY".
std::string dateText(const std::smatch& year_month_day, size_t first) {
  return year_month_day[first + 2].str() + "." + year_month_day[first + 1].str() + "." +
         year_month_day[first].str();
}

// The day pages directly inside `folder`; `prefix` is its path relative to the output folder.
void addDayPages(const fs::path& folder, const std::string& prefix, std::vector<PageLink>& out) {
  for (const std::string& name : folderNames(folder)) {
    std::smatch date;
    if (!std::regex_match(name, date, kChartsFolder)) continue;
    if (!isRegularFile(folder / name / "index.html")) continue;
    const bool running = date[4].matched;
    out.push_back(
        {prefix + name + "/index.html", dateText(date, 1) + (running ? ", текущие сутки" : "")});
  }
}

// The running days' data files directly inside `folder`, newest date last.
void addRunningDays(const fs::path& folder, const std::string& prefix,
                    std::vector<std::pair<std::string, RunningDay>>& out) {
  for (const std::string& name : entryNames(folder, isRegularFile)) {
    std::smatch date;
    if (!std::regex_match(name, date, kRunningData)) continue;
    const std::string page = date[1].str() + "_running_charts/index.html";
    out.push_back({date[2].str() + date[3].str() + date[4].str(),
                   {dateText(date, 2), prefix + name,
                    isRegularFile(folder / page) ? prefix + page : std::string()}});
  }
}

// "DD.MM.YYYY" as "YYYYMMDD", for sorting by date.
std::string sortKey(const std::string& text) {
  return text.substr(6, 4) + text.substr(3, 2) + text.substr(0, 2);
}

}  // namespace

std::vector<PageLink> pageLinks(const std::string& folder) {
  std::vector<PageLink> days;
  const fs::path root(folder);
  addDayPages(root, "", days);
  for (const std::string& name : folderNames(root)) {
    if (std::regex_match(name, kMonthFolder)) addDayPages(root / name, name + "/", days);
  }
  std::sort(days.begin(), days.end(), [](const PageLink& a, const PageLink& b) {
    return sortKey(a.text) != sortKey(b.text) ? sortKey(a.text) > sortKey(b.text) : a.path < b.path;
  });
  std::vector<PageLink> links;
  if (isRegularFile(root / "overview" / "index.html")) {
    links.push_back({"overview/index.html", "overview"});
  }
  links.insert(links.end(), days.begin(), days.end());
  return links;
}

std::optional<RunningDay> runningDay(const std::string& folder) {
  std::vector<std::pair<std::string, RunningDay>> days;
  const fs::path root(folder);
  addRunningDays(root, "", days);
  for (const std::string& name : folderNames(root)) {
    if (std::regex_match(name, kMonthFolder)) addRunningDays(root / name, name + "/", days);
  }
  if (days.empty()) return std::nullopt;
  return std::max_element(days.begin(), days.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; })
      ->second;
}

}  // namespace tolmo
