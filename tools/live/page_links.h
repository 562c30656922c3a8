// The pages the page scripts drew in the output folder, for the live page's links: the overview
// (overview/index.html) and each day's chart page (brk1_YYYY_MM/brk1_YYYY_MM_DD_charts/index.html,
// or beside the month folders where the day files went into the folder itself). Only looked
// up, never listed to the browser; folders reached through symbolic links are passed by.
#ifndef TOLMO_TOOLS_LIVE_PAGE_LINKS_H_
#define TOLMO_TOOLS_LIVE_PAGE_LINKS_H_

#include <string>
#include <vector>

namespace tolmo {

struct PageLink {
  std::string
      path;  // relative to the output folder, "brk1_2012_03/brk1_2012_03_07_charts/index.html"
  std::string text;  // "07.03.2012", or "overview"
};

// The overview first when it is there, then the days, the newest first.
std::vector<PageLink> pageLinks(const std::string& folder);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_PAGE_LINKS_H_
