/*
 * Parses a day report's value table into rows keyed by tag, then reviews a block. The used figure
 * comes from the task's report row when there is one, else from the block itself (half its
 * pulsation points, or its largest stored sample). standingOf then grades that figure against the
 * task's permitted number or limit. With no rows, every review falls back to the block's own
 * figures.
 */
#include "tools/dayfile/task_review.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "engine/daydata/day_file_format.h"
#include "engine/runtime/report_text.h"
#include "tools/dayfile/task_facts.h"

namespace dayfile {

namespace {

constexpr int32_t kSecondsOfDay = 86400;

std::vector<std::string> wordsOf(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// strtod must consume the whole word: "12x" and "" give nothing, while "nan" and "inf" still parse
// as numbers.
std::optional<double> numberOf(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

// "2012-03-07T23:39:06" for the report's time "2012.03.07_23:39:06"; nothing for another shape.
std::optional<std::string> isoTimestamp(const std::string& time) {
  static constexpr char kShape[] = "dddd.dd.dd_dd:dd:dd";
  if (time.size() != sizeof kShape - 1) return std::nullopt;
  std::string iso = time;
  for (std::size_t at = 0; at < time.size(); ++at) {
    const bool digit = time[at] >= '0' && time[at] <= '9';
    // Each position must be a digit exactly where the shape has 'd', and elsewhere the shape's own
    // separator, so "2012.03.07_23:39:06" passes and "2012-03-07T23:39:06" does not.
    if ((kShape[at] == 'd') != digit || (kShape[at] != 'd' && time[at] != kShape[at])) {
      return std::nullopt;
    }
  }
  // Positions 4 and 7 hold the date's dots and position 10 the underscore; the time's colons stay
  // as they are.
  iso[4] = iso[7] = '-';
  iso[10] = 'T';
  return iso;
}

// The row after the tag: the time (one word or the no-data words), then the number.
std::optional<ReportRow> rowOf(const std::vector<std::string>& words) {
  // Word 0 is the tag. The no-data text is split and matched word by word, so a text of several
  // words is skipped as a whole before the number.
  const std::vector<std::string> no_data = wordsOf(tolmo::kNoDataText);
  std::size_t at = 1;
  ReportRow row;
  if (words.size() >= 1 + no_data.size() &&
      std::equal(no_data.begin(), no_data.end(), words.begin() + 1)) {
    at += no_data.size();
  } else if (words.size() > at) {
    row.time = words[at++];
    row.timestamp = isoTimestamp(*row.time);
  }
  if (words.size() <= at) return std::nullopt;
  const std::optional<double> number = numberOf(words[at]);
  if (!number) return std::nullopt;
  row.number = *number;
  return row;
}

// The largest stored sample of value `index` by magnitude, signed.
std::optional<double> largestSample(const Block& block, std::size_t index) {
  if (block.record_summary) {
    if (index >= block.record_summary->extremes.size() || !block.record_summary->extremes[index]) {
      return std::nullopt;
    }
    const ValueExtremes& extremes = *block.record_summary->extremes[index];
    // With a summary, the largest magnitude is the max or the min, whichever lies further from
    // zero; a tie keeps the max, so max 5 and min -5 give 5.
    return std::fabs(extremes.max) >= std::fabs(extremes.min) ? extremes.max : extremes.min;
  }
  std::optional<double> largest;
  // Samples store value_count values each, so stepping from `index` by value_count visits that
  // value in every sample; NaN and infinities are skipped.
  for (std::size_t at = index; at < block.record_values.size(); at += block.value_count) {
    const double value = block.record_values[at];
    if (std::isfinite(value) && (!largest || std::fabs(value) > std::fabs(*largest))) {
      largest = value;
    }
  }
  return largest;
}

bool exceedanceToday(const Block& block) {
  const auto* residuals = std::get_if<std::vector<StratifResidual>>(&block.result);
  if (residuals == nullptr) return false;
  for (const StratifResidual& residual : *residuals) {
    // Only a residual inside today's seconds and with a finite value counts as an exceedance of
    // today.
    if (residual.second >= 0 && residual.second < kSecondsOfDay && std::isfinite(residual.value1)) {
      return true;
    }
  }
  return false;
}

std::size_t pointCount(const Block& block) {
  const auto* points = std::get_if<std::vector<PulsePoint>>(&block.result);
  return points == nullptr ? 0 : points->size();
}

}  // namespace

ReportRows reportRows(std::string_view report) {
  ReportRows rows;
  while (!report.empty()) {
    const std::size_t end = report.find('\n');
    const std::string_view line = report.substr(0, end);
    report.remove_prefix(end == std::string_view::npos ? report.size() : end + 1);
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty()) continue;
    // A later line with the same tag overwrites the earlier one.
    if (const std::optional<ReportRow> row = rowOf(words)) rows[words[0]] = *row;
  }
  return rows;
}

TaskReview reviewTask(const Block& block, const ReportRows& rows) {
  TaskReview review;
  const std::optional<TaskFacts> facts = taskFacts(block.kind, block.number);
  if (facts) {
    const auto row = rows.find(facts->tag);
    if (row != rows.end()) review.row = row->second;
  }
  std::optional<double> whole;
  bool registered = false;
  if (block.kind == tolmo::kPulsationBlock) {
    // Without a report row, full cycles are half the day's points, rounded down by integer
    // division: 7 points give 3.
    review.used = review.row ? review.row->number : static_cast<double>(pointCount(block) / 2);
    if (facts && facts->permitted) whole = *facts->permitted;
  } else if (block.kind == tolmo::kStratificationBlock) {
    review.used = review.row ? std::optional<double>(review.row->number) : largestSample(block, 0);
    if (facts && facts->limit) whole = *facts->limit;
    registered = exceedanceToday(block);
  } else {
    return review;
  }
  const Standing standing = standingOf(review.used, whole, registered);
  review.percent = standing.percent;
  review.level = standing.level;
  return review;
}

Standing standingOf(const std::optional<double>& used, const std::optional<double>& whole,
                    bool registered) {
  Standing standing;
  if (used && whole && *whole != 0) {
    // Magnitudes remove the sign: used -150 against whole 200 gives 75 percent.
    standing.percent = std::fabs(*used) / std::fabs(*whole) * 100.0;
    standing.level = tolmo::severityOf(*used, *whole, registered);
  } else if (registered) {
    standing.level = tolmo::Severity::kAlarm;
  }
  return standing;
}

}  // namespace dayfile
