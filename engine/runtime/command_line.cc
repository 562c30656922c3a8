/*
 * Answers --help and --version for every program, then, unless the program checks its own options,
 * rejects the first argument that looks like an option.
 */
#include "engine/runtime/command_line.h"

#include <cctype>
#include <cstring>

namespace tolmo {

namespace {

// An empty argument fails the first test, so argument[1] is read only after a '-'; "-" and "-5"
// are not options.
bool isOption(const char* argument) {
  return argument[0] == '-' &&
         (argument[1] == '-' || std::isalpha(static_cast<unsigned char>(argument[1])) != 0);
}

void printHelp(const ProgramHelp& help, std::ostream& out) {
  out << help.usage << "  --help     print this text and exit\n"
      << "  --version  print the version and exit\n"
      << std::flush;
}

}  // namespace

const char* systemVersion() { return TOLMO_VERSION; }

std::optional<int> answerCommonOptions(int argc, const char* const argv[],
                                       const ProgramHelp& help, std::ostream& out,
                                       std::ostream& err) {
  // All arguments are scanned for --help and --version first, so "--bogus --help" still prints the
  // help with status 0.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      printHelp(help, out);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      out << help.program << ' ' << systemVersion() << std::endl;
      return 0;
    }
  }
  if (help.checks_own_options) return std::nullopt;
  for (int i = 1; i < argc; ++i) {
    if (!isOption(argv[i])) continue;
    err << help.program << ": unknown option " << argv[i] << '\n';
    printHelp(help, err);
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace tolmo
