/*
 * Renders a decoded DayFile as one indented JSON document, written piece by piece to the stream:
 * the header members (date, point kinds, zone, file place, report rows, warning percent), then one
 * object per block, then the error. For each block the engine's task facts are looked up by kind
 * and number, the result set is taken out of the variant, the records are written in full or as a
 * summary, and the task is reviewed against the day report's rows. The entry builders return
 * strings, which the list writers join with ",\n" at fixed indents, so the nesting depends on
 * these literal space counts. Numbers go through jsonNumber and texts through jsonString.
 */
#include "tools/dayfile/json_writer.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/dayfile/point_kinds.h"
#include "tools/dayfile/swing_ranges.h"
#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"
#include "tools/dayfile/value_columns.h"
#include "tools/dayfile/value_extremes.h"

namespace dayfile {
namespace {

// "second": 3600, "time": "01:00:00" — the two members every entry of a day opens with.
std::string secondMembers(int32_t second) {
  return "\"second\": " + std::to_string(second) + ", \"time\": \"" + timeText(second) + "\"";
}

// swing_range is null when the point has no range to a next registered point.
std::string entry(const PulsePoint& p, const std::optional<double>& swing_range) {
  return "{\"kind\": " + std::to_string(p.kind) + ", " + secondMembers(p.second) +
         ", \"value1\": " + jsonNumber(p.value1) + ", \"value2\": " + jsonNumber(p.value2) +
         ", \"swing_range\": " + (swing_range ? jsonNumber(*swing_range) : "null") + "}";
}

std::string entry(const StratifResidual& r) {
  return "{" + secondMembers(r.second) + ", \"value1\": " + jsonNumber(r.value1) +
         ", \"value2\": " + jsonNumber(r.value2) + ", \"value3\": " + jsonNumber(r.value3) + "}";
}

std::string entry(const McpResidual& r) {
  // Pairs are joined with ", ", so a residual without pairs gives "pairs": [].
  std::string pairs;
  for (const McpPair& pair : r.pairs) {
    if (!pairs.empty()) pairs += ", ";
    pairs +=
        "{\"key\": " + std::to_string(pair.key) + ", \"value\": " + jsonNumber(pair.value) + "}";
  }
  return "{" + secondMembers(r.second) + ", \"pairs\": [" + pairs + "]}";
}

std::string entry(const TemperatureResidual& r) {
  return "{" + secondMembers(r.second) + ", \"value\": " + jsonNumber(r.value) + "}";
}

const char* resultName(const ResultSet& result) {
  static const char* const kNames[] = {"points", "residuals", "mcp_residuals",
                                       "temperature_residuals"};
  // index() follows the order of ResultSet's alternatives: 0 is points and 3 is temperature
  // residuals. If the variant's alternatives are reordered or extended, this table must change
  // with them.
  return kNames[result.index()];
}

// The entries of a result set as JSON objects.
template <typename Entry>
std::vector<std::string> entryTexts(const std::vector<Entry>& entries) {
  std::vector<std::string> texts;
  for (const Entry& e : entries) texts.push_back(entry(e));
  return texts;
}

// A pulsation point carries the swing range to the next registered point.
std::vector<std::string> entryTexts(const std::vector<PulsePoint>& points) {
  const std::vector<std::optional<double>> ranges = swingRanges(points);
  std::vector<std::string> texts;
  // ranges is indexed alongside points, one optional per point.
  for (size_t i = 0; i < points.size(); ++i) texts.push_back(entry(points[i], ranges[i]));
  return texts;
}

// `"name": [` then one entry per line, or `"name": []`, at the indent of a block member.
void writeList(const char* name, const std::vector<std::string>& entries, std::ostream& out) {
  // Six spaces put the member at block level and eight put each entry inside it.
  out << "      \"" << name << "\": [";
  const char* separator = "\n";
  for (const std::string& e : entries) {
    out << separator << "        " << e;
    separator = ",\n";
  }
  // An empty list closes on its own line, "\"points\": []"; otherwise the bracket goes on a line
  // of its own at the member's indent.
  out << (entries.empty() ? "]" : "\n      ]");
}

std::string recordEntry(const Block& block, size_t index) {
  // record_values is flat, value_count values per record, so record i's values are at [i*n,
  // i*n+n). E.g. with n = 2, record 3 reads indices 6 and 7.
  const auto n = static_cast<size_t>(block.value_count);
  std::string values;
  for (size_t v = 0; v < n; ++v) {
    if (v > 0) values += ", ";
    values += jsonNumber(block.record_values[index * n + v]);
  }
  return "{" + secondMembers(block.record_seconds[index]) + ", \"values\": [" + values + "]}";
}

void writeRecords(const Block& block, std::ostream& out) {
  out << "      \"records\": [";
  // The record count is taken from record_seconds; record_values is read only through recordEntry.
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "        " << recordEntry(block, i);
  }
  out << (block.record_seconds.empty() ? "]" : "\n      ]");
}

// {"min": -3.5, "min_second": 60, "max": 12, "max_second": 0}, or null for a value without a
// non-NaN sample.
std::string extremesEntry(const std::optional<ValueExtremes>& e) {
  // A value with no non-NaN sample has no extremes and is written as null.
  if (!e) return "null";
  return "{\"min\": " + jsonNumber(e->min) + ", \"min_second\": " + std::to_string(e->min_second) +
         ", \"max\": " + jsonNumber(e->max) + ", \"max_second\": " + std::to_string(e->max_second) +
         "}";
}

// {"first_second": 0, "last_second": 86399, "gap_seconds": 1200, "gap_share": 0.0139, "gaps":
// [{"from": 36000, "to": 37200}], "complete": false}, or null without records.
std::string coverageValue(const std::optional<Coverage>& coverage) {
  if (!coverage) return "null";
  std::string gaps;
  for (const auto& gap : coverage->listed) {
    // Each gap is written as its first and second bound, in the order coverage->listed holds them.
    gaps += (gaps.empty() ? "" : ", ") + std::string("{\"from\": ") + std::to_string(gap.first) +
            ", \"to\": " + std::to_string(gap.second) + "}";
  }
  // gapShare may give nothing, and is then written as null rather than as a number.
  const std::optional<double> share = coverage->gapShare();
  return "{\"first_second\": " + std::to_string(coverage->first_second) +
         ", \"last_second\": " + std::to_string(coverage->last_second) +
         ", \"gap_seconds\": " + std::to_string(coverage->gap_seconds) +
         ", \"gap_share\": " + (share ? jsonNumber(*share) : "null") + ", \"gaps\": [" + gaps +
         "], \"complete\": " + (coverage->complete() ? "true" : "false") + "}";
}

// The summary's stand-in for the records: their count and the extremes of each value.
void writeRecordSummary(const Block& block, std::ostream& out) {
  // Prefer the summary kept at decoding time; otherwise compute it from the full records. Both
  // paths give the same members, so the output does not show which one was taken.
  const RecordSummary summary =
      block.record_summary
          ? *block.record_summary
          : summarizeRecords(block.value_count, block.record_seconds, block.record_values);
  const std::vector<std::optional<ValueExtremes>>& extremes = summary.extremes;
  out << "      \"record_count\": " << summary.record_count << ",\n"
      << "      \"extremes\": [";
  for (size_t v = 0; v < extremes.size(); ++v) {
    out << (v == 0 ? "\n" : ",\n") << "        " << extremesEntry(extremes[v]);
  }
  out << (extremes.empty() ? "]" : "\n      ]");
  // coverageValue writes null when the summary has no coverage.
  out << ",\n      \"coverage\": " << coverageValue(summary.coverage);
}

// The task's row of the day report, what it used of its limit and its level (task_review.h).
// {"time": "2012.03.07_23:39:06" or null, "timestamp": "2012-03-07T23:39:06" or null,
//  "number": 15}
std::string reportRowValue(const ReportRow& row) {
  // An absent time or timestamp becomes null rather than an empty string.
  const auto text = [](const std::optional<std::string>& value) {
    return value ? jsonString(*value) : std::string("null");
  };
  return "{\"time\": " + text(row.time) + ", \"timestamp\": " + text(row.timestamp) +
         ", \"number\": " + jsonNumber(row.number) + "}";
}

void writeReview(const TaskReview& review, std::ostream& out) {
  const auto number = [](const std::optional<double>& value) {
    return value ? jsonNumber(*value) : std::string("null");
  };
  // The leading ",\n" follows the records or summary member, and the closing "\n" comes before the
  // block's brace.
  out << ",\n      \"report\": " << (review.row ? reportRowValue(*review.row) : "null")
      << ",\n      \"used\": " << number(review.used)
      << ",\n      \"percent\": " << number(review.percent) << ",\n      \"level\": "
      << (review.level ? "\"" + std::string(tolmo::severityName(*review.level)) + "\"" : "null")
      << "\n";
}

// A text member of the task's facts as a JSON string, or null for an unknown task.
std::string textOrNull(const std::optional<TaskFacts>& facts, std::string_view TaskFacts::*text) {
  // The member pointer picks which text is written, e.g. &TaskFacts::title for "title".
  return facts ? jsonString((*facts).*text) : "null";
}

// ["°C", "K"]: one unit per value, or null when the task is unknown or the block's values are
// not the task's.
std::string unitsValue(const std::optional<TaskFacts>& facts, int32_t value_count) {
  // A unit list whose length differs from the block's value count is not the task's, so it is
  // withheld. E.g. a pulsation block with 3 values gets null instead of two units.
  if (!facts || facts->units.size() != static_cast<size_t>(value_count)) return "null";
  std::string list;
  for (std::string_view unit : facts->units) list += (list.empty() ? "" : ", ") + jsonString(unit);
  return "[" + list + "]";
}

// ["nozzle_temperature_C", "stress_equivalent_K"]: the CSV column of each value, null for a value
// the CSV leaves out, "value1".. for a block without named values.
std::string valueNamesValue(const Block& block) {
  // An empty result means the block has no named values, and every value then gets its generic
  // column name.
  const std::vector<size_t> named = namedValueColumns(block.kind, block.value_count);
  std::string list;
  for (size_t v = 0; v < static_cast<size_t>(block.value_count); ++v) {
    if (v > 0) list += ", ";
    if (named.empty()) {
      list += jsonString(extraValueColumn(v));
    } else {
      // kNotExported marks a value the CSV leaves out, written as null.
      list += named[v] == kNotExported ? "null" : jsonString(kNamedValueColumns[named[v]]);
    }
  }
  return "[" + list + "]";
}

void writePointKinds(std::ostream& out) {
  out << "  \"point_kinds\": {";
  const char* separator = "\n";
  for (const PointKindText& kind : pointKindTexts()) {
    out << separator << "    \"" << kind.kind << "\": " << jsonString(kind.text);
    separator = ",\n";
  }
  out << "\n  },\n";
}

void writeBlock(const Block& block, JsonForm form, const ReportRows& rows, std::ostream& out) {
  // facts is empty for a kind or number the engine has no task of, so each has_* flag guards its
  // dereference below.
  const std::optional<TaskFacts> facts = taskFacts(block.kind, block.number);
  const bool has_limit = facts && facts->limit;
  const bool has_permitted = facts && facts->permitted;
  const bool has_threshold = facts && facts->swing_threshold;
  out << "    {\n"
      << "      \"offset\": " << block.offset << ",\n"
      << "      \"kind\": " << block.kind << ",\n"
      << "      \"task\": " << block.number << ",\n"
      << "      \"title\": " << textOrNull(facts, &TaskFacts::title) << ",\n"
      << "      \"tag\": " << textOrNull(facts, &TaskFacts::tag) << ",\n"
      << "      \"alarm_tag\": " << textOrNull(facts, &TaskFacts::alarm_tag) << ",\n"
      << "      \"limit\": " << (has_limit ? jsonNumber(*facts->limit) : "null") << ",\n"
      << "      \"permitted\": " << (has_permitted ? std::to_string(*facts->permitted) : "null")
      << ",\n"
      << "      \"swing_threshold\": "
      << (has_threshold ? jsonNumber(*facts->swing_threshold) : "null") << ",\n"
      << "      \"units\": " << unitsValue(facts, block.value_count) << ",\n"
      << "      \"value_names\": " << valueNamesValue(block) << ",\n"
      << "      \"value_count\": " << block.value_count << ",\n";
  // The generic lambda is instantiated for each alternative, and the call writes whichever one the
  // block holds under that alternative's name.
  std::visit(
      [&](const auto& entries) { writeList(resultName(block.result), entryTexts(entries), out); },
      block.result);
  // The comma goes after the result list because the records or the summary always follow it.
  out << ",\n";
  if (form == JsonForm::kSummary) {
    writeRecordSummary(block, out);
  } else {
    writeRecords(block, out);
  }
  // The review runs for every block, with an empty row set when no report was read.
  writeReview(reviewTask(block, rows), out);
  out << "    }";
}

std::string errorValue(const std::optional<DecodeError>& error) {
  // The error is written as null when decoding finished without a fault.
  if (!error) return "null";
  return "{\"offset\": " + std::to_string(error->offset) +
         ", \"expected\": " + jsonString(error->expected) +
         ", \"found\": " + jsonString(error->found) + "}";
}

std::string placeValue(const std::optional<DayFilePlace>& place) {
  if (!place) return "null";
  // "report" is null when no day report was found beside the file.
  return std::string("{\"running\": ") + (place->running ? "true" : "false") +
         ", \"report\": " + (place->report ? jsonString(*place->report) : "null") +
         ", \"page\": " + jsonString(place->page_folder) + "}";
}

}  // namespace

