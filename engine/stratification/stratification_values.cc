/*
 * Builds the fourteen stratification tasks from the task-facts table and, each cycle, loads their
 * sector temperatures from an input record. Every task is found by its layout and loop. The
 * constructor takes the task's texts, limit, integrators and sensor angles from its row, and
 * initTaskList later writes the row's title, number, value count and default setpoints into the
 * task's day data. fillStratificationValues clears all current values and then assigns them loop
 * by loop, with one scratch mean shared by the redundant pairs. The const traversals run through
 * the non-const ones.
 */
#include "engine/stratification/stratification_values.h"

#include <stdexcept>
#include <string>

#include "engine/daydata/mean_value.h"
#include "engine/runtime/channel_table.h"
#include "engine/stratification/stratification_task_facts.h"

namespace {

// A linear search over the fixed table. A layout and loop pair with no row throws
// std::out_of_range, so a missing row stops construction instead of yielding an empty task.
const tolmo::StratificationTaskFacts& factsOf(TypeStratificationTask layout, int loop) {
  for (const tolmo::StratificationTaskFacts& task : tolmo::stratificationTaskFacts()) {
    if (task.layout == layout && task.loop == loop) return task;
  }
  throw std::out_of_range("no stratification task of that layout and loop");
}

CStratificationInfo build(const tolmo::StratificationTaskFacts& facts, bool second_angle) {
  CStratificationInfo task(facts.value_tag, facts.value_text, facts.alarm_tag, facts.alarm_text,
                           facts.limit);
  task.InitDuhamel(facts.duhamel, facts.sectors);
  task.InitAngleOfSensors(facts.layout, second_angle);
  return task;
}

// m_valueCount must be set before set_Ustav, which gives one default setpoint per value. With the
// count still 0 the day data would get no setpoints and would refuse every sample.
void describe(CStratificationInfo& task, const tolmo::StratificationTaskFacts& facts) {
  CTolmoTaskDayData& day = task.m_dayData;
  day.m_name = facts.title;
  day.m_id = facts.number;
  day.m_valueCount = tolmo::kStratificationValueCount;
  day.set_Ustav();
}

// The mean of a pair of redundant channels: the one that is a number when the other is NaN.
// `mean` is scratch storage.
double pairMean(const CTolmoInput& input, int first, int second, CMeanValue& mean) {
  mean.clear();
  mean.add(input.values[first], input.values[second]);
  return mean.get_Value();
}

}  // namespace

// The loop pushes in loop order, so element n-1 of each vector is loop or steam generator n, which
// is what the later at(n - 1) calls rely on.
CStratificationValues::CStratificationValues(bool second_angle)
    : m_surgeLine(build(factsOf(StratTaskSurgeLine, 0), second_angle)),
      m_sprayNozzle(build(factsOf(StratTaskSprayNozzle, 0), second_angle)) {
  for (int n = 1; n <= tolmo::kLoops; ++n) {
    m_hotLegs.push_back(build(factsOf(StratTaskHotLeg, n), second_angle));
    m_coldLegs.push_back(build(factsOf(StratTaskColdLeg, n), second_angle));
    m_feedwater.push_back(build(factsOf(StratTaskFeedwater, n), second_angle));
  }
}

// The order of these calls does not matter, since each row is found by layout and loop rather than
// by position.
void CStratificationValues::initTaskList() {
  describe(m_surgeLine, factsOf(StratTaskSurgeLine, 0));
  describe(m_sprayNozzle, factsOf(StratTaskSprayNozzle, 0));
  for (int n = 1; n <= tolmo::kLoops; ++n) {
    describe(m_feedwater.at(n - 1), factsOf(StratTaskFeedwater, n));
    describe(m_hotLegs.at(n - 1), factsOf(StratTaskHotLeg, n));
    describe(m_coldLegs.at(n - 1), factsOf(StratTaskColdLeg, n));
  }
}

void CStratificationValues::set_Verification(const CTimeIntervalArray* profile) {
  forEachInListOrder(
      [profile](CStratificationInfo& task) { task.m_dayData.set_Verification(profile); });
}

