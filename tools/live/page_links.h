// What the live page finds in the output folder: the pages the page scripts drew, for its links
// (overview/index.html; each day's chart page, brk1_YYYY_MM/brk1_YYYY_MM_DD_charts/index.html,
// and the running day's, brk1_YYYY_MM_DD_running_charts/index.html, or beside the month folders
// where the day files went into the folder itself), and the running day's day-data file
// (brk1_YYYY_MM_DD_TolmoT.running.dat) for its charts of today. Only looked up, never listed to
// the browser; folders reached through symbolic links are passed by.
#ifndef TOLMO_TOOLS_LIVE_PAGE_LINKS_H_
#define TOLMO_TOOLS_LIVE_PAGE_LINKS_H_

#include <optional>
#include <string>
#include <vector>

namespace tolmo {

struct PageLink {
  std::string
      path;  // relative to the output folder, "brk1_2012_03/brk1_2012_03_07_charts/index.html"
  std::string text;  // "07.03.2012", "07.03.2012, текущие сутки", or "overview"
};

// The running day the engine keeps beside its day files, paths relative to the output folder.
struct RunningDay {
  std::string date;  // "DD.MM.YYYY"
  std::string data;  // "brk1_2012_03/brk1_2012_03_07_TolmoT.running.dat"
  std::string page;  // its chart page when one was drawn, else empty
};

// The overview first when it is there, then the days, the newest first.
std::vector<PageLink> pageLinks(const std::string& folder);

// The newest running day of the folder; nothing when the engine keeps none.
std::optional<RunningDay> runningDay(const std::string& folder);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_PAGE_LINKS_H_
