/*
 * Parses the kind and task options into a BlockFilter, matches blocks against its two optional
 * fields, removes unmatched blocks from a decoded file, and words the filter for a message when
 * nothing matched.
 */
#include "tools/dayfile/block_filter.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/daydata/day_file_format.h"

namespace dayfile {

bool BlockFilter::matches(int32_t block_kind, int32_t task_number) const {
  // An empty field accepts every value, so a filter with neither set matches every block.
  return (!kind || block_kind == *kind) && (!task || task_number == *task);
}

namespace {

// "pulsation", or "kind 4" for a kind without a name.
std::string kindWords(int32_t kind) {
  const char* name = kindName(kind);
  return name != nullptr ? name : "kind " + std::to_string(kind);
}

}  // namespace

std::string BlockFilter::noMatchText() const {
  // Without a task, a filter that selects() must have a kind, so *kind is read unchecked.
  if (!task) return "no " + kindWords(*kind) + " block";
  return "no block of " + (kind ? kindWords(*kind) + " " : "") + "task " + std::to_string(*task);
}

std::optional<int32_t> parseKind(std::string_view text) {
  if (text == "pulsation" || text == "1") return tolmo::kPulsationBlock;
  if (text == "stratification" || text == "2") return tolmo::kStratificationBlock;
  return std::nullopt;
}

std::optional<int32_t> parseTask(std::string_view text) {
  // The digit check turns away "-5", which from_chars would parse, and the empty text; from_chars
  // then refuses "2147483648" as out of range.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

void keepMatching(const BlockFilter& filter, DayFile& file) {
  std::vector<Block>& blocks = file.blocks;
  blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                              [&](const Block& block) { return !filter.matches(block); }),
               blocks.end());
}

}  // namespace dayfile