// Sectors count upwards from -90°: the bottom of the section comes first. The legs pair their
// redundant thermocouples; hot and cold legs differ in which pair stands in sectors 2 and 3.
// The spray nozzle takes "10JEF10CT015" first, the channel its pulsation task calls the top
// point.
void CStratificationValues::fillStratificationValues(CTolmoInput const& input, int /*second*/) {
  using tolmo::coldLegChannel;
  using tolmo::hotLegChannel;
  clearCurrentValues();
  // Every call goes through the same m_pairMean. The braced lists below evaluate their elements
  // left to right, and pairMean clears the scratch before each use, so one pair never leaks into
  // the next.
  const auto pair = [&input, this](int first, int second) {
    return pairMean(input, first, second, m_pairMean);
  };
  for (int n = 1; n <= tolmo::kLoops; ++n) {
    // Three sectors per leg, bottom first; the pair of channels 2 and 5 fills sector 1 in both
    // kinds of leg.
    m_hotLegs.at(n - 1).m_values = {pair(hotLegChannel(n, 2), hotLegChannel(n, 5)),
                                    pair(hotLegChannel(n, 1), hotLegChannel(n, 3)),
                                    pair(hotLegChannel(n, 0), hotLegChannel(n, 4))};
    // Compared with the hot leg, sectors 2 and 3 swap: channels 0 and 4 come before channels 1 and
    // 3.
    m_coldLegs.at(n - 1).m_values = {pair(coldLegChannel(n, 2), coldLegChannel(n, 5)),
                                     pair(coldLegChannel(n, 0), coldLegChannel(n, 4)),
                                     pair(coldLegChannel(n, 1), coldLegChannel(n, 3))};
    // Feedwater lines and the surge line have no redundant pairs: one channel per sector, bottom
    // then top.
    m_feedwater.at(n - 1).m_values = {input.values[tolmo::feedwaterBottomChannel(n)],
                                      input.values[tolmo::feedwaterTopChannel(n)]};
  }
  m_surgeLine.m_values = {input.values[tolmo::kSurgeLineBottomChannel],
                          input.values[tolmo::kSurgeLineTopChannel]};
  m_sprayNozzle.m_values = {input.values[tolmo::kSprayTopChannel],
                            input.values[tolmo::kSprayBottomChannel]};
}

void CStratificationValues::clearCurrentValues() {
  forEachInListOrder([](CStratificationInfo& task) { task.m_values.clear(); });
}

void CStratificationValues::clear_values() {
  forEachInListOrder([](CStratificationInfo& task) { task.clear(); });
}

void CStratificationValues::forEachInCycleOrder(
    const std::function<void(CStratificationInfo&)>& action) {
  for (int i = 0; i < tolmo::kLoops; ++i) {
    action(m_hotLegs.at(i));
    action(m_coldLegs.at(i));
    action(m_feedwater.at(i));
  }
  action(m_surgeLine);
  action(m_sprayNozzle);
}

void CStratificationValues::forEachInListOrder(
    const std::function<void(CStratificationInfo&)>& action) {
  for (auto* list : {&m_hotLegs, &m_coldLegs, &m_feedwater}) {
    for (CStratificationInfo& task : *list) action(task);
  }
  action(m_surgeLine);
  action(m_sprayNozzle);
}

void CStratificationValues::forEachInCycleOrder(
    const std::function<void(const CStratificationInfo&)>& action) const {
  // The const_cast only lets the const form reuse the traversal; the wrapped action still receives
  // each task as a const reference.
  const_cast<CStratificationValues*>(this)->forEachInCycleOrder(
      [&action](CStratificationInfo& task) { action(task); });
}

void CStratificationValues::forEachInListOrder(
    const std::function<void(const CStratificationInfo&)>& action) const {
  const_cast<CStratificationValues*>(this)->forEachInListOrder(
      [&action](CStratificationInfo& task) { action(task); });
}
