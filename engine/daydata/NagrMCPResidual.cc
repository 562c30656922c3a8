/*
 * Stores the pump load task's keyed values, grouped by second, and serialises them two ways. Write
 * produces the day-file form: an int32 count, then for each residual its int32 time, an int32 pair
 * count and int32 key with double value pairs. saveState and loadState carry the same data, plus
 * the three limits and three flags, through the state streams. Values arrive one at a time, as a
 * whole residual, or as a batch merge that filters on isSmall and countSmall, where keys 0, 1 and
 * 2 are compared with m_limit0 to m_limit2.
 */
#include "engine/daydata/NagrMCPResidual.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/daydata/StratifResidual.h"
#include "engine/daydata/day_file_format.h"

namespace {

// A residual in which all three load values are insignificant.
constexpr int kAllSmall = 3;

}  // namespace

bool CNagrMCPResidual::Write(std::ostream* out) const {
  if (out == nullptr) return false;
  tolmo::putInt32(*out, m_time);
  tolmo::putInt32(*out, static_cast<int32_t>(m_pairs.size()));
  for (const auto& [key, value] : m_pairs) {
    tolmo::putInt32(*out, key);
    tolmo::putDouble(*out, value);
  }
  return true;
}

bool CNagrMCPTaskResult::add(int const& time, int const& key, double const& value) {
  // The search runs from the back, so the latest residual with this second is the one extended.
  auto last = std::find_if(m_residuals.rbegin(), m_residuals.rend(),
                           [&](const CNagrMCPResidual& r) { return r.m_time == time; });
  // A second not yet present starts a new residual, and the call returns false.
  if (last == m_residuals.rend()) {
    CNagrMCPResidual residual;
    residual.m_time = time;
    residual.m_pairs.emplace_back(key, value);
    m_residuals.push_back(residual);
    return false;
  }
  // A key already recorded at this second keeps its first value, and the new one is dropped.
  for (const auto& pair : last->m_pairs) {
    if (pair.first == key) return false;
  }
  last->m_pairs.emplace_back(key, value);
  return true;
}

int CNagrMCPTaskResult::add(CNagrMCPResidual const& residual) {
  m_residuals.push_back(residual);
  return static_cast<int>(m_residuals.size());
}

int CNagrMCPTaskResult::add(std::vector<CNagrMCPResidual> const& batch) {
  // The copy is taken first because m_residuals is replaced below and `batch` may be that same
  // list.
  const std::vector<CNagrMCPResidual> incoming = batch;  // may be our own list
  std::vector<CNagrMCPResidual> kept;
  for (const CNagrMCPResidual& residual : m_residuals) {
    // With INT_MAX as the stop every pair is counted, so a held residual is dropped only when
    // exactly three of its pairs are small; empty residuals are always kept.
    if (residual.m_pairs.empty() || countSmall(residual, INT_MAX) != kAllSmall) {
      kept.push_back(residual);
    }
  }
  for (const CNagrMCPResidual& residual : incoming) {
    // Stopping at three means an incoming residual is dropped once three of its pairs are small,
    // for example keys 0, 1 and 2 all under their limits.
    if (residual.m_pairs.empty() || countSmall(residual, kAllSmall) < kAllSmall) {
      kept.push_back(residual);
    }
  }
  m_residuals = std::move(kept);
  return static_cast<int>(m_residuals.size());
}

int CNagrMCPTaskResult::get_CountResidual() const {
  int count = 0;
  for (const CNagrMCPResidual& residual : m_residuals) {
    // Residuals at tolmo::kUncountedResidualSecond add none of their pairs to the count.
    if (residual.m_time != tolmo::kUncountedResidualSecond) {
      count += static_cast<int>(residual.m_pairs.size());
    }
  }
  return count;
}

bool CNagrMCPTaskResult::Write(std::ostream* out) {
  if (out == nullptr) return false;
  tolmo::putInt32(*out, static_cast<int32_t>(m_residuals.size()));
  for (const CNagrMCPResidual& residual : m_residuals) {
    if (!residual.Write(out)) return false;
  }
  return true;
}

void CNagrMCPTaskResult::clear() {
  m_residuals.clear();
  // The limits are kept; only the residuals and the three flags are reset.
  m_flag0 = m_flag1 = m_flag2 = false;
}

// The order is by m_time alone, and std::sort is not stable, so residuals sharing a second may
// change places.
void CNagrMCPTaskResult::sort() { std::sort(m_residuals.begin(), m_residuals.end()); }

std::unique_ptr<CTaskResult> CNagrMCPTaskResult::clone() const {
  return std::make_unique<CNagrMCPTaskResult>(*this);
}

bool CNagrMCPTaskResult::isSmall(const std::pair<int, double>& pair) const {
  const double magnitude = std::fabs(pair.second);  // NaN compares false: never small
  // Any key other than 0, 1 or 2 is never small.
  switch (pair.first) {
    case 0:
      return magnitude < m_limit0;
    case 1:
      return magnitude < m_limit1;
    case 2:
      return magnitude < m_limit2;
    default:
      return false;
  }
}

int CNagrMCPTaskResult::countSmall(const CNagrMCPResidual& residual, int stop_at) const {
  int small = 0;
  for (const auto& pair : residual.m_pairs) {
    // The count rises only for small pairs and stops at `stop_at`; five small pairs with a stop of
    // 3 give 3.
    if (isSmall(pair) && ++small == stop_at) break;
  }
  return small;
}

void CNagrMCPTaskResult::saveState(tolmo::StateWriter& out) const {
  CTaskResult::saveState(out);
  for (double limit : {m_limit0, m_limit1, m_limit2}) out.f64(limit);
  for (bool flag : {m_flag0, m_flag1, m_flag2}) out.boolean(flag);
  // loadState reads the fields in this same order: base, limits, flags, then each residual's time
  // and pairs.
  out.count(m_residuals.size());
  for (const CNagrMCPResidual& residual : m_residuals) {
    out.i32(residual.m_time);
    out.count(residual.m_pairs.size());
    for (const auto& [key, value] : residual.m_pairs) {
      out.i32(key);
      out.f64(value);
    }
  }
}

void CNagrMCPTaskResult::loadState(tolmo::StateReader& in) {
  CTaskResult::loadState(in);
  for (double* limit : {&m_limit0, &m_limit1, &m_limit2}) *limit = in.f64();
  for (bool* flag : {&m_flag0, &m_flag1, &m_flag2}) *flag = in.boolean();
  // The lists are sized from the stored counts and then filled, replacing whatever was held.
  m_residuals.assign(in.count(1), CNagrMCPResidual());
  for (CNagrMCPResidual& residual : m_residuals) {
    residual.m_time = in.i32();
    residual.m_pairs.assign(in.count(1), {0, 0.0});
    for (auto& [key, value] : residual.m_pairs) {
      key = in.i32();
      value = in.f64();
    }
  }
}
