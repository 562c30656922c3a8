// Where the readers of the output record find a section's day maximum and last value: the same
// fields the module fills for that section.
#include "engine/stratification/stratification_output.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/runtime/Settings.h"
#include "engine/runtime/report_manager.h"
#include "engine/runtime/time_zone.h"
#include "engine/stratification/stratification_module.h"

namespace tolmo {
namespace {

// Each section gets a maximum and a last value of its own; the fields found for its facts hold
// them. The feedwater lines and the spray nozzle have no last value in the record.
TEST(StratificationOutput, FieldsAreThoseTheModuleFillsForEachSection) {
  CReportManager clock(utcTimeZone());
  CStratificationModule module(&clock, CSettings(), nullptr);
  std::map<std::string, double> mark;  // by the section's value tag
  module.get_Values().forEachInListOrder([&mark](CStratificationInfo& task) {
    const double k = static_cast<double>(mark.size() + 1);
    mark[task.m_valueTag] = k;
    task.m_maxValue = 100 + k;
    task.m_lastValue = -100 - k;
  });
  CTolmoOutput output{};
  module.fillOutputData(&output);
  ASSERT_EQ(14u, mark.size());
  for (const StratificationTaskFacts& task : stratificationTaskFacts()) {
    SCOPED_TRACE(task.value_tag);
    ASSERT_EQ(1u, mark.count(task.value_tag));
    const double k = mark[task.value_tag];
    const double* max = stratificationMaxField(output, task);
    ASSERT_NE(nullptr, max);
    EXPECT_EQ(100 + k, *max);
    const double* value = stratificationValueField(output, task);
    if (task.layout == StratTaskFeedwater || task.layout == StratTaskSprayNozzle) {
      EXPECT_EQ(nullptr, value);
    } else {
      ASSERT_NE(nullptr, value);
      EXPECT_EQ(-100 - k, *value);
    }
  }
}

// A few sections against the record's layout: element n - 1 of a group belongs to loop n.
TEST(StratificationOutput, FieldsFollowTheRecordsLayout) {
  const CTolmoOutput output{};
  const auto* base = reinterpret_cast<const char*>(&output);
  const struct {
    int number;
    long max_offset;
    long value_offset;  // -1: none
  } cases[] = {
      {9, 144, 208},   // hot leg 2
      {14, 192, 256},  // cold leg 4
      {5, 104, -1},    // feedwater line 3
      {2, 128, 264},   // surge line
      {1, 120, -1},    // spray nozzle
  };
  for (const auto& c : cases) {
    const StratificationTaskFacts* task = findStratificationTask(c.number);
    ASSERT_NE(nullptr, task) << c.number;
    EXPECT_EQ(c.max_offset,
              reinterpret_cast<const char*>(stratificationMaxField(output, *task)) - base)
        << c.number;
    const double* value = stratificationValueField(output, *task);
    EXPECT_EQ(c.value_offset, value ? reinterpret_cast<const char*>(value) - base : -1) << c.number;
  }
}

}  // namespace
}  // namespace tolmo