void writeReportRows(const ReportRows& rows, std::ostream& out) {
  // Rows are indented four spaces and the closing brace two, because this object sits as a member
  // of the top-level document; with no rows it gives "{}".
  out << "{";
  const char* separator = "\n";
  for (const auto& [tag, row] : rows) {
    out << separator << "    " << jsonString(tag) << ": " << reportRowValue(row);
    separator = ",\n";
  }
  out << (rows.empty() ? "}" : "\n  }");
}

void writeJson(const DayFile& file, const std::optional<DecodeError>& error, std::ostream& out,
               JsonForm form, const DayContext& context) {
  // The date is null when decoding stopped before it was read.
  out << "{\n  \"date\": " << (file.date ? jsonString(*file.date) : "null") << ",\n";
  writePointKinds(out);
  out << "  \"zone\": ";
  if (context.zone) {
    out << "{\"name\": " << jsonString(context.zone->name)
        << ", \"utc_offset\": " << jsonString(context.zone->utc_offset) << "}";
  } else {
    out << "null";
  }
  out << ",\n  \"files\": " << placeValue(context.place) << ",\n  \"report_rows\": ";
  if (context.report_rows) {
    writeReportRows(*context.report_rows, out);
  } else {
    out << "null";
  }
  out << ",\n  \"warning_percent\": " << tolmo::kWarningPercent << ",\n";
  const ReportRows no_rows;
  // Without a report an empty row set is used, so the review still runs and finds no row.
  const ReportRows& rows = context.report_rows ? *context.report_rows : no_rows;
  out << "  \"blocks\": [";
  for (size_t i = 0; i < file.blocks.size(); ++i) {
    // Blocks decoded before a fault are still written, and the error member below records the
    // fault.
    out << (i == 0 ? "\n" : ",\n");
    writeBlock(file.blocks[i], form, rows, out);
  }
  // An empty block list gives "\"blocks\": []," on one line.
  out << (file.blocks.empty() ? "],\n" : "\n  ],\n");
  out << "  \"error\": " << errorValue(error) << "\n}\n";
}

}  // namespace dayfile
