#include "engine/daydata/TaskResult.h"

#include <iostream>

CTaskResult::CTaskResult(TolmoTaskType type) : m_taskType(type), m_diagnostics(&std::cerr) {}

void CTaskResult::set_TypeTaskCalc(TTypeTaskCalc outcome) {
  if (outcome != CalcDone && outcome != CalcFailed) return;
  if (m_typeTaskCalc == outcome) return;
  m_typeTaskCalc = m_typeTaskCalc == CalcNoData ? outcome : CalcPartial;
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
