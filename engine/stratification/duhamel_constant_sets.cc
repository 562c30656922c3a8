#include "engine/stratification/duhamel_constant_sets.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace tolmo {

namespace {

// Row i holds set i + 1. Sums are written as sums so that the stored value is the sum evaluated
// in double precision (2.534 + 1.05 is 3.5839999999999996, not the double nearest to 3.584).
constexpr DuhamelConstantSet kSets[] = {
    // c1, c2, tau1, tau2, c3, window
    {0.777, 0.222, 583.7, 7.145, 0.0, 3000},            // 1: no task
    {0.778, 0.222, 583.684, 7.145, 0.0, 3000},          // 2: hot and cold legs
    {0.824, 0.176, 31.072, 3.05, 0.0, 300},             // 3: feedwater lines
    {0.843, 0.157, 118.725, 5.887, 0.0, 1000},          // 4: surge line
    {0.835, 0.165, 29.87, 2.148, 0.0, 300},             // 5: spray nozzle
    {-2.534, 2.534 + 1.05, 200.0, 0.202, -1.05, 1200},  // 6
    {-3.81, 3.81, 169.7, 0.07, 0.0, 600},               // 7
    {-4.1, 4.1, 187.07, 0.07, 0.0, 600},                // 8
    {-4.39, 4.39, 901.07, 0.3, 0.0, 3000},              // 9
    {-4.39, 4.39, 901.07, 0.3, 0.0, 3000},              // 10
    {-0.719, 0.719 + 2.55, 267.0, 2.52, -2.55, 1200},   // 11
    {-1.395, 3.445, 28.8, 2.0, -2.05, 3000},            // 12
    {1.95, -(1.95 + 1.634), 481.0, 3.32, 1.634, 3000},  // 13
    {-4.05, 4.05, 149.0, 0.028, 0.0, 1200},             // 14
    {-3.704, 3.704, 264.648, 0.026, 0.0, 1200},         // 15
    {-4.05, 4.05, 149.0, 0.028, 0.0, 1200},             // 16
    {-3.704, 3.704, 264.648, 0.026, 0.0, 1200},         // 17
    {-3.765, 3.765, 49.126, 0.014, 0.0, 300},           // 18
    {-4.081, 4.081, 54.484, 0.0013, 0.0, 300},          // 19
    {-3.75, 3.75, 3.03, 0.001, 0.0, 1200},              // 20
    {-4.01, 4.01, 3.35, 0.0009, 0.0, 1200},             // 21
};

constexpr int kSetCount = static_cast<int>(sizeof(kSets) / sizeof(kSets[0]));
static_assert(kSetCount == 21, "one row per numbered set");

// Far more than the distinct pairs of time constants of the sets (eighteen), with room for
// constants given by hand; beyond it no table is made.
constexpr std::size_t kMostDecayTables = 64;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every table of one kind made so far; a table is never destroyed before the program ends, so
// the pointers handed out stay valid.
template <class Table>
class TableRegistry {
 public:
  // The first table that `matches`, else a new one from `make`.
  template <class Matches, class Make>
  const Table* find(Matches matches, Make make) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& table : tables_) {
      if (matches(*table)) return table.get();
    }
    if (tables_.size() >= kMostDecayTables) return nullptr;
    tables_.push_back(make());
    return tables_.back().get();
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Table>> tables_;
};

}  // namespace

const DuhamelConstantSet* findDuhamelConstantSet(TypeDuhamelIntegral type) {
  const int number = static_cast<int>(type);
  if (number < 1 || number > kSetCount) return nullptr;
  return &kSets[number - 1];
}

DuhamelDecayTable::DuhamelDecayTable(double tau1, double tau2, long ages)
    : tau1_(tau1), tau2_(tau2), ages_(ages < 0 ? 0 : ages) {
  decays_.resize(static_cast<std::size_t>(2 * ages_));
  for (long s = 0; s < ages_; ++s) {
    const double x = static_cast<double>(-s);
    decays_[static_cast<std::size_t>(2 * s)] = std::exp(x / tau1);
    decays_[static_cast<std::size_t>(2 * s + 1)] = std::exp(x / tau2);
  }
}

const DuhamelDecayTable* findDuhamelDecayTable(double tau1, double tau2, long ages) {
  static auto* const registry = new TableRegistry<DuhamelDecayTable>();
  return registry->find(
      [&](const DuhamelDecayTable& table) {
        return sameBits(table.tau1(), tau1) && sameBits(table.tau2(), tau2) && table.ages() >= ages;
      },
      [&] { return std::make_unique<DuhamelDecayTable>(tau1, tau2, ages); });
}

DuhamelStepTable::DuhamelStepTable(const DuhamelDecayTable* decays, double weight1,
                                   double weight2)
    : decays_(decays), weight1_(weight1), weight2_(weight2) {
  const long ages = decays->ages() > 0 ? decays->ages() - 1 : 0;
  steps_.resize(static_cast<std::size_t>(ages));
  for (long s = 0; s < ages; ++s) {
    const double* newer = decays->decays(s);
    const double* older = decays->decays(s + 1);
    steps_[static_cast<std::size_t>(s)] =
        weight1 * (newer[0] - older[0]) + weight2 * (newer[1] - older[1]);
  }
}

const DuhamelStepTable* findDuhamelStepTable(const DuhamelDecayTable* decays, double weight1,
                                             double weight2) {
  if (decays == nullptr) return nullptr;
  static auto* const registry = new TableRegistry<DuhamelStepTable>();
  return registry->find(
      [&](const DuhamelStepTable& table) {
        return table.decays() == decays && sameBits(table.weight1(), weight1) &&
               sameBits(table.weight2(), weight2);
      },
      [&] { return std::make_unique<DuhamelStepTable>(decays, weight1, weight2); });
}

}  // namespace tolmo
