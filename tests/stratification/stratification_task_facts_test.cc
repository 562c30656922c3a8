// The fourteen stratification tasks as the day report, the day-data file and its readers know
// them: every row typed out, byte for byte.
#include "engine/stratification/stratification_task_facts.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace tolmo {

namespace {

// In the leg titles the first "C" and the "T" of "ГЦT" are Latin letters, and so is the "K" of
// the surge line's "KД"; the value and alarm texts are Cyrillic throughout, but for "°C".
const StratificationTaskFacts kExpected[] = {
    {StratTaskHotLeg, 1, 7, "Cтратификация горячей нитки ГЦT петли № 1", "10JEC11FM902_XQ01",
     "Максимальное значение стратификации для горячей нитки петли #1 ГЦТ, °C", "10JEC11EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для горячей нитки петли #1 ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskHotLeg, 2, 9, "Cтратификация горячей нитки ГЦT петли № 2", "10JEC21FM902_XQ01",
     "Максимальное значение стратификации для горячей нитки петли #2 ГЦТ, °C", "10JEC21EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для горячей нитки петли #2 ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskHotLeg, 3, 11, "Cтратификация горячей нитки ГЦT петли № 3", "10JEC31FM902_XQ01",
     "Максимальное значение стратификации для горячей нитки петли #3 ГЦТ, °C", "10JEC31EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для горячей нитки петли #3 ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskHotLeg, 4, 13, "Cтратификация горячей нитки ГЦT петли № 4", "10JEC41FM902_XQ01",
     "Максимальное значение стратификации для горячей нитки петли #4 ГЦТ, °C", "10JEC41EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для горячей нитки петли #4 ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskColdLeg, 1, 8, "Cтратификация холодной нитки ГЦT петли № 1", "10JEC13FM902_XQ01",
     "Максимальное значение стратификации для холодной нитки петли #1 ГЦТ, °C", "10JEC13EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для холодной нитки петли #1 "
     "ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskColdLeg, 2, 10, "Cтратификация холодной нитки ГЦT петли № 2", "10JEC23FM902_XQ01",
     "Максимальное значение стратификации для холодной нитки петли #2 ГЦТ, °C", "10JEC23EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для холодной нитки петли #2 "
     "ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskColdLeg, 3, 12, "Cтратификация холодной нитки ГЦT петли № 3", "10JEC33FM902_XQ01",
     "Максимальное значение стратификации для холодной нитки петли #3 ГЦТ, °C", "10JEC33EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для холодной нитки петли #3 "
     "ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskColdLeg, 4, 14, "Cтратификация холодной нитки ГЦT петли № 4", "10JEC43FM902_XQ01",
     "Максимальное значение стратификации для холодной нитки петли #4 ГЦТ, °C", "10JEC43EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации для холодной нитки петли #4 "
     "ГЦТ",
     40.0, DuhamelType2, 3},
    {StratTaskFeedwater, 1, 3, "Трубопровод питательной воды перед ПГ-1", "10LAB10FM902_XQ01",
     "Максимальное значение стратификации патрубка питательной воды ПГ 1, °C", "10LAB10EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации патрубка питательной воды ПГ 1",
     40.0, DuhamelType3, 2},
    {StratTaskFeedwater, 2, 4, "Трубопровод питательной воды перед ПГ-2", "10LAB20FM902_XQ01",
     "Максимальное значение стратификации патрубка питательной воды ПГ 2, °C", "10LAB20EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации патрубка питательной воды ПГ 2",
     40.0, DuhamelType3, 2},
    {StratTaskFeedwater, 3, 5, "Трубопровод питательной воды перед ПГ-3", "10LAB30FM902_XQ01",
     "Максимальное значение стратификации патрубка питательной воды ПГ 3, °C", "10LAB30EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации патрубка питательной воды ПГ 3",
     40.0, DuhamelType3, 2},
    {StratTaskFeedwater, 4, 6, "Трубопровод питательной воды перед ПГ-4", "10LAB40FM902_XQ01",
     "Максимальное значение стратификации патрубка питательной воды ПГ 4, °C", "10LAB40EK902_XQ01",
     "Сигнализация превышения максимального значения стратификации патрубка питательной воды ПГ 4",
     40.0, DuhamelType3, 2},
    {StratTaskSurgeLine, 0, 2, "Соединительный трубопровод на горизонтальном участке у KД",
     "10JEF10FM904_XQ01",
     "Максимальное значение стратификации соединительного трубопровода на горизонтальном "
     "участке, °C",
     "10JEF10EK904_XQ01",
     "Сигнализация превышения максимального значения стратификации соединительного "
     "трубопровода на горизонтальном участке",
     60.0, DuhamelType4, 2},
    {StratTaskSprayNozzle, 0, 1, "Патрубок впрыска в КД", "10JEF10FM903_XQ01",
     "Максимальное значение стратификации патрубка впрыска в КД, °C", "10JEF10EK903_XQ01",
     "Сигнализация превышения максимального значения стратификации патрубка впрыска в КД", 40.0,
     DuhamelType5, 2},
};

// Walks the shared fact list and kExpected side by side, so a row that moves, appears or
// disappears fails at its position even if its contents are right. Any change to the facts table
// has to be copied into kExpected byte for byte.
TEST(StratificationTaskFactsTest, EveryRowInListOrder) {
  // Held by reference and not copied, because the lookup check at the end of the loop compares
  // addresses and only passes when it points into this same vector.
  const std::vector<StratificationTaskFacts>& facts = stratificationTaskFacts();
  // ASSERT and not EXPECT: the loop below runs to the size of facts and indexes kExpected with it,
  // so a longer list would read past the array's fourteen rows.
  ASSERT_EQ(std::size(kExpected), facts.size());
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const StratificationTaskFacts& expected = kExpected[i];
    const StratificationTaskFacts& row = facts[i];
    // Each field check below fails on its own, so the trace names the row index and value tag, for
    // example "row 12, 10JEF10FM904_XQ01", to show which row a failure belongs to.
    SCOPED_TRACE("row " + std::to_string(i) + ", " + expected.value_tag);
    EXPECT_EQ(expected.layout, row.layout);
    // Loop is 1 to 4 for the legs and feedwater lines and 0 for the surge line and spray nozzle,
    // which have no loop.
    EXPECT_EQ(expected.loop, row.loop);
    // The number is not the list position: the first row is task 7 and the last is task 1. The
    // lookup check below depends on each number appearing only once.
    EXPECT_EQ(expected.number, row.number);
    // The titles must match exactly, including the Latin letters mixed into the Cyrillic leg
    // titles, so a title retyped fully in Cyrillic fails here.
    EXPECT_EQ(expected.title, row.title);
    EXPECT_EQ(expected.value_tag, row.value_tag);
    EXPECT_EQ(expected.value_text, row.value_text);
    EXPECT_EQ(expected.alarm_tag, row.alarm_tag);
    EXPECT_EQ(expected.alarm_text, row.alarm_text);
    // An exact comparison of doubles, which works because both sides come from the same written
    // literals, 40.0 or 60.0.
    EXPECT_EQ(expected.limit, row.limit);
    EXPECT_EQ(expected.duhamel, row.duhamel);
    // Three sectors for the hot and cold legs, two for the feedwater lines, the surge line and the
    // spray nozzle.
    EXPECT_EQ(expected.sectors, row.sectors);
    // Looking a task up by its number finds this very row.
    EXPECT_EQ(&row, findStratificationTask(expected.number));
  }
  // Numbers outside 1 to 14 must find no row: 0, 15 and -1 test both ends and a negative number.
  // The loop above has already checked that each of 1 to 14 finds its own row.
  for (int number : {0, 15, -1}) EXPECT_EQ(nullptr, findStratificationTask(number)) << number;
  // Two values per sample: the stratification value in °C and 0.0.
  ASSERT_EQ(2, kStratificationValueCount);
  // Wrapped in std::string so the unit texts are compared by content and not as pointers.
  EXPECT_EQ(std::string("°C"), kStratificationValueUnits[0]);
  EXPECT_EQ(std::string(""), kStratificationValueUnits[1]);
}

}  // namespace

}  // namespace tolmo
