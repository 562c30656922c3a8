#include "tools/dayfile/csv_writer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "tools/dayfile/task_facts.h"
#include "tools/dayfile/text_format.h"

namespace dayfile {
namespace {

int32_t widestBlock(const DayFile& file) {
  int32_t widest = 0;
  for (const Block& block : file.blocks) widest = std::max(widest, block.value_count);
  return widest;
}

void writeHeader(int32_t value_columns, std::ostream& out) {
  out << "date,kind,task,title,second,time";
  for (int32_t v = 1; v <= value_columns; ++v) out << ",value" << v;
  out << '\n';
}

// The fields every row of the block begins with: "15.03.2024,2,7,<title>,".
std::string blockPrefix(const DayFile& file, const Block& block) {
  const std::optional<TaskFacts> facts = taskFacts(block.kind, block.number);
  return file.date.value_or("") + "," + std::to_string(block.kind) + "," +
         std::to_string(block.number) + "," + csvField(facts ? facts->title : "") + ",";
}

void writeBlock(const DayFile& file, const Block& block, int32_t value_columns, std::ostream& out) {
  const std::string prefix = blockPrefix(file, block);
  const std::string padding(static_cast<size_t>(value_columns - block.value_count), ',');
  const auto n = static_cast<size_t>(block.value_count);
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    const int32_t second = block.record_seconds[i];
    out << prefix << second << ',' << timeText(second);
    for (size_t v = 0; v < n; ++v) out << ',' << numberText(block.record_values[i * n + v]);
    out << padding << '\n';
  }
}

}  // namespace

void writeCsv(const DayFile& file, std::ostream& out) {
  const int32_t value_columns = widestBlock(file);
  writeHeader(value_columns, out);
  for (const Block& block : file.blocks) writeBlock(file, block, value_columns, out);
}

}  // namespace dayfile
