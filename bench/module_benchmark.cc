// One record through each calculation module, on the realistic plant day (bench/realistic_day.h)
// from 10:00 on, after an hour of records has filled every integrator: the cost per record the
// engine pays for each module in steady running. The clock advances as the engine advances it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/realistic_day.h"
#include "engine/pulsation/tpulse_module.h"
#include "engine/runtime/report_manager.h"
#include "engine/stratification/stratification_module.h"

namespace tolmo {
namespace {

constexpr time_t kNine = 1331110800;  // 2012-03-07 09:00:00 UTC
constexpr int kWarmUp = 3600;

template <class Module>
void runRecords(benchmark::State& state) {
  CReportManager clock(utcTimeZone());
  CSettings settings;
  Module module(&clock, settings, nullptr);
  CTolmoOutput output{};
  time_t time = kNine;
  auto step = [&] {
    const CTolmoInput input = realisticRecord(time++);
    clock.updateCurrentTime(input.time);
    module.run(input, &output);
  };
  for (int i = 0; i < kWarmUp; ++i) step();
  for (auto _ : state) {
    state.PauseTiming();
    const CTolmoInput input = realisticRecord(time++);
    clock.updateCurrentTime(input.time);
    state.ResumeTiming();
    module.run(input, &output);
  }
  benchmark::DoNotOptimize(output);
}

void BM_PulsationModuleRecord(benchmark::State& state) { runRecords<CPulseModule>(state); }
void BM_StratificationModuleRecord(benchmark::State& state) {
  runRecords<CStratificationModule>(state);
}

BENCHMARK(BM_PulsationModuleRecord)->Iterations(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StratificationModuleRecord)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolmo

BENCHMARK_MAIN();
