// Today's event charts for the live page (/today.json): the running day's day-data file read
// into the few hundred points a small chart needs. A task is charted when its day so far has an
// event: a stratification task with a registered exceedance or a day maximum from 80 % of its
// limit, a pulsation task with a point registered today. Each chart's samples are gathered into
// equal spans of the day so far, each span giving the smallest and largest value it holds, so
// that no peak is lost by the thinning, and the value its last sample holds until the next
// sample: a kept sample of the day data stands for its value until the next kept one (within
// the dead band of 1.0; the one before an always-kept sample is kept too, so a step stays a
// step), and the page draws it so, level, then a step. A span whose samples are all NaN, a span
// that ends with a NaN sample and one followed by a gap (the next sample further than the
// engine ever leaves two kept samples apart while records come: 600 s and one record interval)
// break the line.
//
//   {"date": "07.03.2012", "data": "brk1_2012_03/brk1_2012_03_07_TolmoT.running.dat",
//    "page": "brk1_2012_03/brk1_2012_03_07_running_charts/index.html" or null,
//    "from": 0, "to": 86399 (the day's seconds so far, null without a sample),
//    "error": null or where the decoding stopped (the blocks before it are charted),
//    "tasks": [{"kind": "stratification", "task": 3, "tag": "...", "title": "...",
//               "value_name": "стратификация ΔT", "unit": "°C", "limit": 40, "permitted": null,
//               "spans": [[second, smallest, largest, held], [second, null, null, null], ...],
//               "marks": [{"second": 37844, "value": 60.2, "kind": null}, ...]}, ...]}
//
// Without a running day: {"date": null, "tasks": []}. The seconds are the day's, in the zone
// the engine ran in.
#ifndef TOLMO_TOOLS_LIVE_TODAY_CHARTS_H_
#define TOLMO_TOOLS_LIVE_TODAY_CHARTS_H_

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "tools/dayfile/day_file.h"
#include "tools/live/page_links.h"

namespace tolmo {

// How many spans a chart's day so far is gathered into.
constexpr int kChartSpans = 360;

// The JSON of the charts of `decoded`, the running day `day`.
std::string todayChartsJson(const RunningDay& day, const dayfile::Decoded& decoded);

// The JSON when the engine keeps no running day.
std::string noRunningDayJson();

// /today.json of an output folder, decoded again only when the running day's file changed (its
// name, size or time of change, or its chart page came): the engine rewrites it at most once a
// LiveInterval, the page asks more often. Safe to use from the server's threads at once.
class TodayCharts {
 public:
  explicit TodayCharts(std::string folder) : folder_(std::move(folder)) {}
  std::string json();

 private:
  struct Key {
    std::string path;
    std::string page;
    std::uintmax_t size = 0;
    int64_t changed = 0;
    bool operator==(const Key& other) const {
      return path == other.path && page == other.page && size == other.size &&
             changed == other.changed;
    }
  };

  const std::string folder_;
  std::mutex mutex_;
  std::optional<Key> key_;
  std::string json_;
};

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_TODAY_CHARTS_H_
