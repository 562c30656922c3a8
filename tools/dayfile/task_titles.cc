/*
 * Holds a fixed table of task titles, keyed by kind and number, and finds a title by a linear
 * search through it. The table is constexpr and its titles are string literals, so a returned
 * pointer stays valid for the whole program.
 */
#include "tools/dayfile/task_titles.h"

#include "tools/dayfile/day_file_layout.h"

namespace dayfile {
namespace {

// One table entry; a plain aggregate, so that the whole table can be constexpr and needs no
// start-up code.
struct TaskTitle {
  // The kind constant from day_file_layout.h; in this table it is always kPulsation or
  // kStratification.
  int32_t kind;
  int32_t number;
  const char* title;
};

// Pulsation tasks 1 to 15, 17 to 21 and 23 to 25; stratification tasks 1 to 14. In "KД" the K is
// Latin; in the leg titles the first "C" and the "T" of "ГЦT" are Latin; "CAP" is Latin.
constexpr TaskTitle kTitles[] = {
    {kPulsation, 1, "Патрубок впрыска в КД в нижней точке сечения"},
    {kPulsation, 2, "Патрубок впрыска в КД в верхней точке сечения"},
    {kPulsation, 3, "Соединительный трубопровод под KД"},
    {kPulsation, 4, "Соединительный трубопровод у ГЦТ"},
    {kPulsation, 5, "Трубопровод питательной воды перед ПГ 1 низ"},
    {kPulsation, 6, "Трубопровод питательной воды перед ПГ 1 верх"},
    {kPulsation, 7, "Трубопровод питательной воды перед ПГ 2 низ"},
    {kPulsation, 8, "Трубопровод питательной воды перед ПГ 2 верх"},
    {kPulsation, 9, "Трубопровод питательной воды перед ПГ 3 низ"},
    {kPulsation, 10, "Трубопровод питательной воды перед ПГ 3 верх"},
    {kPulsation, 11, "Трубопровод питательной воды перед ПГ 4 низ"},
    {kPulsation, 12, "Трубопровод питательной воды перед ПГ 4 верх"},
    {kPulsation, 13, "Трубопровод СВО-1 (от подпитки) перед ГЦТ 1"},
    {kPulsation, 14, "Трубопровод СВО-1 (от подпитки) перед ГЦТ 2"},
    {kPulsation, 15, "Трубопровод СВО-1 (от подпитки) перед ГЦТ 3"},
    {kPulsation, 17, "Соединительный трубопровод СКД на горизонтальном участке, низ"},
    {kPulsation, 18, "Соединительный трубопровод СКД на горизонтальном участке, верх"},
    {kPulsation, 19, "Трубопровод CAP ПГ перед ПГ  1"},
    {kPulsation, 20, "Трубопровод CAP ПГ перед ПГ  2"},
    {kPulsation, 21, "Трубопровод CAP ПГ перед ПГ  3"},
    {kPulsation, 23, "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  1"},
    {kPulsation, 24, "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  2"},
    {kPulsation, 25, "Трубопровод от насоса JND11 аварийного ввода бора в холодную нитку ГЦТ  3"},
    {kStratification, 1, "Патрубок впрыска в КД"},
    {kStratification, 2, "Соединительный трубопровод на горизонтальном участке у KД"},
    {kStratification, 3, "Трубопровод питательной воды перед ПГ-1"},
    {kStratification, 4, "Трубопровод питательной воды перед ПГ-2"},
    {kStratification, 5, "Трубопровод питательной воды перед ПГ-3"},
    {kStratification, 6, "Трубопровод питательной воды перед ПГ-4"},
    {kStratification, 7, "Cтратификация горячей нитки ГЦT петли № 1"},
    {kStratification, 8, "Cтратификация холодной нитки ГЦT петли № 1"},
    {kStratification, 9, "Cтратификация горячей нитки ГЦT петли № 2"},
    {kStratification, 10, "Cтратификация холодной нитки ГЦT петли № 2"},
    {kStratification, 11, "Cтратификация горячей нитки ГЦT петли № 3"},
    {kStratification, 12, "Cтратификация холодной нитки ГЦT петли № 3"},
    {kStratification, 13, "Cтратификация горячей нитки ГЦT петли № 4"},
    {kStratification, 14, "Cтратификация холодной нитки ГЦT петли № 4"},
};

}  // namespace

// Returns the title of the first entry that matches both kind and number. Pairs missing from the
// table give nullptr, such as pulsation tasks 16 and 22, or any other kind.
const char* taskTitle(int32_t kind, int32_t number) {
  // The scan does not rely on the table's order (pulsation first, each kind by number), so an
  // entry may be added anywhere; at most 37 entries are compared.
  for (const TaskTitle& entry : kTitles) {
    // Both fields must match, because one number can belong to both kinds: 1 names a pulsation
    // task and a stratification task.
    if (entry.kind == kind && entry.number == number) return entry.title;
  }
  // Returns nullptr, not an empty string, so a caller can tell an unknown task from one with a
  // title.
  return nullptr;
}

}  // namespace dayfile
