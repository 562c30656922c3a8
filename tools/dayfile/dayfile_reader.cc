// dayfile_reader: prints a day-data file "brk1_YYYY_MM_DD_TolmoT.dat" as CSV (one row per
// record), JSON (blocks with their result sets and records) or a JSON summary (records replaced
// by their count and the extremes of each value); or, with --tasks and no file, the engine's
// tasks as the CSV table that goes with the samples' CSV; with --list an output folder's days and
// their files, with --report a day report's rows, with --levels the severity rule for figures
// added up elsewhere (the page commands take all of these from here). Exit status: 0 for a whole
// file, 2 for a damaged one or one that is not a day-data file (the blocks before the fault are
// printed, the error goes to standard error as one line), 1 for wrong arguments, a file that
// cannot be read or output that fails. A filter that keeps no block of a whole file is said in
// one line on standard error; the status stays 0.
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/runtime/command_line.h"
#include "engine/runtime/whole_file.h"
#include "tools/dayfile/block_filter.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/day_file_place.h"
#include "tools/dayfile/day_zone.h"
#include "tools/dayfile/folder_listing.h"
#include "tools/dayfile/json_writer.h"
#include "tools/dayfile/level_list.h"
#include "tools/dayfile/task_table.h"

namespace {

constexpr char kProgram[] = "dayfile_reader";
// What a wrong command line prints: every form with every option.
constexpr char kUsageLines[] =
    "incorrect input parameters\nusage:\n"
    "dayfile_reader [--csv|--json|--summary] [--kind KIND] [--task N] [--tz ZONE] day_file\n"
    "dayfile_reader --tasks [--kind KIND] [--task N]\n"
    "dayfile_reader --list [--json] output_folder\n"
    "dayfile_reader --report day_report|-\n"
    "dayfile_reader --levels\n";

enum class Form { kCsv, kJson, kSummary, kTasks };

struct Options {
  Form form = Form::kCsv;
  dayfile::BlockFilter filter;
  std::string path;
  std::optional<std::string> tz;  // --tz: the zone of the day's times, over the zone file's
};

// Reads "[--csv|--json|--summary] [--kind KIND] [--task N] day_file" or "--tasks [--kind KIND]
// [--task N]", options in any order, each at most once; CSV when no form is named. False for a
// wrong command line; `bad_value` then names a refused option value ("bad value for --kind: ...")
// or stays empty.
bool parseArguments(int argc, char** argv, Options* options, std::string* bad_value) {
  bool has_form = false;
  bool has_path = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.empty() || argument[0] != '-') {
      if (has_path) return false;
      options->path = argument;
      has_path = true;
    } else if (argument == "--kind" || argument == "--task") {
      const bool kind = argument == "--kind";
      if (i + 1 == argc || (kind ? options->filter.kind : options->filter.task)) return false;
      const std::string value = argv[++i];
      const std::optional<int32_t> parsed =
          kind ? dayfile::parseKind(value) : dayfile::parseTask(value);
      if (!parsed) {
        *bad_value = "bad value for " + argument + ": \"" + value + "\" (" +
                     (kind ? "pulsation, stratification, 1 or 2" : "a task number") + ")";
        return false;
      }
      (kind ? options->filter.kind : options->filter.task) = parsed;
    } else if (argument == "--tz") {
      if (i + 1 == argc || options->tz) return false;
      options->tz = argv[++i];
      if (!dayfile::zoneNamed(*options->tz, "01.01.2000")) {
        *bad_value = "bad value for --tz: \"" + *options->tz +
                     "\" (an offset such as +03:00, or a zone name such as Europe/Moscow)";
        return false;
      }
    } else {
      if (has_form) return false;
      if (argument == "--csv") {
        options->form = Form::kCsv;
      } else if (argument == "--json") {
        options->form = Form::kJson;
      } else if (argument == "--summary") {
        options->form = Form::kSummary;
      } else if (argument == "--tasks") {
        options->form = Form::kTasks;
      } else {
        return false;
      }
      has_form = true;
    }
  }
  return has_path != (options->form == Form::kTasks);
}

// The bytes of a whole file: a regular file is mapped (an 11 MB day is then read without a copy),
// anything else (a pipe) is read into memory. Failure is the errno of the failing call.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() {
    if (mapped_ != nullptr) ::munmap(mapped_, size_);
  }

  int open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return errno;
    const int error = mapOrRead(file);
    std::fclose(file);
    return error;
  }

  std::string_view bytes() const {
    return mapped_ != nullptr ? std::string_view(static_cast<const char*>(mapped_), size_)
                              : std::string_view(read_);
  }

 private:
  int mapOrRead(std::FILE* file) {
    struct stat status {};
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
      void* mapped = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ,
                            MAP_PRIVATE | MAP_POPULATE, ::fileno(file), 0);
      if (mapped != MAP_FAILED) {
        mapped_ = mapped;
        size_ = static_cast<size_t>(status.st_size);
        return 0;
      }
    }
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) read_.append(buffer, got);
    return std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  }

  void* mapped_ = nullptr;
  size_t size_ = 0;
  std::string read_;
};

