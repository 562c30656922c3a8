// Every program answers --help and --version and refuses an unknown option, as a process: the
// usage on standard output and exit status 0 for --help, its name and the version for
// --version, and for an unknown option a line naming it with the usage on standard error and
// exit status 2 (dayfile_reader, which has options of its own, keeps its usage error, status 1).
// None of them takes an option for a folder or waits on a queue.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/process/process_harness.h"

namespace tolmo {
namespace {

constexpr double kWait = 30.0;

struct Program {
  const char* name;
  const char* path;
};

const Program kPrograms[] = {
    {"engine", ENGINE_PATH},
    {"input_provider", INPUT_PROVIDER_PATH},
    {"emulation_control", EMULATION_CONTROL_PATH},
    {"output_receiver", OUTPUT_RECEIVER_PATH},
    {"make_sample_archive", MAKE_SAMPLE_ARCHIVE_PATH},
    {"replay_batch", REPLAY_BATCH_PATH},
    {"dayfile_reader", DAYFILE_READER_PATH},
};

struct Outcome {
  int status = -1;  // exit status, -1 when it did not exit by itself in time
  std::string out;
  std::string err;
};

class CommandLineTest : public ProgramTest {
 protected:
  Outcome run(const char* program, const std::vector<std::string>& args) {
    std::vector<std::string> shell{"-c", "exec \"$@\" >out.txt 2>err.txt", "sh", program};
    shell.insert(shell.end(), args.begin(), args.end());
    const int status = waitForExit(startProgram("/bin/sh", shell, work_, work_ + "/sh.log"), kWait);
    Outcome outcome;
    outcome.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = readFile(work_ + "/out.txt");
    outcome.err = readFile(work_ + "/err.txt");
    return outcome;
  }
};

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// "usage: NAME" ending its line or followed by the arguments.
bool isUsage(const std::string& text, const char* name) {
  const std::string head = std::string("usage: ") + name;
  return startsWith(text, head) && text.size() > head.size() &&
         (text[head.size()] == ' ' || text[head.size()] == '\n');
}

TEST_F(CommandLineTest, HelpPrintsTheUsageOnStandardOutput) {
  for (const Program& program : kPrograms) {
    const Outcome help = run(program.path, {"--help"});
    EXPECT_EQ(0, help.status) << program.name;
    EXPECT_TRUE(isUsage(help.out, program.name)) << help.out;
    EXPECT_NE(std::string::npos, help.out.find("\n  --version  ")) << help.out;
    EXPECT_EQ("", help.err) << program.name;
  }
  // Not a folder named "--help", and no archive written into one.
  EXPECT_FALSE(fileExists(work_ + "/--help"));
}

TEST_F(CommandLineTest, VersionPrintsTheNameAndTheVersion) {
  for (const Program& program : kPrograms) {
    const Outcome version = run(program.path, {"--version"});
    EXPECT_EQ(0, version.status) << program.name;
    EXPECT_EQ(std::string(program.name) + " " TOLMO_PROJECT_VERSION "\n", version.out);
    EXPECT_EQ("", version.err) << program.name;
  }
}

TEST_F(CommandLineTest, AnUnknownOptionIsAUsageErrorNeverAPath) {
  for (const Program& program : kPrograms) {
    const std::vector<std::string> args = std::string(program.name) == "replay_batch"
                                              ? std::vector<std::string>{"-x", "out"}
                                              : std::vector<std::string>{"-x"};
    const Outcome refused = run(program.path, args);
    EXPECT_EQ("", refused.out) << program.name;
    if (std::string(program.name) == "dayfile_reader") {
      EXPECT_EQ(1, refused.status);
      EXPECT_EQ(
          "incorrect input parameters\nusage:\n"
          "dayfile_reader [--csv|--json|--summary] [--kind KIND] [--task N] [--tz ZONE] day_file\n"
          "dayfile_reader --tasks [--kind KIND] [--task N]\n"
          "dayfile_reader --list [--json] output_folder\n"
          "dayfile_reader --report day_report|-\n"
          "dayfile_reader --levels\n",
          refused.err);
      continue;
    }
    EXPECT_EQ(2, refused.status) << program.name;
    const std::string first = std::string(program.name) + ": unknown option -x\n";
    EXPECT_TRUE(startsWith(refused.err, first) &&
                isUsage(refused.err.substr(first.size()), program.name))
        << refused.err;
  }
  EXPECT_FALSE(fileExists(work_ + "/-x"));
  EXPECT_FALSE(fileExists(work_ + "/out"));
}

}  // namespace
}  // namespace tolmo
