/*
 * Builds, once on first use, the static table of task facts: per-loop hot legs, cold legs and
 * feedwater lines, then the surge line and spray nozzle. Each entry holds the layout, loop, task
 * number, title, value and alarm tags with their texts, limit, Duhamel constant set and a last
 * integer field. Lookup by task number walks the table linearly.
 */
#include "engine/stratification/stratification_task_facts.h"

#include "engine/runtime/channel_table.h"

namespace tolmo {
namespace {

// The limit of every task except the surge line; the value table prints it as the permitted value.
constexpr double kLimit = 40.0;
constexpr double kSurgeLineLimit = 60.0;

// A leg of loop n: `tag_digit` "1" and `side` "горячей" for the hot leg, "3" and "холодной" for
// the cold leg. The title's first "C" and the "T" of "ГЦT" are Latin letters; the value and
// alarm texts spell "ГЦТ" in Cyrillic.
StratificationTaskFacts leg(TypeStratificationTask layout, int n, const char* tag_digit,
                            const std::string& side, int number) {
  const std::string loop = std::to_string(n);
  // Example: hot leg of loop 2 gives prefix 10JEC21, value tag 10JEC21FM902_XQ01 and alarm tag
  // 10JEC21EK902_XQ01.
  const std::string tag = "10JEC" + loop + tag_digit;
  return {layout,
          n,
          number,
          "Cтратификация " + side + " нитки ГЦT петли № " + loop,
          tag + "FM902_XQ01",
          "Максимальное значение стратификации для " + side + " нитки петли #" + loop + " ГЦТ, °C",
          tag + "EK902_XQ01",
          "Сигнализация превышения максимального значения стратификации для " + side +
              " нитки петли #" + loop + " ГЦТ",
          kLimit,
          DuhamelType2,
          3};
}

StratificationTaskFacts feedwater(int n) {
  const std::string sg = std::to_string(n);
  // Feedwater of steam generator n takes task number n + 2, so generator 1 is task 3.
  return {StratTaskFeedwater,
          n,
          n + 2,
          "Трубопровод питательной воды перед ПГ-" + sg,
          "10LAB" + sg + "0FM902_XQ01",
          "Максимальное значение стратификации патрубка питательной воды ПГ " + sg + ", °C",
          "10LAB" + sg + "0EK902_XQ01",
          "Сигнализация превышения максимального значения стратификации патрубка питательной "
          "воды ПГ " +
              sg,
          kLimit,
          DuhamelType3,
          2};
}

// The K of "KД" in the surge-line title is the Latin letter.
StratificationTaskFacts surgeLine() {
  // Loop 0 means no loop group; the output maps this task by layout alone.
  return {StratTaskSurgeLine,
          0,
          2,
          "Соединительный трубопровод на горизонтальном участке у KД",
          "10JEF10FM904_XQ01",
          "Максимальное значение стратификации соединительного трубопровода на горизонтальном "
          "участке, °C",
          "10JEF10EK904_XQ01",
          "Сигнализация превышения максимального значения стратификации соединительного "
          "трубопровода на горизонтальном участке",
          kSurgeLineLimit,
          DuhamelType4,
          2};
}

StratificationTaskFacts sprayNozzle() {
  return {StratTaskSprayNozzle,
          0,
          1,
          "Патрубок впрыска в КД",
          "10JEF10FM903_XQ01",
          "Максимальное значение стратификации патрубка впрыска в КД, °C",
          "10JEF10EK903_XQ01",
          "Сигнализация превышения максимального значения стратификации патрубка впрыска в КД",
          kLimit,
          DuhamelType5,
          2};
}

std::vector<StratificationTaskFacts> buildFacts() {
  std::vector<StratificationTaskFacts> facts;
  for (int n = 1; n <= kLoops; ++n)
    facts.push_back(leg(StratTaskHotLeg, n, "1", "горячей", 2 * n + 5));
  for (int n = 1; n <= kLoops; ++n) {
    facts.push_back(leg(StratTaskColdLeg, n, "3", "холодной", 2 * n + 6));
  }
  for (int n = 1; n <= kLoops; ++n) facts.push_back(feedwater(n));
  facts.push_back(surgeLine());
  facts.push_back(sprayNozzle());
  return facts;
}

}  // namespace

const std::vector<StratificationTaskFacts>& stratificationTaskFacts() {
  // Initialised once on the first call; references into it, including pointers from
  // findStratificationTask, stay valid for the rest of the program.
  static const std::vector<StratificationTaskFacts> facts = buildFacts();
  return facts;
}

const StratificationTaskFacts* findStratificationTask(int number) {
  for (const StratificationTaskFacts& task : stratificationTaskFacts()) {
    // The first matching entry wins, so task numbers must stay distinct across the table for every
    // task to be found.
    if (task.number == number) return &task;
  }
  return nullptr;
}

}  // namespace tolmo
