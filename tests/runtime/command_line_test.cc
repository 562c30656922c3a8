// The options every program answers: which arguments are options, and what each answer prints
// where.
#include "engine/runtime/command_line.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tolmo {
namespace {

// The help text is the program's usage line followed by the two common option lines; the cases
// below expect help output to be exactly this, so the usage comes first and the option lines after
// it.
const char kUsage[] = "usage: tool FOLDER\n";
const char kHelp[] =
    "usage: tool FOLDER\n  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Prepends "tool" as argv[0], so each case lists only real arguments. Standard output and error go
// to separate string streams, so each case can check what was printed where.
Answer answer(std::vector<const char*> args, bool checks_own_options = false) {
  args.insert(args.begin(), "tool");
  std::ostringstream out;
  std::ostringstream err;
  const ProgramHelp help{"tool", kUsage, checks_own_options};
  const std::optional<int> status =
      answerCommonOptions(static_cast<int>(args.size()), args.data(), help, out, err);
  return {status, out.str(), err.str()};
}

// A status of nullopt means the arguments are left to the program. An unknown option gives status
// 2, nothing on standard output, and the error line followed by the full help on standard error.
TEST(CommonOptionsTest, EachArgumentAnsweredOrLeftToTheProgram) {
  struct Case {
    std::vector<const char*> args;
    std::optional<int> status;
    std::string out;
    std::string err;
  } const cases[] = {
      {{}, std::nullopt, "", ""},
      {{"out"}, std::nullopt, "", ""},
      {{"-"}, std::nullopt, "", ""},        // not an option: left to the program
      {{"-5", "x"}, std::nullopt, "", ""},  // a negative number neither
      {{"--help"}, 0, kHelp, ""},
      {{"out", "--help"}, 0, kHelp, ""},
      {{"-x", "--help"}, 0, kHelp, ""},  // help wins over an unknown option
      {{"--version"}, 0, std::string("tool ") + systemVersion() + "\n", ""},
      {{"-x"}, 2, "", std::string("tool: unknown option -x\n") + kHelp},
      {{"out", "--all"}, 2, "", std::string("tool: unknown option --all\n") + kHelp},
  };
  for (const Case& c : cases) {
    const Answer got = answer(c.args);
    // Failures are labelled by the first argument only, or "(none)" for an empty list.
    const std::string line = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(c.status, got.status) << line;
    EXPECT_EQ(c.out, got.out) << line;
    EXPECT_EQ(c.err, got.err) << line;
  }
}

// With checks_own_options set, even an unknown option such as -x is left to the program, but
// --help is still answered with status 0.
TEST(CommonOptionsTest, AProgramWithOptionsOfItsOwnAnswersTheOthersItself) {
  EXPECT_EQ(std::nullopt, answer({"--json", "file"}, true).status);
  EXPECT_EQ(std::nullopt, answer({"-x", "file"}, true).status);
  EXPECT_EQ(0, answer({"--json", "--help"}, true).status);
}

TEST(CommonOptionsTest, TheVersionIsTheProjectsMajorMinorPatch) {
  EXPECT_STREQ(TOLMO_PROJECT_VERSION, systemVersion());
  EXPECT_TRUE(std::regex_match(systemVersion(), std::regex(R"(\d+\.\d+\.\d+)")));
}

}  // namespace
}  // namespace tolmo
