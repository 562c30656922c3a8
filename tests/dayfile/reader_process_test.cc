// The dayfile_reader program run as a process on day files written to a temporary folder: what
// it prints on standard output and standard error, and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/dayfile/sample_files.h"
#include "tests/support/day_file_bytes.h"
#include "tests/support/files.h"

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

using tolmo::test::readFile;

class ReaderProgram : public testing::Test {
 protected:
  std::string writeFile(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  Outcome run(const std::string& arguments) {
    const std::string out = folder_ + "out.txt";
    const std::string err = folder_ + "err.txt";
    const std::string command =
        std::string("'") + DAYFILE_READER_PATH + "' " + arguments + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << command;
    return {WEXITSTATUS(status), readFile(out), readFile(err)};
  }

  const std::string folder_ = testing::TempDir();
};

TEST_F(ReaderProgram, PrintsAWholeFileAndExitsWithZero) {
  const std::string path = writeFile("brk1_2024_03_15_TolmoT.dat", dayfile_test::fullDay());
  const Outcome csv = run("--csv " + path);
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out, dayfile_test::kFullDayCsv);
  EXPECT_EQ(csv.err, "");
  const Outcome json = run("--json " + path);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, dayfile_test::kFullDayJson);
  const Outcome plain = run(path);  // CSV when no form is named
  EXPECT_EQ(plain.out, dayfile_test::kFullDayCsv);
}

// Cut inside the second record of block 2: block 1 is printed, block 2 not at all, and one
// error line names the file, the offset and the expectation.
TEST_F(ReaderProgram, PrintsTheBlocksBeforeAFaultThenOneErrorLineAndExitsWithTwo) {
  const std::string path =
      writeFile("cut_TolmoT.dat", tolmo::test::cut(dayfile_test::twoBlocks(), 150));
  const std::string error_line =
      "dayfile_reader: " + path +
      ": byte 118: expected the record count of block 2 (stratification task 7): records of 20 "
      "bytes, at most 1 in the 28 bytes left, found 2\n";
  const Outcome csv = run("--csv " + path);
  EXPECT_EQ(csv.status, 2);
  EXPECT_EQ(csv.out,
            "date,kind,task,title,second,time,value1,value2\n"
            "01.02.2024,1,5,Трубопровод питательной воды перед ПГ 1 низ,100,00:01:40,1,0\n");
  EXPECT_EQ(csv.err, error_line);
  const Outcome json = run("--json " + path);
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.out.find("\"error\": {\"offset\": 118, "), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\"task\": 7"), std::string::npos) << json.out;
  EXPECT_EQ(json.err, error_line);
}

// A cut date head, and a file the engine could not write at all (it always writes the date).
TEST_F(ReaderProgram, DamagedDateHeadPrintsNoRows) {
  const struct {
    const char* name;
    const char* bytes;
    const char* fault;
  } cases[] = {
      {"cut_TolmoT.dat", "15.03.20",
       "byte 0: expected 10 bytes of the date head DD.MM.YYYY, found only 8 bytes before the end "
       "of the file"},
      {"empty_TolmoT.dat", "", "byte 0: expected the date head DD.MM.YYYY, found an empty file"},
  };
  for (const auto& c : cases) {
    const std::string path = writeFile(c.name, c.bytes);
    const Outcome csv = run(path);
    EXPECT_EQ(csv.status, 2) << c.name;
    EXPECT_EQ(csv.out, "date,kind,task,title,second,time\n") << c.name;
    EXPECT_EQ(csv.err, "dayfile_reader: " + path + ": " + c.fault + "\n") << c.name;
  }
}

TEST_F(ReaderProgram, WrongArgumentsPrintTheUsageAndExitWithOne) {
  const std::string path = writeFile("usage_TolmoT.dat", "");
  const std::string wrong[] = {"", "--xml " + path, "--csv", "--csv " + path + " extra"};
  for (const std::string& arguments : wrong) {
    const Outcome usage = run(arguments);
    EXPECT_EQ(usage.status, 1) << arguments;
    EXPECT_EQ(usage.out, "") << arguments;
    EXPECT_EQ(usage.err,
              "incorrect input parameters\nusage:\ndayfile_reader [--csv|--json] day_file\n")
        << arguments;
  }
}

TEST_F(ReaderProgram, MissingFileExitsWithOne) {
  const Outcome missing = run(folder_ + "no_such_TolmoT.dat");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "dayfile_reader: " + folder_ + "no_such_TolmoT.dat: No such file or directory\n");
}

}  // namespace
