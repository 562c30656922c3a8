#include "tools/live/today_charts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/daydata/TolmoTaskDayData.h"
#include "engine/daydata/day_file_format.h"
#include "engine/runtime/json_text.h"
#include "tools/dayfile/task_facts.h"
#include "engine/runtime/whole_file.h"

namespace tolmo {

namespace {

constexpr int32_t kSecondsOfDay = 86400;
constexpr double kWarningShare = 0.8;  // a section from 80 % of its limit has an event

struct Mark {
  int32_t second;
  double value;
  std::optional<int32_t> kind;  // a pulsation point's kind
};

struct Chart {
  const dayfile::Block* block;
  size_t value_index;  // which value of a sample is drawn
  std::vector<Mark> marks;
};

bool isToday(int32_t second) { return second >= 0 && second < kSecondsOfDay; }

// The value of a sample that the day page draws: the stratification value, or the pulsation
// task's derived value (the second value; the first is the nozzle temperature).
size_t drawnValue(int32_t kind) { return kind == kPulsationBlock ? 1 : 0; }

std::vector<Mark> todaysMarks(const dayfile::Block& block) {
  std::vector<Mark> marks;
  if (const auto* points = std::get_if<std::vector<dayfile::PulsePoint>>(&block.result)) {
    for (const dayfile::PulsePoint& point : *points) {
      if (isToday(point.second) && std::isfinite(point.value1)) {
        marks.push_back({point.second, point.value1, point.kind});
      }
    }
  } else if (const auto* residuals =
                 std::get_if<std::vector<dayfile::StratifResidual>>(&block.result)) {
    for (const dayfile::StratifResidual& residual : *residuals) {
      if (isToday(residual.second) && std::isfinite(residual.value1)) {
        marks.push_back({residual.second, residual.value1, std::nullopt});
      }
    }
  }
  return marks;
}

double largestMagnitude(const dayfile::Block& block, size_t index) {
  double largest = 0;
  for (size_t at = index; at < block.record_values.size(); at += block.value_count) {
    if (std::isfinite(block.record_values[at])) {
      largest = std::max(largest, std::fabs(block.record_values[at]));
    }
  }
  return largest;
}

// The chart of the block when its day so far has an event.
std::optional<Chart> eventChart(const dayfile::Block& block) {
  if (block.kind != kPulsationBlock && block.kind != kStratificationBlock) return std::nullopt;
  const size_t index = drawnValue(block.kind);
  if (static_cast<size_t>(block.value_count) <= index) return std::nullopt;
  Chart chart{&block, index, todaysMarks(block)};
  if (!chart.marks.empty()) return chart;
  if (block.kind == kStratificationBlock) {
    const auto facts = dayfile::taskFacts(block.kind, block.number);
    if (facts && facts->limit && *facts->limit != 0 &&
        largestMagnitude(block, index) >= kWarningShare * std::fabs(*facts->limit)) {
      return chart;
    }
  }
  return std::nullopt;
}

std::string optionalNumber(const std::optional<double>& value) {
  return value ? jsonNumber(*value) : "null";
}

// The longest a kept sample of the block holds its value. While records come, the engine keeps
// a sample at least every kForcedPointSeconds of record time (the first record that far from
// the last kept one), so two kept samples lie at most that plus one record interval apart;
// further apart, records stopped coming between them (a gap) and the value is not known there.
// The record interval is the shortest between two of the block's samples (the engine keeps the
// record after the day's first, and the one before each always-kept sample); 1 s without one.
int64_t longestHold(const dayfile::Block& block) {
  int64_t interval = 0;
  for (size_t i = 1; i < block.record_seconds.size(); ++i) {
    const int64_t apart = int64_t{block.record_seconds[i]} - block.record_seconds[i - 1];
    if (apart > 0 && (interval == 0 || apart < interval)) interval = apart;
  }
  return kForcedPointSeconds + std::max<int64_t>(interval, 1);
}

// The samples' seconds from `from` to `to` in kChartSpans equal spans, each with its smallest
// and largest finite value and the value its last sample holds until the next sample: null
// when that sample is NaN or the next lies further than longestHold (a gap). A span of NaN
// samples only gives nulls, a span without samples nothing (the value before it holds across).
std::string spansJson(const Chart& chart, int32_t from, int32_t to) {
  const dayfile::Block& block = *chart.block;
  const int64_t hold = longestHold(block);
  const int64_t width = std::max<int64_t>(1, (int64_t{to} - from) / kChartSpans + 1);
  const auto valueAt = [&block, &chart](size_t record) {
    return block.record_values[record * block.value_count + chart.value_index];
  };
  std::string json = "[";
  size_t record = 0;
  const size_t records = block.record_seconds.size();
  while (record < records) {
    const int64_t span = (block.record_seconds[record] - int64_t{from}) / width;
    double smallest = NAN, largest = NAN;
    for (; record < records && (block.record_seconds[record] - int64_t{from}) / width == span;
         ++record) {
      const double value = valueAt(record);
      if (!std::isfinite(value)) continue;
      smallest = std::isnan(smallest) ? value : std::min(smallest, value);
      largest = std::isnan(largest) ? value : std::max(largest, value);
    }
    double held = valueAt(record - 1);
    if (record < records &&
        int64_t{block.record_seconds[record]} - block.record_seconds[record - 1] > hold) {
      held = NAN;
    }
    if (json.size() > 1) json += ",";
    json += "[" + std::to_string(from + span * width) + "," + jsonNumber(smallest) + "," +
            jsonNumber(largest) + "," + jsonNumber(held) + "]";
  }
  return json + "]";
}

std::string marksJson(const std::vector<Mark>& marks) {
  std::string json = "[";
  for (const Mark& mark : marks) {
    if (json.size() > 1) json += ",";
    json += "{\"second\":" + std::to_string(mark.second) + ",\"value\":" + jsonNumber(mark.value) +
            ",\"kind\":" + (mark.kind ? std::to_string(*mark.kind) : "null") + "}";
  }
  return json + "]";
}

std::string chartJson(const Chart& chart, int32_t from, int32_t to) {
  const dayfile::Block& block = *chart.block;
  const auto facts = dayfile::taskFacts(block.kind, block.number);
  const bool section = block.kind == kStratificationBlock;
  std::string unit;
  if (facts && chart.value_index < facts->units.size()) {
    unit = std::string(facts->units[chart.value_index]);
  }
  std::optional<double> permitted;
  if (facts && facts->permitted) permitted = *facts->permitted;
  return std::string("{\"kind\":") + (section ? "\"stratification\"" : "\"pulsation\"") +
         ",\"task\":" + std::to_string(block.number) +
         ",\"tag\":" + (facts ? jsonString(facts->tag) : "null") +
         ",\"title\":" + (facts ? jsonString(facts->title) : "null") + ",\"value_name\":" +
         jsonString(section ? "стратификация ΔT" : "термонапряжение (эквивалентная ΔT)") +
         ",\"unit\":" + jsonString(unit) +
         ",\"limit\":" + optionalNumber(facts ? facts->limit : std::nullopt) +
         ",\"permitted\":" + optionalNumber(permitted) +
         ",\"spans\":" + spansJson(chart, from, to) + ",\"marks\":" + marksJson(chart.marks) + "}";
}

// The seconds of the day so far: from the first sample of any task, or the first mark charted,
// to the last; nothing when the file holds neither.
std::optional<std::pair<int32_t, int32_t>> timeWindow(const dayfile::DayFile& file,
                                                      const std::vector<Chart>& charts) {
  int32_t from = kSecondsOfDay, to = -1;
  const auto take = [&from, &to](int32_t second) {
    from = std::min(from, second);
    to = std::max(to, second);
  };
  for (const dayfile::Block& block : file.blocks) {
    for (int32_t second : block.record_seconds) take(second);
  }
  for (const Chart& chart : charts) {
    for (const Mark& mark : chart.marks) take(mark.second);
  }
  if (from > to) return std::nullopt;
  return std::make_pair(from, to);
}

}  // namespace

std::string todayChartsJson(const RunningDay& day, const dayfile::Decoded& decoded) {
  std::vector<Chart> charts;
  for (const dayfile::Block& block : decoded.file.blocks) {
    if (auto chart = eventChart(block)) charts.push_back(std::move(*chart));
  }
  const auto window = timeWindow(decoded.file, charts);
  std::string tasks = "[";
  for (const Chart& chart : charts) {
    if (tasks.size() > 1) tasks += ",\n";
    tasks += chartJson(chart, window->first, window->second);  // a chart has samples or marks
  }
  const auto second = [](const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : std::string("null");
  };
  return "{\"date\":" + jsonString(day.date) + ",\"data\":" + jsonString(day.data) +
         ",\"page\":" + (day.page.empty() ? "null" : jsonString(day.page)) +
         ",\"from\":" + second(window ? std::optional<int32_t>(window->first) : std::nullopt) +
         ",\"to\":" + second(window ? std::optional<int32_t>(window->second) : std::nullopt) +
         ",\"error\":" + (decoded.error ? jsonString(decoded.error->message()) : "null") +
         ",\"tasks\":" + tasks + "]}\n";
}

std::string noRunningDayJson() { return "{\"date\":null,\"tasks\":[]}\n"; }

std::string TodayCharts::json() {
  const std::optional<RunningDay> day = runningDay(folder_);
  if (!day) return noRunningDayJson();
  const std::string path = folder_ + "/" + day->data;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return noRunningDayJson();
  const Key key{path, day->page, static_cast<std::uintmax_t>(info.st_size),
                int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
  const std::lock_guard<std::mutex> lock(mutex_);
  if (key_ && *key_ == key) return json_;
  const std::optional<std::string> bytes = readWholeFile(path);
  if (!bytes) return noRunningDayJson();
  json_ = todayChartsJson(*day, dayfile::decodeDayFile(*bytes));
  key_ = key;
  return json_;
}

}  // namespace tolmo
