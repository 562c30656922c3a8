#include "engine/pulsation/pulse_catalogue.h"

namespace tolmo {

const char kSprayTopTag[] = "10JEF10EU915_XQ01";
const char kSprayBottomTag[] = "10JEF10EU916_XQ01";
const char kConnectingUnderPressurizerTag[] = "10JEF10EU926_XQ01";
const char kConnectingAtLoopTag[] = "10JEF10EU927_XQ01";
const char kConnectingBottomTag[] = "10JEF10EU911_XQ01";
const char kConnectingTopTag[] = "10JEF10EU910_XQ01";

namespace {

// Tasks along one kind of line, one per loop i = 1 to `loops`. Texts are head, the loop's
// number (i, or i followed by 0 where marked) and tail; the task number is base + step * i.
struct LoopGroup {
  const char* line;    // "10KBA"
  const char* signal;  // "905_XQ01": count tag line i "0EU" signal, alarm tag line i "0EK" signal
  int loops;
  const char* countHead;
  bool countWithZero;  // the count text carries i followed by 0
  const char* countTail;
  const char* alarmHead;
  const char* alarmTail;
  const char* titleHead;
  const char* titleTail;
  int numberBase;
  int numberStep;
};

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
  const char* countTag;
  const char* alarmTag;
  const char* countText;
  const char* alarmText;
  const char* title;
  int number;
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

std::string loopTag(const std::string& line, int n, const std::string& signal) {
  return line + std::to_string(n) + "0" + signal;
}

// A task keeps two values per sample (the raw temperature and the counted quantity), each
// with the default dead band. A tag already in the map keeps its first record.
void addTask(PulseTasks& tasks, CPulseStored task, const std::string& title, int number) {
  task.m_dayData.m_name = title;
  task.m_dayData.m_id = number;
  task.m_dayData.m_valueCount = 2;
  task.m_dayData.set_Ustav();
  tasks.emplace(task.m_countTag, task);
}

void addLoopGroup(PulseTasks& tasks, const LoopGroup& group) {
  for (int i = 1; i <= group.loops; ++i) {
    const std::string n = std::to_string(i);
    const std::string count_number = group.countWithZero ? n + "0" : n;
    CPulseStored task(loopTag(group.line, i, std::string("EU") + group.signal),
                      group.countHead + count_number + group.countTail,
                      loopTag(group.line, i, std::string("EK") + group.signal),
                      group.alarmHead + n + group.alarmTail, kPulseThreshold, 100);
    addTask(tasks, task, group.titleHead + n + group.titleTail,
            group.numberBase + group.numberStep * i);
  }
}

}  // namespace
}  // namespace tolmo

std::string CPulseEntry::get_TypeText() const {
  switch (kind) {
    case -1:
      return "start value";
    case 0:
      return "memorized min";
    case 1:
      return "memorized max";
    default:
      return std::string();
  }
}

CPulseStored::CPulseStored(const std::string& countTag, const std::string& countText,
                           const std::string& alarmTag, const std::string& alarmText,
                           double threshold, unsigned setpoint)
    : m_countTag(countTag),
      m_countText(countText),
      m_alarmTag(alarmTag),
      m_alarmText(alarmText),
      m_threshold(threshold),
      m_setpoint(setpoint),
      m_dayData(TaskTypePulse) {}

void CPulseData::clearData() {
  value = 0.0;
  chartValue1 = 0.0;
  chartValue2 = 0.0;
}

std::string tolmo::makeUpTag(int n) { return loopTag("10KBA", n, "EU905_XQ01"); }
std::string tolmo::nozzleBottomTag(int n) { return loopTag("10LAB", n, "EU903_XQ01"); }
std::string tolmo::nozzleTopTag(int n) { return loopTag("10LAB", n, "EU902_XQ01"); }
std::string tolmo::boronLineTag(int n) { return loopTag("10JND", n, "EU001_XQ01"); }
std::string tolmo::sgLineTag(int n) { return loopTag("10JNB", n, "EU003_XQ01"); }

int tolmo::initTaskList(PulseTasks& tasks) {
  tasks.clear();
  for (const LoopGroup& group : kLoopGroups) addLoopGroup(tasks, group);
  for (const SingleTask& single : kSingleTasks) {
    addTask(tasks,
            CPulseStored(single.countTag, single.countText, single.alarmTag, single.alarmText,
                         kPulseThreshold, single.setpoint),
            single.title, single.number);
  }
  return static_cast<int>(tasks.size());
}

std::string tolmo::get_TaskName(const PulseTasks& tasks, const std::string& countTag) {
  const auto found = tasks.find(countTag);
  return found == tasks.end() ? std::string() : found->second.m_dayData.m_name;
}
