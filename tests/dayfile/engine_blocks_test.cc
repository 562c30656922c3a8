// The reader against the engine's own writers: blocks of every kind written by the day data of
// the engine decode to the tasks, result sets and records that were put in. A change of the
// written layout that the reader does not follow fails here.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/daydata/NagrMCPResidual.h"
#include "engine/daydata/PulseCycle.h"
#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/TemperatureTaskResult.h"
#include "engine/daydata/TolmoTaskDayData.h"
#include "tools/dayfile/day_file.h"

namespace {

// A task of the kind with two samples (0 s and 3600 s) taken unthinned, as the modules take
// the samples that must always appear.
CTolmoTaskDayData task(TolmoTaskType kind, int number) {
  CTolmoTaskDayData day(kind);
  day.m_id = number;
  day.m_valueCount = 2;
  day.set_Ustav();
  day.add(0, {1.5, 0.0}, false);
  day.add(3600, {2.0, -1.0}, false);
  return day;
}

std::string engineDayFile() {
  tm moment{};
  moment.tm_mday = 15;
  CTolmoTaskDayData pulse = task(TaskTypePulse, 17);
  static_cast<CPulseTaskResult*>(pulse.get_Result())->add(Registered1, -30, moment, 12.5, 0.0);
  CTolmoTaskDayData strat = task(TaskTypeStratification, 7);
  static_cast<CStratifTaskResult*>(strat.get_Result())->add(5400, 45.5, 0.0, 45.5);
  CTolmoTaskDayData load = task(TaskTypeNagrMCP, 4);
  auto* pairs = static_cast<CNagrMCPTaskResult*>(load.get_Result());
  pairs->add(100, 0, 1.0);
  pairs->add(100, 1, 2.5);
  CTolmoTaskDayData temperature = task(TaskTypeTemperature, 9);
  static_cast<CTemperatureTaskResult*>(temperature.get_Result())->add(7, 36.6);
  std::ostringstream file;
  file << "15.03.2024";
  for (const CTolmoTaskDayData* day : {&pulse, &strat, &load, &temperature}) day->Write(&file);
  return file.str();
}

TEST(EngineBlocks, DecodeToWhatTheEngineWrote) {
  const dayfile::Decoded decoded = dayfile::decodeDayFile(engineDayFile());
  ASSERT_FALSE(decoded.error) << decoded.error->message();
  const std::vector<dayfile::Block>& blocks = decoded.file.blocks;
  ASSERT_EQ(blocks.size(), 4u);
  const int kinds[] = {1, 2, 3, 5};
  const int numbers[] = {17, 7, 4, 9};
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].kind, kinds[i]);
    EXPECT_EQ(blocks[i].number, numbers[i]);
    EXPECT_EQ(blocks[i].value_count, 2);
    EXPECT_EQ(blocks[i].record_seconds, (std::vector<int32_t>{0, 3600})) << i;
    EXPECT_EQ(blocks[i].record_values, (std::vector<double>{1.5, 0.0, 2.0, -1.0})) << i;
  }
  const auto& points = std::get<std::vector<dayfile::PulsePoint>>(blocks[0].result);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].kind, 1);
  EXPECT_EQ(points[0].second, -30);
  EXPECT_EQ(points[0].value1, 12.5);
  const auto& residuals = std::get<std::vector<dayfile::StratifResidual>>(blocks[1].result);
  ASSERT_EQ(residuals.size(), 1u);
  EXPECT_EQ(residuals[0].second, 5400);
  EXPECT_EQ(residuals[0].value3, 45.5);
  const auto& load = std::get<std::vector<dayfile::McpResidual>>(blocks[2].result);
  ASSERT_EQ(load.size(), 1u);
  ASSERT_EQ(load[0].pairs.size(), 2u);
  EXPECT_EQ(load[0].pairs[1].key, 1);
  EXPECT_EQ(load[0].pairs[1].value, 2.5);
  const auto& temperature = std::get<std::vector<dayfile::TemperatureResidual>>(blocks[3].result);
  ASSERT_EQ(temperature.size(), 1u);
  EXPECT_EQ(temperature[0].second, 7);
  EXPECT_EQ(temperature[0].value, 36.6);
}

}  // namespace
