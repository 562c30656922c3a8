#include "engine/stratification/stratification_values.h"

#include <string>

#include "engine/daydata/mean_value.h"

namespace {

constexpr int kLoops = 4;
constexpr double kLegLimit = 40.0;
constexpr double kSurgeLineLimit = 60.0;

// Three titles mix Latin letters into Cyrillic words and keep them: the K of "KД" in the
// surge-line title, and the first C and the final T of "ГЦT" in the leg titles.
const char kSurgeLineTitle[] = "Соединительный трубопровод на горизонтальном участке у KД";
const char kSprayNozzleTitle[] = "Патрубок впрыска в КД";
const char kFeedwaterTitle[] = "Трубопровод питательной воды перед ПГ-";
const char kHotLegTitle[] = "Cтратификация горячей нитки ГЦT петли № ";
const char kColdLegTitle[] = "Cтратификация холодной нитки ГЦT петли № ";

// A leg of loop n: `side` is "горячей" (hot, tags "10JEC" n "1...") or "холодной" (cold,
// tags "10JEC" n "3...").
CStratificationInfo leg(const std::string& n, const char* tag_digit, const std::string& side) {
  const std::string tag = "10JEC" + n + tag_digit;
  return CStratificationInfo(
      tag + "FM902_XQ01",
      "Максимальное значение стратификации для " + side + " нитки петли #" + n + " ГЦТ, °C",
      tag + "EK902_XQ01",
      "Сигнализация превышения максимального значения стратификации для " + side +
          " нитки петли #" + n + " ГЦТ",
      kLegLimit);
}

CStratificationInfo feedwater(const std::string& n) {
  return CStratificationInfo(
      "10LAB" + n + "0FM902_XQ01",
      "Максимальное значение стратификации патрубка питательной воды ПГ " + n + ", °C",
      "10LAB" + n + "0EK902_XQ01",
      "Сигнализация превышения максимального значения стратификации патрубка питательной воды "
      "ПГ " +
          n,
      kLegLimit);
}

void describe(CStratificationInfo& task, const std::string& title, int number) {
  CTolmoTaskDayData& day = task.m_dayData;
  day.m_name = title;
  day.m_id = number;
  day.m_valueCount = 2;  // the stratification value and 0.0
  day.set_Ustav();
}

// The mean of a pair of redundant channels: the one that is a number when the other is NaN.
double pairMean(const CTolmoInput& input, int first, int second) {
  CMeanValue mean;
  mean.add(input.values[first], input.values[second]);
  return mean.get_Value();
}

}  // namespace

CStratificationValues::CStratificationValues()
    : m_surgeLine(
          "10JEF10FM904_XQ01",
          "Максимальное значение стратификации соединительного трубопровода на горизонтальном "
          "участке, °C",
          "10JEF10EK904_XQ01",
          "Сигнализация превышения максимального значения стратификации соединительного "
          "трубопровода на горизонтальном участке",
          kSurgeLineLimit),
      m_sprayNozzle("10JEF10FM903_XQ01",
                    "Максимальное значение стратификации патрубка впрыска в КД, °C",
                    "10JEF10EK903_XQ01",
                    "Сигнализация превышения максимального значения стратификации патрубка "
                    "впрыска в КД",
                    kLegLimit) {
  m_sprayNozzle.InitDuhamel(static_cast<TypeDuhamelIntegral>(5), 2);
  m_sprayNozzle.InitAngleOfSensors(StratTaskSprayNozzle);
  m_surgeLine.InitDuhamel(static_cast<TypeDuhamelIntegral>(4), 2);
  m_surgeLine.InitAngleOfSensors(StratTaskSurgeLine);
  for (int loop = 1; loop <= kLoops; ++loop) {
    const std::string n = std::to_string(loop);
    m_hotLegs.push_back(leg(n, "1", "горячей"));
    m_hotLegs.back().InitDuhamel(static_cast<TypeDuhamelIntegral>(2), 3);
    m_hotLegs.back().InitAngleOfSensors(StratTaskHotLeg);
    m_coldLegs.push_back(leg(n, "3", "холодной"));
    m_coldLegs.back().InitDuhamel(static_cast<TypeDuhamelIntegral>(2), 3);
    m_coldLegs.back().InitAngleOfSensors(StratTaskColdLeg);
    m_feedwater.push_back(feedwater(n));
    m_feedwater.back().InitDuhamel(static_cast<TypeDuhamelIntegral>(3), 2);
    m_feedwater.back().InitAngleOfSensors(StratTaskFeedwater);
  }
}

// Task numbers: 1 spray nozzle, 2 surge line, 3-6 feedwater lines, 7, 9, 11, 13 hot legs and
// 8, 10, 12, 14 cold legs.
void CStratificationValues::initTaskList() {
  describe(m_surgeLine, kSurgeLineTitle, 2);
  describe(m_sprayNozzle, kSprayNozzleTitle, 1);
  for (int n = 1; n <= kLoops; ++n) {
    describe(m_feedwater.at(n - 1), kFeedwaterTitle + std::to_string(n), n + 2);
  }
  for (int n = 1; n <= kLoops; ++n) {
    describe(m_hotLegs.at(n - 1), kHotLegTitle + std::to_string(n), 2 * n + 5);
  }
  for (int n = 1; n <= kLoops; ++n) {
    describe(m_coldLegs.at(n - 1), kColdLegTitle + std::to_string(n), 2 * n + 6);
  }
}

// Sectors count upwards from -90°. The legs pair their redundant thermocouples; hot and cold
// legs differ in which pair stands in sectors 2 and 3.
void CStratificationValues::fillStratificationValues(CTolmoInput const& input, int /*second*/) {
  clearCurrentValues();
  for (int n = 1; n <= kLoops; ++n) {
    const int k = 6 * (n - 1);
    m_hotLegs.at(n - 1).m_values = {pairMean(input, k + 2, k + 5), pairMean(input, k + 1, k + 3),
                                    pairMean(input, k, k + 4)};
    m_coldLegs.at(n - 1).m_values = {pairMean(input, 24 + k + 2, 24 + k + 5),
                                     pairMean(input, 24 + k, 24 + k + 4),
                                     pairMean(input, 24 + k + 1, 24 + k + 3)};
    m_feedwater.at(n - 1).m_values = {input.values[55 + n], input.values[51 + n]};
  }
  m_surgeLine.m_values = {input.values[68], input.values[69]};
  m_sprayNozzle.m_values = {input.values[62], input.values[63]};
}

void CStratificationValues::clearCurrentValues() {
  forEachInListOrder([](CStratificationInfo& task) { task.m_values.clear(); });
}

void CStratificationValues::clear_values() {
  forEachInListOrder([](CStratificationInfo& task) { task.clear(); });
}

void CStratificationValues::forEachInCycleOrder(
    const std::function<void(CStratificationInfo&)>& action) {
  for (int i = 0; i < kLoops; ++i) {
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
  const_cast<CStratificationValues*>(this)->forEachInCycleOrder(
      [&action](CStratificationInfo& task) { action(task); });
}

void CStratificationValues::forEachInListOrder(
    const std::function<void(const CStratificationInfo&)>& action) const {
  const_cast<CStratificationValues*>(this)->forEachInListOrder(
      [&action](CStratificationInfo& task) { action(task); });
}
