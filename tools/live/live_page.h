// The live page: one self-contained HTML page (its style and script inline, nothing fetched from
// elsewhere) that loads /status.json every few seconds and redraws its figures in place: first
// the tasks in alarm, then those in warning, worst first; the time of the newest record and its
// age, in red as "нет данных N мин" once no record came for the no-data limit; the charts of
// today's events (/today.json, loaded again whenever the engine has written its status anew);
// every task; and links to the pages the page scripts drew.
#ifndef TOLMO_TOOLS_LIVE_LIVE_PAGE_H_
#define TOLMO_TOOLS_LIVE_LIVE_PAGE_H_

#include <string>
#include <vector>

#include "tools/live/page_links.h"

namespace tolmo {

// How often the page loads /status.json.
constexpr int kPageRefreshSeconds = 5;

// The page with `links` (relative to the output folder, served under /files/).
std::string livePage(const std::vector<PageLink>& links, double no_data_seconds);

// `text` with &, <, >, " and ' as character references.
std::string htmlEscaped(const std::string& text);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_LIVE_PAGE_H_
