// dayfile_reader: prints a day-data file "brk1_YYYY_MM_DD_TolmoT.dat" as CSV (one row per
// record) or JSON (blocks with their result sets and records). Exit status: 0 for a whole file,
// 2 for a damaged one (the blocks before the fault are printed, the error goes to standard
// error as one line), 1 for wrong arguments, a file that cannot be read or output that fails.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "engine/runtime/command_line.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"

namespace {

constexpr char kProgram[] = "dayfile_reader";

struct Options {
  bool json = false;
  std::string path;
};

// "[--csv|--json] day_file"; CSV when no form is named.
std::optional<Options> parseArguments(int argc, char** argv) {
  if (argc == 2 && argv[1][0] != '-') return Options{false, argv[1]};
  if (argc != 3) return std::nullopt;
  const std::string form = argv[1];
  if (form != "--csv" && form != "--json") return std::nullopt;
  return Options{form == "--json", argv[2]};
}

// The whole file, or the errno of the failing call.
int readWholeFile(const std::string& path, std::string* bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno;
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->append(buffer, got);
  const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  std::fclose(file);
  return error;
}

}  // namespace

int main(int argc, char** argv) {
  const tolmo::ProgramHelp help{kProgram,
                                "usage: dayfile_reader [--csv|--json] DAY_FILE\n"
                                "Prints a day-data file (brk1_YYYY_MM_DD_TolmoT.dat) as CSV, one row\n"
                                "per record (the default), or as JSON, its blocks with their result\n"
                                "sets and records.\n"
                                "  --csv      CSV\n"
                                "  --json     JSON\n",
                                true};
  if (const auto answered = tolmo::answerCommonOptions(argc, argv, help, std::cout, std::cerr)) {
    return *answered;
  }
  const std::optional<Options> options = parseArguments(argc, argv);
  if (!options) {
    std::cerr << "incorrect input parameters\nusage:\n"
              << kProgram << " [--csv|--json] day_file" << std::endl;
    return 1;
  }
  std::string bytes;
  errno = 0;
  if (const int error = readWholeFile(options->path, &bytes); error != 0) {
    std::cerr << kProgram << ": " << options->path << ": " << std::strerror(error) << std::endl;
    return 1;
  }
  std::ios::sync_with_stdio(false);
  const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes);
  if (options->json) {
    dayfile::writeJson(decoded.file, decoded.error, std::cout);
  } else {
    dayfile::writeCsv(decoded.file, std::cout);
  }
  if (!std::cout.flush()) {
    std::cerr << kProgram << ": the output could not be written" << std::endl;
    return 1;
  }
  if (decoded.error) {
    std::cerr << kProgram << ": " << options->path << ": " << decoded.error->message() << std::endl;
    return 2;
  }
  return 0;
}
