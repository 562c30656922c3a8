// Choosing blocks by kind and task number: the option values accepted and refused, and which
// blocks of a day stay, in their order.
#include "tools/dayfile/block_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/dayfile/sample_files.h"
#include "tools/dayfile/day_file.h"

namespace {

using dayfile::BlockFilter;

TEST(BlockFilter, KindAndTaskValues) {
  const struct {
    const char* text;
    std::optional<int32_t> kind;
    std::optional<int32_t> task;
  } cases[] = {
      {"pulsation", 1, std::nullopt},
      {"1", 1, 1},
      {"stratification", 2, std::nullopt},
      {"2", 2, 2},
      {"3", std::nullopt, 3},  // MCP load has no filter name; 3 is only a task number
      {"Pulsation", std::nullopt, std::nullopt},
      {"pulse", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"0", std::nullopt, 0},
      {"017", std::nullopt, 17},
      {"2147483647", std::nullopt, 2147483647},
      {"2147483648", std::nullopt, std::nullopt},
      {"-5", std::nullopt, std::nullopt},
      {"+5", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"5x", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dayfile::parseKind(c.text), c.kind) << "kind \"" << c.text << "\"";
    EXPECT_EQ(dayfile::parseTask(c.text), c.task) << "task \"" << c.text << "\"";
  }
}

// fullDay() holds pulsation tasks 1 and 17, then stratification tasks 7 and 2; the number 2 is
// a stratification task only, 1 a pulsation task only.
TEST(BlockFilter, KeepsTheMatchingBlocksInTheirOrder) {
  const struct {
    const char* name;
    BlockFilter filter;
    std::vector<int32_t> tasks;
  } cases[] = {
      {"no filter", {}, {1, 17, 7, 2}},
      {"pulsation", {1, std::nullopt}, {1, 17}},
      {"stratification", {2, std::nullopt}, {7, 2}},
      {"task 2", {std::nullopt, 2}, {2}},
      {"task 17 of its kind", {1, 17}, {17}},
      {"task 17 of the other kind", {2, 17}, {}},
      {"a task the day does not have", {std::nullopt, 5}, {}},
  };
  for (const auto& c : cases) {
    dayfile::Decoded decoded = dayfile::decodeDayFile(dayfile_test::fullDay());
    dayfile::keepMatching(c.filter, decoded.file);
    std::vector<int32_t> tasks;
    for (const dayfile::Block& block : decoded.file.blocks) tasks.push_back(block.number);
    EXPECT_EQ(tasks, c.tasks) << c.name;
  }
}

// The line for a selection that kept nothing names what was asked for, in the order "kind, task".
TEST(BlockFilter, SaysWhatItFoundNoBlockOf) {
  const struct {
    BlockFilter filter;
    const char* text;
  } cases[] = {
      {{1, std::nullopt}, "no pulsation block"},   {{2, std::nullopt}, "no stratification block"},
      {{std::nullopt, 99}, "no block of task 99"}, {{2, 99}, "no block of stratification task 99"},
      {{1, 0}, "no block of pulsation task 0"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(c.filter.selects()) << c.text;
    EXPECT_EQ(c.filter.noMatchText(), c.text);
  }
  EXPECT_FALSE(BlockFilter{}.selects());
}

}  // namespace
