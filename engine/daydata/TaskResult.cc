/*
 * Holds the calculation state and diagnostics stream shared by every result set. It combines
 * attempt outcomes, checkpoints the state with two reserved fields, and turns the state into
 * report text.
 */
#include "engine/daydata/TaskResult.h"

#include <iostream>

// Diagnostics default to standard error so that a write failure is printed even when
// set_Diagnostics is never called.
CTaskResult::CTaskResult(TolmoTaskType type) : m_taskType(type), m_diagnostics(&std::cerr) {}

void CTaskResult::set_TypeTaskCalc(TTypeTaskCalc outcome) {
  if (outcome != CalcDone && outcome != CalcFailed) return;
  if (m_typeTaskCalc == outcome) return;
  // For example, NoData plus Done gives Done, Done plus Failed gives Partial, and Partial plus
  // Done stays Partial.
  m_typeTaskCalc = m_typeTaskCalc == CalcNoData ? outcome : CalcPartial;
}

void CTaskResult::saveState(tolmo::StateWriter& out) const {
  // The order here is the order loadState reads back.
  out.i32(m_typeTaskCalc);
  out.i32(m_reservedNumber);
  out.str(m_reservedText);
}

void CTaskResult::loadState(tolmo::StateReader& in) {
  m_typeTaskCalc = static_cast<TTypeTaskCalc>(in.i32());
  m_reservedNumber = in.i32();
  m_reservedText = in.str();
}

std::string CTaskResult::get_FormatTypeCalc() const {
  switch (m_typeTaskCalc) {
    case CalcNoData:
      return "нет данных о расчете задачи";
    case CalcFailed:
      return "задача не расчитана";
    case CalcPartial:
      return "задача расчитана частично";
    default:
      return "задача расчитана";
  }
}