// The exit status once the output is written, with at most one line on standard error: output
// that failed (1), the file's fault (2), or a selection that kept no block of a whole file (0: an
// empty selection is valid, a task not calculated that day, but it is said, so that a mistyped
// number is not taken for a quiet day).
int finish(const Options& options, const dayfile::Decoded& decoded) {
  if (!std::cout.flush()) {
    std::cerr << kProgram << ": the output could not be written" << std::endl;
    return 1;
  }
  if (decoded.error) {
    std::cerr << kProgram << ": " << options.path << ": " << decoded.error->message() << std::endl;
    return 2;
  }
  if (options.filter.selects() && decoded.file.blocks.empty()) {
    std::cerr << kProgram << ": " << options.path << ": " << options.filter.noMatchText()
              << std::endl;
  }
  return 0;
}

// The zone of the file's day: the one --tz names, else the zone file's line of the day.
std::optional<dayfile::DayZone> zoneOf(const Options& options, const dayfile::DayFile& file) {
  if (!file.date) return std::nullopt;
  if (options.tz) return dayfile::zoneNamed(*options.tz, *file.date);
  return dayfile::zoneBeside(options.path, *file.date);
}

// The rows of a day report; nothing when it cannot be read.
std::optional<dayfile::ReportRows> readReport(const std::string& path) {
  const std::optional<std::string> report = tolmo::readWholeFile(path);
  if (!report) return std::nullopt;
  return dayfile::reportRows(*report);
}

// What is known beside the day-data file: its place, the rows of its day report and its zone.
dayfile::DayContext contextOf(const Options& options, const dayfile::DayFile& file) {
  dayfile::DayContext context;
  context.place = dayfile::placeOf(options.path);
  if (context.place->report) context.report_rows = readReport(*context.place->report);
  context.zone = zoneOf(options, file);
  return context;
}

// Status 0 when the output could be written, else 1 with the line that says so.
int flushed() {
  if (std::cout.flush()) return 0;
  std::cerr << kProgram << ": the output could not be written" << std::endl;
  return 1;
}

// "--report REPORT|-": the rows of a day report (standard input for "-") as {"rows": {...}}.
// Nothing when the command line does not start with --report.
std::optional<int> reportIfAsked(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--report") return std::nullopt;
  if (argc != 3 || (argv[2][0] == '-' && std::string_view(argv[2]) != "-")) {
    std::cerr << kUsageLines << std::flush;
    return 1;
  }
  const std::string path = argv[2];
  std::optional<dayfile::ReportRows> rows;
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    rows = dayfile::reportRows(text.str());
  } else {
    errno = 0;
    rows = readReport(path);
    if (!rows) {
      std::cerr << kProgram << ": " << path << ": "
                << (errno != 0 ? std::strerror(errno) : "cannot be read") << std::endl;
      return 1;
    }
  }
  std::cout << "{\n  \"rows\": ";
  dayfile::writeReportRows(*rows, std::cout);
  std::cout << "\n}\n";
  return flushed();
}

// "--levels": the severity rule for the figures on standard input (level_list.h). Nothing when
// the command line does not start with --levels.
std::optional<int> levelsIfAsked(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--levels") return std::nullopt;
  if (argc != 2) {
    std::cerr << kUsageLines << std::flush;
    return 1;
  }
  std::string error;
  std::ostringstream levels;
  if (!dayfile::writeLevels(std::cin, levels, &error)) {
    std::cerr << kProgram << ": --levels: " << error << std::endl;
    return 1;
  }
  std::cout << levels.str();
  return flushed();
}

// "--list [--json] OUTPUT_FOLDER": the folder's days and their files, one line a file or JSON.
// Nothing when the command line does not start with --list.
std::optional<int> listIfAsked(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "--list") return std::nullopt;
  bool json = false;
  std::optional<std::string> folder;
  for (int i = 2; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--json" && !json) {
      json = true;
    } else if (!argument.empty() && argument[0] != '-' && !folder) {
      folder = std::string(argument);
    } else {
      folder.reset();
      break;
    }
  }
  if (!folder) {
    std::cerr << kUsageLines << std::flush;
    return 1;
  }
  const std::optional<dayfile::FolderListing> listing = dayfile::listFolder(*folder);
  if (!listing) {
    std::cerr << kProgram << ": " << *folder << ": not a folder that can be read" << std::endl;
    return 1;
  }
  if (json) {
    dayfile::writeListingJson(*listing, std::cout);
  } else {
    dayfile::writeListingText(*listing, std::cout);
  }
  if (!std::cout.flush()) {
    std::cerr << kProgram << ": the output could not be written" << std::endl;
    return 1;
  }
  return 0;
}

