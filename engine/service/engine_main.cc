#include "engine/service/engine_main.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/time_zone.h"
#include "engine/runtime/value_check.h"
#include "engine/service/counting_stream.h"
#include "engine/service/day_files.h"
#include "engine/service/engine_end.h"
#include "engine/service/engine_modules.h"
#include "engine/service/file_system.h"
#include "engine/service/folder_lock.h"
#include "engine/service/input_receiver.h"
#include "engine/service/interrupt.h"
#include "engine/service/output_provider.h"
#include "engine/service/record_gate.h"
#include "engine/service/recovery.h"
#include "engine/service/running_day.h"
#include "engine/service/service_watch.h"
#include "engine/service/status_files.h"

namespace tolmo {
namespace {

// The first three lines are the engine's fixed diagnostics; the fourth says what the brackets of
// the third do not: a folder is required.
void printUsage(std::ostream& out, const char* program) {
  out << "incorrect input parameters" << std::endl;
  out << "usage:" << std::endl;
  out << program << " [output_folders]" << std::endl;
  out << program << " output_folder [output_folder ...]: at least one output folder is required"
      << std::endl;
}

void printInterrupt(std::ostream& out) {
  out << std::endl << std::endl;
  out << "interrupt received" << std::endl;
  out << "writing data to report before exiting, please wait" << std::endl;
}

// The running day is written while every module still exists, then saved as complete; then
// the modules go, in list order, and the status is written a last time.
void endModules(DayWriter& days, ModuleList& modules, Recovery* recovery, StatusFiles& status,
                ServiceWatch& watch) {
  watch.ending();
  days.finish(modules);
  if (recovery != nullptr) recovery->ended();
  for (auto& module : modules) module.reset();
  modules.clear();
  status.finish();
}

// Why the cycles stopped: an interrupt, else the queue that reported a failure, else a module.
EngineEnd howCyclesEnded(const CycleOutcome& outcome, const QueueEndpoint& receiver,
                         const QueueEndpoint& provider) {
  if (outcome.interrupted) return EngineEnd::kInterrupted;
  if (receiver.failed()) return EngineEnd::kInputFailed;
  return provider.failed() ? EngineEnd::kOutputFailed : EngineEnd::kModuleStopped;
}

}  // namespace

int engineMain(int argc, char* argv[], const ModuleFactory& create_modules, std::ostream& out) {
  // An empty folder name would put the day files into the file-system root.
  if (argc < 2 || std::any_of(argv + 1, argv + argc, [](const char* f) { return *f == '\0'; })) {
    printUsage(out, argv[0]);
    return 1;
  }
  const std::vector<std::string> folders(argv + 1, argv + argc);
  // Before anything touches a folder or a queue.
  FolderLocks locks;
  if (!locks.lockAll(folders, out)) return endEngine(EngineEnd::kRefused, 0, out);
  if (installInterruptHandler() != 0) {
    printErrnoLine(out, "failed to set interrupt handler, error: ");
    return 1;
  }
  Input_receiver receiver(out);
  Output_provider provider(out);
  CReportManager clock;
  CountingStream warnings(out);  // the lines of warning, whose count the status files tell
  g_Settings.initFromFile("settings.xml", warnings);
  // The days come from the local zone; a backward hour would look like a new day.
  if (hasOffsetChanges(localTimeZone(), std::time(nullptr))) {
    out << kDaylightSavingWarning << std::endl;
  }
  ModuleList modules = create_modules(&clock, g_Settings);
  DayFiles files(folders, warnings);
  files.setZone({localZoneName(), &clock.get_TimeZone()});
  DayWriter days(files, clock);
  ServiceWatch watch({clock, modules, out}, std::chrono::seconds(g_Settings.NoDataWarning));
  watch.watch(files, receiver, provider);
  ValueCheck values(g_Settings.ValueRanges);
  days.setDayWritten([&values, &warnings](const tm& day) {
    const std::string line = values.endDay(day);
    if (!line.empty()) warnings << line << std::endl;
  });
  // The saved state and the journal lie in the first output folder.
  std::unique_ptr<Recovery> recovery;
  if (g_Settings.Recovery != 0) {
    nameIgnoredSavedStates(diskFileSystem(), folders, out);
    recovery = std::make_unique<Recovery>(
        diskFileSystem(), folders.front(), calculationSettings(g_Settings),
        EngineState{clock, days, modules, &values},
        [&](const CTolmoInput& record) {
          CTolmoOutput output{};  // the earlier run sent the outputs of these cycles
          runRecord(clock, days, modules, record, output, &values);
        },
        [&] {
          clock = CReportManager();
          modules = create_modules(&clock, g_Settings);
          values = ValueCheck(g_Settings.ValueRanges);
        },
        out);
    recovery->start();
  }
  RecordGate gate(clock.get_TimeZone(), warnings);
  RunningDay running(days, modules, static_cast<time_t>(g_Settings.LiveInterval), recovery.get());
  StatusFiles status(diskFileSystem(), folders.front(), g_Settings.LiveInterval,
                     {recovery.get(),
                      [&warnings] { return warnings.lines(); },
                      {localZoneName(), &clock.get_TimeZone()}},
                     warnings);

  CycleOutcome outcome{1, false};
  if (receiver.prepare() == 0 && provider.prepare() == 0) {
    watch.ready();
    CTolmoInput input{};
    CTolmoOutput output{};
    outcome = runCycles(Engine{receiver, provider, clock, modules, days, watch.around(&running),
                               &gate, &values, &status},
                        input, output, interruptRequested);
  }
  const EngineEnd end = howCyclesEnded(outcome, receiver, provider);
  if (end == EngineEnd::kInterrupted) {
    printInterrupt(out);
    endModules(days, modules, recovery.get(), status, watch);
    // Both queue names stay for whoever cleans up the replay.
    provider.keepQueueName();
    receiver.keepQueueName();
    return endEngine(end, 0, out);
  }
  provider.clear_mq();
  receiver.clear_mq();
  endModules(days, modules, recovery.get(), status, watch);
  return endEngine(end, outcome.result, out);
}

}  // namespace tolmo
