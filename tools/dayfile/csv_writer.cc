/*
 * Turns a decoded day file into CSV. The number of extra columns is fixed once, from the widest
 * unnamed block, so every row has the same cells. Each block's records then become rows carrying
 * the block's task fields, a point number, and the values placed in named or extra columns.
 */
#include "tools/dayfile/csv_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/daydata/day_file_format.h"
#include "tools/dayfile/point_numbers.h"
#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"
#include "tools/dayfile/timestamp.h"
#include "tools/dayfile/value_columns.h"

namespace dayfile {
namespace {

// The number of value1..valueM columns: the widest block without named values.
size_t extraColumns(const DayFile& file) {
  // Blocks with named columns add nothing; unnamed blocks of 3 and 5 values give value1 to value5.
  size_t extra = 0;
  for (const Block& block : file.blocks) {
    if (namedValueColumns(block.kind, block.value_count).empty()) {
      extra = std::max(extra, static_cast<size_t>(block.value_count));
    }
  }
  return extra;
}

void writeHeader(size_t extra_columns, std::ostream& out) {
  out << "timestamp,task,tag,kind,point";
  for (std::string_view name : kNamedValueColumns) out << ',' << name;
  for (size_t v = 0; v < extra_columns; ++v) out << ',' << extraValueColumn(v);
  out << '\n';
}

std::string kindField(int32_t kind) {
  // Only these two kinds are written as words; an MCP load or temperature block gets its number,
  // though kindName has words for those too.
  if (kind == tolmo::kPulsationBlock || kind == tolmo::kStratificationBlock) {
    return kindName(kind);
  }
  return std::to_string(kind);
}

// The fields between the timestamp and the point: ",5,<tag>,pulsation,".
std::string blockFields(const Block& block) {
  const std::optional<TaskFacts> facts = taskFacts(block.kind, block.number);
  return "," + std::to_string(block.number) + "," + csvField(facts ? facts->tag : "") + "," +
         kindField(block.kind) + ",";
}

void writeBlock(const DayFile& file, const Block& block, size_t extra_columns, PointNumbers& points,
                std::string_view utc_offset, std::ostream& out) {
  const std::string fields = blockFields(block);
  const std::vector<size_t> named = namedValueColumns(block.kind, block.value_count);
  TaskPoints& task_points = points.task(block.kind, block.number);
  const auto n = static_cast<size_t>(block.value_count);
  // One row's value cells: the named ones, then the extra ones.
  std::vector<std::string> cells(kNamedValueColumnCount + extra_columns);
  // cells is made once per block: each row fills the same columns and so overwrites the last row's
  // cells, while columns the block never fills stay empty.
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    const int32_t second = block.record_seconds[i];
    for (size_t v = 0; v < n; ++v) {
      // A block with named columns maps value v through named, where kNotExported drops it;
      // another block puts value v in extra column v after the named ones.
      const size_t column = named.empty() ? kNamedValueColumnCount + v : named[v];
      if (column != kNotExported) cells[column] = numberText(block.record_values[i * n + v]);
    }
    // With no date head the timestamp cell is empty and the row starts with the comma.
    if (file.date) out << timestampText(*file.date, second, utc_offset);
    out << fields << task_points.next(second);
    for (const std::string& cell : cells) out << ',' << cell;
    out << '\n';
  }
}

}  // namespace

void writeCsv(const DayFile& file, std::ostream& out, const std::optional<DayZone>& zone) {
  const std::string utc_offset = zone ? zone->utc_offset : std::string();
  const size_t extra_columns = extraColumns(file);
  // One PointNumbers serves every block of the file, asked per block by kind and task number.
  PointNumbers points;
  writeHeader(extra_columns, out);
  for (const Block& block : file.blocks) {
    writeBlock(file, block, extra_columns, points, utc_offset, out);
  }
}

}  // namespace dayfile
