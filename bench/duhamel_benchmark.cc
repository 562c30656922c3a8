// One evaluation of a full Duhamel history: the engine's one-pass version against the literal
// set-based version kept with the tests, for the three window lengths of the stratification
// sets and three kinds of signal.
#include <benchmark/benchmark.h>

#include <random>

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

// A full history, one sample per second: quiet (noise of +-0.5), five steps of 10 degrees, or
// noisy (+-6 degrees, nearly every sample a step point).
CDuhamelIntegral FullHistory(long window, long kind) {
  CDuhamelIntegral integral;
  integral.InitConstant(SetForWindow(window));
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> quiet(-0.5, 0.5);
  std::uniform_real_distribution<double> noisy(-6.0, 6.0);
  for (long s = 0; s < window; ++s) {
    double value = 280.0 + quiet(rng);
    if (kind == kFewSteps) value += 10.0 * static_cast<double>((s * 5 / window) % 2);
    if (kind == kNoisy) value = 280.0 + noisy(rng);
    integral.addValue(40000 + s, value);
  }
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

BENCHMARK(BM_Compute2)->ArgsProduct({{300, 1000, 3000}, {kQuiet, kFewSteps, kNoisy}});
BENCHMARK(BM_LiteralCompute2)->ArgsProduct({{300, 1000, 3000}, {kQuiet, kFewSteps, kNoisy}});

}  // namespace

BENCHMARK_MAIN();
