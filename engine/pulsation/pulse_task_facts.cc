/*
 * Builds the fixed table of pulsation task facts once, on first use, and looks tasks up by number.
 * Each fact holds a number, a title, a count tag and text, an alarm tag and text, and the
 * permitted cycles. Each LoopGroup row expands into one fact per loop, giving 3, 4, 4, 3 and 3
 * facts; the six single tasks follow, 23 facts in all. The exported tag functions rebuild the loop
 * groups' count tags with the same loopTag rule, so a group row and its function must agree on
 * line and signal.
 */
#include "engine/pulsation/pulse_task_facts.h"

namespace tolmo {
namespace {

// Every loop task may see 100 full cycles.
constexpr unsigned kLoopSetpoint = 100;

// Tasks along one kind of line, one per loop i = 1 to `loops`. Texts are head, the loop's
// number (i, or i followed by 0 where marked) and tail; the task number is base + step * i.
struct LoopGroup {
  const char* line;    // "10KBA"
  const char* signal;  // "905_XQ01": count tag line i "0EU" signal, alarm tag line i "0EK" signal
  // The make-up, boron and steam-generator groups stop at 3, so loop 4 of those lines has no fact.
  int loops;
  const char* count_head;
  bool count_with_zero;  // the count text carries i followed by 0
  const char* count_tail;
  const char* alarm_head;
  const char* alarm_tail;
  const char* title_head;
  const char* title_tail;
  // Example: with base 3 and step 2, loops 1 to 4 get numbers 5, 7, 9 and 11.
  int number_base;
  int number_step;
};

// The numbers come out as 13-15, odd 5-11, even 6-12, 23-25 and 19-21. The singles take 1-4, 17
// and 18, so no number repeats and 16 and 22 are unused.
const LoopGroup kLoopGroups[] = {
    {"10KBA", "905_XQ01", 3, "Число циклов термопульсаций на патрубке подпитки ГЦТ ", true, "",
     "Сигнализация превышения числа циклов пульсаций патрубка подпитки ГЦТ ", "",
     "Трубопровод СВО-1 (от подпитки) перед ГЦТ ", "", 12, 1},
    {"10LAB", "903_XQ01", 4, "Число циклов термопульсаций на патрубке питательной воды ПГ ", true,
     " в нижней точке сечения",
     "Сигнализация превышения числа циклов пульсаций патрубка питательной воды ПГ ",
     " в нижней точке сечения", "Трубопровод питательной воды перед ПГ ", " низ", 3, 2},
    {"10LAB", "902_XQ01", 4, "Число циклов термопульсаций на патрубке питательной воды ПГ ", true,
     " в верхней точке сечения",
     "Сигнализация превышения числа циклов пульсаций патрубка питательной воды ПГ ",
     " в верхней точке сечения", "Трубопровод питательной воды перед ПГ ", " верх", 4, 2},
    {"10JND", "001_XQ01", 3,
     "Число циклов термопульсаций на трубопроводе от насоса JND11 аварийного ввода бора в "
     "холодную нитку ГЦТ ",
     false, "",
     "Сигнализация превышения числа циклов пульсаций на трубопроводе от насоса JND11 аварийного "
     "ввода бора в холодную нитку ГЦТ  ",
     "", "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  ", "", 22, 1},
    {"10JNB", "003_XQ01", 3, "Число циклов термопульсаций на трубопроводе от CAP ПГ перед ПГ ",
     false, "",
     "Сигнализация превышения числа циклов пульсаций на трубопроводе от CAP ПГ перед ПГ  ", "",
     "Трубопровод CAP ПГ перед ПГ  ", "", 18, 1},
};

struct SingleTask {
  const char* count_tag;
  const char* alarm_tag;
  const char* count_text;
  const char* alarm_text;
  const char* title;
  int number;
  // Permitted full cycles: 100 or 200 here, while every loop fact gets kLoopSetpoint.
  unsigned setpoint;
};

// In the alarm text and title of the connecting line under the pressuriser, "KД" starts with
// the Latin K; its count text spells "КД" in Cyrillic.
const SingleTask kSingleTasks[] = {
    {kSprayTopTag, "10JEF10EK915_XQ01",
     "Число циклов термопульсаций для патрубка впрыска в КД в верхней точке сечения",
     "Патрубок впрыска  верх - сигнализация превышения числа циклов",
     "Патрубок впрыска в КД в верхней точке сечения", 2, 100},
    {kSprayBottomTag, "10JEF10EK916_XQ01",
     "Число циклов термопульсаций для патрубка впрыска в КД в нижней точке сечения",
     "Патрубок впрыска низ - сигнализация превышения числа циклов",
     "Патрубок впрыска в КД в нижней точке сечения", 1, 100},
    {kConnectingUnderPressurizerTag, "10JEF10EK926_XQ01",
     "Число циклов термопульсаций для патрубка соединительного трубопровода под КД",
     "Соединительный трубопровод под KД - сигнализация превышения числа циклов",
     "Соединительный трубопровод под KД", 3, 100},
    {kConnectingAtLoopTag, "10JEF10EK927_XQ01",
     "Число циклов термопульсаций для патрубка соединительного трубопровода у ГЦТ",
     "Соединительный трубопровод у ГЦТ - сигнализация превышения числа циклов",
     "Соединительный трубопровод у ГЦТ", 4, 200},
    {kConnectingBottomTag, "10JEF10EK911_XQ01",
     "Число циклов термопульсаций для соединительного трубопровода СКД на горизонтальном "
     "участке, в нижней точке сечения",
     "Соединительный трубопровод СКД на горизонтальном участке, в нижней точке сечения - "
     "сигнализация превышения числа циклов",
     "Соединительный трубопровод СКД на горизонтальном участке, низ", 17, 200},
    {kConnectingTopTag, "10JEF10EK910_XQ01",
     "Число циклов термопульсаций для соединительного трубопровода СКД на горизонтальном "
     "участке, в верхней точке сечения",
     "Соединительный трубопровод СКД на горизонтальном участке, в верхней точке сечения - "
     "сигнализация превышения числа циклов",
     "Соединительный трубопровод СКД на горизонтальном участке, верх", 18, 200},
};

// For line "10KBA", loop 2 and signal "EU905_XQ01" the tag is "10KBA20EU905_XQ01": the loop number
// is always followed by a literal 0.
std::string loopTag(const std::string& line, int n, const std::string& signal) {
  return line + std::to_string(n) + "0" + signal;
}

void addLoopGroup(std::vector<PulseTaskFacts>& facts, const LoopGroup& group) {
  for (int i = 1; i <= group.loops; ++i) {
    const std::string n = std::to_string(i);
    // With count_with_zero, loop 3's count text carries "30", while its title and alarm text carry
    // "3".
    const std::string count_number = group.count_with_zero ? n + "0" : n;
    // Brace initialisation follows the member order of PulseTaskFacts: number, title, count tag,
    // count text, alarm tag, alarm text, setpoint.
    facts.push_back({group.number_base + group.number_step * i,
                     group.title_head + n + group.title_tail,
                     loopTag(group.line, i, std::string("EU") + group.signal),
                     group.count_head + count_number + group.count_tail,
                     loopTag(group.line, i, std::string("EK") + group.signal),
                     group.alarm_head + n + group.alarm_tail, kLoopSetpoint});
  }
}

std::vector<PulseTaskFacts> buildFacts() {
  std::vector<PulseTaskFacts> facts;
  // Loop facts come first, in the order of kLoopGroups, and within a group by loop number.
  for (const LoopGroup& group : kLoopGroups) addLoopGroup(facts, group);
  for (const SingleTask& single : kSingleTasks) {
    facts.push_back({single.number, single.title, single.count_tag, single.count_text,
                     single.alarm_tag, single.alarm_text, single.setpoint});
  }
  return facts;
}

}  // namespace

const std::vector<PulseTaskFacts>& pulseTaskFacts() {
  // A function-local static is initialised once, even under concurrent first calls, and the
  // returned reference lives until the program ends.
  static const std::vector<PulseTaskFacts> facts = buildFacts();
  return facts;
}

// A linear scan over the 23 facts; since numbers are unique, the first match is the only one. An
// unknown number such as 16 yields nullptr.
const PulseTaskFacts* findPulseTask(int number) {
  for (const PulseTaskFacts& task : pulseTaskFacts()) {
    if (task.number == number) return &task;
  }
  return nullptr;
}

// These accept any n. makeUpTag(4), boronLineTag(4) and sgLineTag(4) build tags that belong to no
// fact.
std::string makeUpTag(int n) { return loopTag("10KBA", n, "EU905_XQ01"); }
std::string nozzleBottomTag(int n) { return loopTag("10LAB", n, "EU903_XQ01"); }
std::string nozzleTopTag(int n) { return loopTag("10LAB", n, "EU902_XQ01"); }
std::string boronLineTag(int n) { return loopTag("10JND", n, "EU001_XQ01"); }
std::string sgLineTag(int n) { return loopTag("10JNB", n, "EU003_XQ01"); }

}  // namespace tolmo
