#include "tools/batch_replay.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/time_zone.h"
#include "engine/service/day_files.h"
#include "engine/service/engine_loop.h"
#include "engine/service/folder_lock.h"
#include "tools/archive_file.h"
#include "tools/archive_files.h"
#include "tools/module_lanes.h"
#include "tools/record_pipeline.h"

namespace tolmo {
namespace {

void printUsage(std::ostream& out, const char* program) {
  out << "incorrect input parameters" << std::endl;
  out << "usage:" << std::endl;
  out << program << " archive_path output_folder [output_folders]" << std::endl;
}

}  // namespace

int runBatchReplay(int argc, const char* const argv[], const ModuleFactory& create_modules,
                   std::ostream& out, ProgressSink* progress_sink) {
  if (argc < 3 || std::any_of(argv + 1, argv + argc, [](const char* a) { return *a == '\0'; })) {
    printUsage(out, argc > 0 ? argv[0] : "replay_batch");
    return kBatchNotStarted;
  }
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::string> files;
  if (!collectArchivePaths(argv[1], out, files)) return kBatchNotStarted;
  if (files.empty()) {
    out << "No archive file to replay in " << argv[1] << std::endl;
    return kBatchNotStarted;
  }
  // One engine per output folder, this one included.
  const std::vector<std::string> folders(argv + 2, argv + argc);
  FolderLocks locks;
  if (!locks.lockAll(folders, out)) return kBatchNotStarted;
  g_Settings.initFromFile("settings.xml", out);
  if (hasOffsetChanges(localTimeZone(), std::time(nullptr))) {
    out << kDaylightSavingWarning << std::endl;
  }
  CReportManager clock;
  ModuleList modules = create_modules(&clock, g_Settings);
  // With two modules or more, the first runs on a thread of its own, with a clock of its own.
  CReportManager lane_clock;
  if (modules.size() >= 2)
    modules.front() = std::move(create_modules(&lane_clock, g_Settings).front());
  DayFiles day_files(folders, out);
  day_files.setZone({localZoneName(), &clock.get_TimeZone()});
  DayWriter days(day_files, clock);
  // One thread reads the archive while this one runs each record through the engine's cycle,
  // as if it had come through the input queue.
  RecordPipeline pipeline;
  bool whole = false;
  std::thread reading([&files, &pipeline, &whole, progress_sink] {
    try {
      FileArchiveOpener opener;
      whole = replayWithProgress(files, opener, pipeline, pipeline.log(), progress_sink);
      pipeline.finish();
    } catch (...) {
      pipeline.fail(std::current_exception());
    }
  });
  CTolmoOutput output{};  // the results of each cycle, read by nobody
  long records = 0;
  try {
    std::optional<ModuleLanes> lanes;
    if (modules.size() >= 2) lanes.emplace(clock, lane_clock, days, modules);
    pipeline.drain(out, [&](const CTolmoInput& record) {
      if (lanes) {
        lanes->run(record);
      } else {
        runRecord(clock, days, modules, record, output);
      }
      ++records;
    });
    if (lanes) lanes->wait();
  } catch (...) {
    reading.join();
    throw;
  }
  reading.join();
  days.finish(modules);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  out << "replay_batch: " << records << " records in " << seconds << " s" << std::endl;
  return whole ? kBatchReplayed : kBatchInputLost;
}

}  // namespace tolmo
