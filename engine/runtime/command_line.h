// The options every program of the system answers before it looks at its own arguments:
//   --help     its usage on standard output, exit status 0;
//   --version  its name and the system's version on standard output, exit status 0;
// and any other argument that starts with '-' is a usage error: a line naming it and the usage
// on standard error, exit status 2 (never taken for a path or a folder). An option is '-' followed
// by a letter or a second '-': "-", "-5" and the like are left to the program, as is everything
// else; its own usage lines and exit statuses stay.
#ifndef TOLMO_ENGINE_RUNTIME_COMMAND_LINE_H_
#define TOLMO_ENGINE_RUNTIME_COMMAND_LINE_H_

#include <optional>
#include <ostream>
#include <string>

namespace tolmo {

// The system's version, "major.minor.patch".
const char* systemVersion();

// How a program is called, for --help: `usage` its whole lines, before the two common options.
struct ProgramHelp {
  const char* program;
  std::string usage;
  // The program has options of its own and answers any other itself (its usage error stays).
  bool checks_own_options = false;
};

// The exit status when the command line was answered here, nothing when the program goes on.
std::optional<int> answerCommonOptions(int argc, const char* const argv[],
                                       const ProgramHelp& help, std::ostream& out,
                                       std::ostream& err);

constexpr int kUsageError = 2;

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_COMMAND_LINE_H_
