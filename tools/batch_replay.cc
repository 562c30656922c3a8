#include "tools/batch_replay.h"

#include <algorithm>
#include <chrono>
#include <ctime>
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
    pipeline.drain(out, [&](const CTolmoInput& record) {
      runRecord(clock, days, modules, record, output);
      ++records;
    });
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
