// Which blocks of a day file an export keeps: those of one kind, of one task number, or both.
// The option values are parsed here; a value that names no kind or no number is refused, so the
// program can say which one. A filter that keeps no block is no fault: it can say what it missed.
#ifndef TOLMO_TOOLS_DAYFILE_BLOCK_FILTER_H_
#define TOLMO_TOOLS_DAYFILE_BLOCK_FILTER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/dayfile/day_file.h"

namespace dayfile {

struct BlockFilter {
  std::optional<int32_t> kind;  // every kind when empty
  std::optional<int32_t> task;  // every task number when empty

  bool matches(const Block& block) const { return matches(block.kind, block.number); }
  bool matches(int32_t block_kind, int32_t task_number) const;
  bool selects() const { return kind || task; }  // false when it keeps every block

  // Says that a file held no block the filter selects: "no pulsation block", "no block of task
  // 99", "no block of stratification task 99". Only for a filter that selects().
  std::string noMatchText() const;
};

// "pulsation" or "1", "stratification" or "2": the block kind; anything else nothing.
std::optional<int32_t> parseKind(std::string_view text);

// A task number in decimal digits, at most 2147483647; anything else nothing.
std::optional<int32_t> parseTask(std::string_view text);

// Drops the blocks the filter does not match, keeping the others in their order.
void keepMatching(const BlockFilter& filter, DayFile& file);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_BLOCK_FILTER_H_