// The engine's tasks the filter keeps, with status 0, or 1 when the output failed. A filter
// that keeps no task is said in one line, as for a day file.
int printTasks(const Options& options) {
  const size_t rows = dayfile::writeTaskTable(options.filter, std::cout);
  if (!std::cout.flush()) {
    std::cerr << kProgram << ": the output could not be written" << std::endl;
    return 1;
  }
  if (rows == 0) {
    const char* kind = options.filter.kind ? dayfile::kindName(*options.filter.kind) : nullptr;
    std::cerr << kProgram << ": the engine has no " << (kind ? std::string(kind) + " " : "")
              << "task " << options.filter.task.value_or(0) << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const tolmo::ProgramHelp help{
      kProgram,
      "usage: dayfile_reader [--csv|--json|--summary] [--kind KIND] [--task N] [--tz ZONE] "
      "DAY_FILE\n"
      "       dayfile_reader --tasks [--kind KIND] [--task N]\n"
      "       dayfile_reader --list [--json] OUTPUT_FOLDER\n"
      "       dayfile_reader --report DAY_REPORT|-\n"
      "       dayfile_reader --levels\n"
      "Prints a day-data file (brk1_YYYY_MM_DD_TolmoT.dat) as CSV, one row per record (the\n"
      "default), as JSON, its blocks with their result sets and records, or as a JSON summary;\n"
      "or the engine's tasks, the table that goes with the CSV.\n"
      "  --csv      CSV: timestamp, task, tag, kind, point and the values of each record\n"
      "  --json     JSON\n"
      "  --summary  JSON with, instead of each block's records, their count and the minimum\n"
      "             and maximum of each value with its second\n"
      "  --tasks    the engine's tasks as CSV: tag, title, alarm tag, limit or permitted\n"
      "             number, and the unit of each value column of the CSV\n"
      "  --kind KIND\n"
      "             only the blocks of that kind: pulsation (or 1), stratification (or 2)\n"
      "  --task N   only the blocks of task number N\n"
      "  --tz ZONE  the zone of the day's times, for a file written before the engine wrote\n"
      "             its zone file: an offset (+03:00) or a zone name (Europe/Moscow)\n"
      "  --list     the days of an output folder with their files: reports, day-data files,\n"
      "             numbered copies, the running day's files and the pages; a line each, or\n"
      "             JSON with --json\n"
      "  --report   the rows of a day report (brk1_YYYY_MM_DD_TolmoT.tol, - for standard\n"
      "             input) as JSON: each task's tag with its time and number\n"
      "  --levels   the severity rule for figures added up elsewhere: lines \"USED WHOLE\n"
      "             [REGISTERED]\" on standard input (WHOLE - for none, REGISTERED 1 for an\n"
      "             exceedance registered), their percentages and levels as JSON\n",
      true};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  if (const auto listed = listIfAsked(argc, argv)) return *listed;
  if (const auto reported = reportIfAsked(argc, argv)) return *reported;
  if (const auto levelled = levelsIfAsked(argc, argv)) return *levelled;
  Options options;
  std::string bad_value;
  if (!parseArguments(argc, argv, &options, &bad_value)) {
    if (!bad_value.empty()) std::cerr << kProgram << ": " << bad_value << '\n';
    std::cerr << kUsageLines << std::flush;
    return 1;
  }
  if (options.form == Form::kTasks) return printTasks(options);
  FileBytes file;
  errno = 0;
  if (const int error = file.open(options.path); error != 0) {
    std::cerr << kProgram << ": " << options.path << ": " << std::strerror(error) << std::endl;
    return 1;
  }
  std::ios::sync_with_stdio(false);
  dayfile::Decoded decoded = dayfile::decodeDayFile(
      file.bytes(),
      options.form == Form::kSummary ? dayfile::Records::kSummarized : dayfile::Records::kKept);
  dayfile::keepMatching(options.filter, decoded.file);
  switch (options.form) {
    case Form::kCsv:
      dayfile::writeCsv(decoded.file, std::cout, zoneOf(options, decoded.file));
      break;
    case Form::kJson:
      dayfile::writeJson(decoded.file, decoded.error, std::cout, dayfile::JsonForm::kRecords,
                         contextOf(options, decoded.file));
      break;
    case Form::kSummary:
      dayfile::writeJson(decoded.file, decoded.error, std::cout, dayfile::JsonForm::kSummary,
                         contextOf(options, decoded.file));
      break;
    case Form::kTasks:  // printed without a file
      break;
  }
  return finish(options, decoded);
}
