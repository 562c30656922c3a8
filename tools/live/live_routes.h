// The live server's answers, one per request target, apart from the HTTP library: the target
// and the server's clock in, a reply out. Only GET and HEAD come here; the output folder is
// only read.
//   /              the live page
//   /status.json   the folder's status.json, as the engine wrote it
//   /metrics       the folder's tolmo.prom, as the engine wrote it
//   /healthz       200 "ok" while records arrive, 503 and the reason otherwise
//   /today.json    the charts of today's events, from the running day's day-data file
//   /files/PATH    the file PATH below the folder: 403 for a path that leads outside it, 404 for
//                  anything that is not a regular file (folders are never listed)
#ifndef TOLMO_TOOLS_LIVE_LIVE_ROUTES_H_
#define TOLMO_TOOLS_LIVE_LIVE_ROUTES_H_

#include <string>

#include "tools/live/health.h"
#include "tools/live/today_charts.h"

namespace tolmo {

struct LiveOptions {
  std::string folder;                              // the engine's first output folder
  double no_data_seconds = kDefaultNoDataSeconds;  // /healthz and the page's "нет данных"
};

struct Reply {
  int status;
  std::string content_type;
  std::string body;
};

// `target`: the request target as sent (percent-encoded, with its query); `now`: Unix seconds;
// `today`: the server's charts of today, kept between requests (without it they are read anew).
Reply answerGet(const LiveOptions& options, const std::string& target, double now,
                TodayCharts* today = nullptr);

// The reply to any method but GET and HEAD.
Reply methodNotAllowed();

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_LIVE_ROUTES_H_
