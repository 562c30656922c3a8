// The Duhamel evaluation for the three window lengths of the stratification sets and three
// kinds of signal: one evaluation of a full history by the engine and by the literal set-based
// version kept with the tests, and the engine's realistic case, a full history sliding by one
// sample per second with an evaluation after every sample.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/stratification/DuhamelIntegral.h"
#include "tests/stratification/duhamel_reference.h"

namespace {

enum SignalKind { kQuiet = 0, kFewSteps = 1, kNoisy = 2 };

const char* Label(long kind) {
  switch (kind) {
    case kQuiet:
      return "quiet";
    case kFewSteps:
      return "few steps";
    default:
      return "noisy";
  }
}

// The stratification set with this window: 300 feedwater, 1000 surge line, 3000 legs.
TypeDuhamelIntegral SetForWindow(long window) {
  if (window == 300) return DuhamelType3;
  if (window == 1000) return DuhamelType4;
  return DuhamelType2;
}

// `count` samples, one per second: quiet (noise of +-0.5), steps of 10 degrees five times per
// window, or noisy (+-6 degrees, nearly every sample a step point).
std::vector<double> Signal(long window, long kind, long count) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> quiet(-0.5, 0.5);
  std::uniform_real_distribution<double> noisy(-6.0, 6.0);
  std::vector<double> values;
  for (long s = 0; s < count; ++s) {
    double value = 280.0 + quiet(rng);
    if (kind == kFewSteps) value += 10.0 * static_cast<double>((s * 5 / window) % 2);
    if (kind == kNoisy) value = 280.0 + noisy(rng);
    values.push_back(value);
  }
  return values;
}

CDuhamelIntegral FullHistory(long window, long kind) {
  CDuhamelIntegral integral;
  integral.InitConstant(SetForWindow(window));
  const std::vector<double> values = Signal(window, kind, window);
  for (long s = 0; s < window; ++s) integral.addValue(40000 + s, values[s]);
  return integral;
}

void BM_Compute2(benchmark::State& state) {
  const CDuhamelIntegral integral = FullHistory(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(integral.Compute2("task", 1));
  state.SetLabel(Label(state.range(1)));
}

void BM_LiteralCompute2(benchmark::State& state) {
  const CDuhamelIntegral integral = FullHistory(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(tolmo::ReferenceCompute2(integral));
  state.SetLabel(Label(state.range(1)));
}

// One iteration: the next second's sample stored and the integral evaluated, on a history that
// is full from the start; the seconds run on through midnight.
void BM_SlidingAddValueCompute2(benchmark::State& state) {
  const long window = state.range(0);
  const long kind = state.range(1);
  const long cycle = 1 << 16;
  const std::vector<double> values = Signal(window, kind, cycle);
  CDuhamelIntegral integral;
  integral.InitConstant(SetForWindow(window));
  long s = 0;
  for (; s < window; ++s) integral.addValue((40000 + s) % 86400, values[s]);
  const std::string name = "task";
  for (auto _ : state) {
    integral.addValue((40000 + s) % 86400, values[static_cast<std::size_t>(s % cycle)]);
    benchmark::DoNotOptimize(integral.Compute2(name, 1));
    ++s;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(Label(kind));
}

BENCHMARK(BM_Compute2)->ArgsProduct({{300, 1000, 3000}, {kQuiet, kFewSteps, kNoisy}});
BENCHMARK(BM_LiteralCompute2)->ArgsProduct({{300, 1000, 3000}, {kQuiet, kFewSteps, kNoisy}});
BENCHMARK(BM_SlidingAddValueCompute2)
    ->ArgsProduct({{300, 1000, 3000}, {kQuiet, kFewSteps, kNoisy}});

}  // namespace

BENCHMARK_MAIN();
