// The dayfile_reader program run as a process on day files written to a temporary folder: what
// it prints on standard output and standard error, and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// The usage lines of a wrong command line: every option named.
constexpr char kUsage[] =
    "incorrect input parameters\nusage:\n"
    "dayfile_reader [--csv|--json|--summary] [--kind KIND] [--task N] [--tz ZONE] day_file\n"
    "dayfile_reader --tasks [--kind KIND] [--task N]\n"
    "dayfile_reader --list [--json] output_folder\n"
    "dayfile_reader --report day_report|-\n"
    "dayfile_reader --levels\n";

// An expected document of the in-process writer, which knows no place of the file, with the
// "files" member the program prints for the file.
std::string withFiles(std::string json, const std::string& files) {
  const std::string unknown = "\"files\": null";
  json.replace(json.find(unknown), unknown.size(), "\"files\": " + files);
  return json;
}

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

TEST_F(ReaderProgram, ListsAFolderOrSaysWhyNot) {
  const std::string folder = folder_ + "listed/";
  std::filesystem::create_directories(folder + "brk1_2012_03");
  std::ofstream(folder + "brk1_2012_03/brk1_2012_03_07_TolmoT.dat") << "07.03.2012";
  const Outcome text = run("--list " + folder);
  EXPECT_EQ(0, text.status);
  EXPECT_EQ("2012-03-07 data brk1_2012_03/brk1_2012_03_07_TolmoT.dat\n", text.out);
  EXPECT_EQ("", text.err);
  const Outcome json = run("--list --json " + folder);
  EXPECT_EQ(0, json.status);
  EXPECT_NE(std::string::npos,
            json.out.find("\"data\": \"brk1_2012_03/brk1_2012_03_07_TolmoT.dat\""));

  struct Case {
    const char* arguments;
    const char* err;
  } const cases[] = {
      {"--list", kUsage},
      {"--list --json", kUsage},
      {"--list --csv FOLDER", kUsage},
      {"--list FOLDER FOLDER", kUsage},
      {"--list FOLDER/none", "dayfile_reader: FOLDER/none: not a folder that can be read\n"},
  };
  for (const Case& c : cases) {
    std::string arguments = c.arguments, err = c.err;
    for (std::string* line : {&arguments, &err}) {
      for (size_t at = line->find("FOLDER"); at != std::string::npos; at = line->find("FOLDER")) {
        line->replace(at, 6, folder_ + "listed");
      }
    }
    const Outcome outcome = run(arguments);
    EXPECT_EQ(1, outcome.status) << c.arguments;
    EXPECT_EQ("", outcome.out) << c.arguments;
    EXPECT_EQ(err, outcome.err) << c.arguments;
  }
}

TEST_F(ReaderProgram, PrintsAWholeFileAndExitsWithZero) {
  const std::string path = writeFile("brk1_2024_03_15_TolmoT.dat", dayfile_test::fullDay());
  const Outcome csv = run("--csv " + path);
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out, dayfile_test::kFullDayCsv);
  EXPECT_EQ(csv.err, "");
  const Outcome json = run("--json " + path);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out,
            withFiles(dayfile_test::kFullDayJson, "{\"running\": false, \"report\": \"" + folder_ +
                                                      "brk1_2024_03_15_TolmoT.tol\", \"page\": \"" +
                                                      folder_ + "brk1_2024_03_15_charts\"}"));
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
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n"
            "2024-02-01T00:01:40,5,10LAB10EU903_XQ01,pulsation,0,,1,0\n");
  EXPECT_EQ(csv.err, error_line);
  const Outcome json = run("--json " + path);
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.out.find("\"error\": {\"offset\": 118, "), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\"task\": 7"), std::string::npos) << json.out;
  EXPECT_EQ(json.err, error_line);
}

// The summary keeps the document's damage handling: the summaries of the blocks before the
// fault, the error in the document and on standard error, exit status 2. summaryDay() cut at
// 160 leaves 30 bytes after the record count of block 2 at 126, room for one of its two records.
TEST_F(ReaderProgram, SummaryOfAWholeAndOfADamagedFile) {
  const std::string whole = writeFile("summary_TolmoT.dat", dayfile_test::summaryDay());
  const Outcome summary = run("--summary " + whole);
  EXPECT_EQ(summary.status, 0);
  // Not a name the engine writes: the report and the page by the name itself.
  EXPECT_EQ(summary.out, withFiles(dayfile_test::kSummaryDayJson,
                                   "{\"running\": false, \"report\": \"" + folder_ +
                                       "summary_TolmoT.tol\", \"page\": \"" + folder_ +
                                       "summary_TolmoT_charts\"}"));
  EXPECT_EQ(summary.err, "");

  const std::string damaged =
      writeFile("summary_cut_TolmoT.dat", tolmo::test::cut(dayfile_test::summaryDay(), 160));
  const Outcome cut = run("--summary " + damaged);
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(cut.err, "dayfile_reader: " + damaged +
                         ": byte 126: expected the record count of block 2 (stratification "
                         "task 7): records of 20 bytes, at most 1 in the 30 bytes left, found 2\n");
  EXPECT_NE(cut.out.find("\"record_count\": 4,"), std::string::npos) << cut.out;
  EXPECT_EQ(cut.out.find("\"task\": 7"), std::string::npos) << cut.out;
  EXPECT_NE(cut.out.find("\"error\": {\"offset\": 126, "), std::string::npos) << cut.out;
  EXPECT_EQ(cut.out.find("\"records\""), std::string::npos) << cut.out;

  const Outcome empty = run("--summary " + writeFile("summary_empty_TolmoT.dat", ""));
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.out.find("\"blocks\": [],"), std::string::npos) << empty.out;
}

// Both JSON forms read the day report beside the file: nozzle 5's row gives its full cycles, 85
// of its 100 permitted, a warning.
TEST_F(ReaderProgram, BothJsonFormsTakeTheTasksRowFromTheReportBeside) {
  const std::string path = writeFile("reported_TolmoT.dat", dayfile_test::summaryDay());
  writeFile("reported_TolmoT.tol",
            "10LAB10EU903_XQ01             2012.03.07_23:50:01      85                   100\n");
  for (const std::string form : {"--summary ", "--json "}) {
    const Outcome summary = run(form + path);
    EXPECT_EQ(summary.status, 0) << form;
    EXPECT_NE(summary.out.find(
                  "\"report\": {\"time\": \"2012.03.07_23:50:01\", \"timestamp\": "
                  "\"2012-03-07T23:50:01\", \"number\": 85},\n"
                  "      \"used\": 85,\n      \"percent\": 85,\n      \"level\": \"warning\"\n"),
              std::string::npos)
        << form << summary.out;
  }
}

// The report's rows, from a file or from standard input, for the page commands; the rows of a
// report beside a day file are in both JSON forms too.
TEST_F(ReaderProgram, ReportRowsFromAFileOrStandardInput) {
  const std::string report = writeFile(
      "rows_TolmoT.tol",
      "Отчет\n"
      "10LAB10EU903_XQ01             2012.03.07_23:50:01      85                   100\n"
      "10JEF10FM903_XQ01             нет данных               0                    60\n"
      "10JEF10EK926_XQ01             Число циклов\n"
      "10LAB10EU903_XQ01             2012.03.07_23:59:00      86                   100\n");
  const std::string rows =
      "{\n  \"rows\": {\n"
      "    \"10JEF10FM903_XQ01\": {\"time\": null, \"timestamp\": null, \"number\": 0},\n"
      "    \"10LAB10EU903_XQ01\": {\"time\": \"2012.03.07_23:59:00\", \"timestamp\": "
      "\"2012-03-07T23:59:00\", \"number\": 86}\n"
      "  }\n}\n";
  const Outcome from_file = run("--report " + report);
  EXPECT_EQ(0, from_file.status);
  EXPECT_EQ(rows, from_file.out);
  EXPECT_EQ("", from_file.err);
  const Outcome from_input = run("--report - <" + report);
  EXPECT_EQ(0, from_input.status);
  EXPECT_EQ(rows, from_input.out);

  const Outcome missing = run("--report " + folder_ + "none.tol");
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ("", missing.out);
  EXPECT_EQ("dayfile_reader: " + folder_ + "none.tol: No such file or directory\n", missing.err);
  for (const char* wrong : {"--report", "--report a b", "--report --json"}) {
    const Outcome refused = run(wrong);
    EXPECT_EQ(1, refused.status) << wrong;
    EXPECT_EQ(kUsage, refused.err) << wrong;
  }

  const std::string day = writeFile("rows_TolmoT.dat", dayfile_test::summaryDay());
  const Outcome summary = run("--summary " + day);
  EXPECT_NE(std::string::npos,
            summary.out.find("\n  \"report_rows\": {\n    \"10JEF10FM903_XQ01\": "))
      << summary.out;
}

// The severity rule for figures added up elsewhere: past the whole or registered an alarm, from
// 80 % a warning, by magnitude; a line that is no figure is named and nothing is printed.
TEST_F(ReaderProgram, LevelsOfFiguresOnStandardInput) {
  const std::string figures = writeFile("figures.txt",
                                        "96 100\n"
                                        "160 200 0\n"
                                        "159 200\n"
                                        "-45.5 40\n"
                                        "10 40 1\n"
                                        "- 40 1\n"
                                        "5 -\n");
  const Outcome levels = run("--levels <" + figures);
  EXPECT_EQ(0, levels.status);
  EXPECT_EQ(
      "{\"warning_percent\": 80,\n"
      " \"no_data_text\": \"нет данных\",\n"
      " \"levels\": [\n"
      "  {\"percent\": 96, \"level\": \"warning\"},\n"
      "  {\"percent\": 80, \"level\": \"warning\"},\n"
      "  {\"percent\": 79.5, \"level\": \"ok\"},\n"
      "  {\"percent\": 113.75, \"level\": \"alarm\"},\n"
      "  {\"percent\": 25, \"level\": \"alarm\"},\n"
      "  {\"percent\": null, \"level\": \"alarm\"},\n"
      "  {\"percent\": null, \"level\": \"ok\"}\n"
      " ]}\n",
      levels.out);
  EXPECT_EQ("", levels.err);
  const Outcome none = run("--levels </dev/null");
  EXPECT_EQ("{\"warning_percent\": 80,\n \"no_data_text\": \"нет данных\",\n \"levels\": []}\n",
            none.out);

  const struct {
    const char* input;
    int line;
  } wrong[] = {{"96\n", 1},
               {"96 100\n96 100 2\n", 2},
               {"96 100 0 1\n", 1},
               {"nan 100\n", 1},
               {"96 hundred\n", 1}};
  for (const auto& c : wrong) {
    const Outcome refused = run("--levels <" + writeFile("wrong.txt", c.input));
    EXPECT_EQ(1, refused.status) << c.input;
    EXPECT_EQ("", refused.out) << c.input;
    EXPECT_EQ("dayfile_reader: --levels: line " + std::to_string(c.line) +
                  ": expected USED WHOLE [REGISTERED]\n",
              refused.err)
        << c.input;
  }
  EXPECT_EQ(kUsage, run("--levels --json").err);
}

// Each form prints only the blocks the filters match. fullDay() holds pulsation tasks 1 and 17,
// then stratification tasks 7 and 2; the CSV rows are those of kFullDayCsv.
TEST_F(ReaderProgram, KindAndTaskFiltersApplyToEveryForm) {
  const std::string path = writeFile("filter_TolmoT.dat", dayfile_test::fullDay());
  const std::string header =
      "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n";
  const std::string stratification_row =
      "2024-03-15T01:30:00,7,10JEC11FM902_XQ01,stratification,0,45.5,,\n";
  const std::string task17_row = "2024-03-15T23:59:59,17,10JEF10EU911_XQ01,pulsation,0,,nan,0.1\n";
  const std::string none = "dayfile_reader: " + path + ": ";
  const struct {
    std::string arguments;
    std::string csv;
    std::string err;  // a selection that keeps no block is said, the status stays 0
  } csv_cases[] = {
      {"--kind stratification", header + stratification_row, ""},  // task 2 has no record
      {"--kind 2 --csv", header + stratification_row, ""},
      {"--task 17 --kind pulsation", header + task17_row, ""},
      {"--task 2", header, ""},  // a block without records is a match
      {"--kind 1 --task 7", header, none + "no block of pulsation task 7\n"},
      {"--task 5", header, none + "no block of task 5\n"},
  };
  for (const auto& c : csv_cases) {
    const Outcome filtered = run(c.arguments + " " + path);
    EXPECT_EQ(filtered.status, 0) << c.arguments;
    EXPECT_EQ(filtered.out, c.csv) << c.arguments;
    EXPECT_EQ(filtered.err, c.err) << c.arguments;
  }
  const struct {
    std::string arguments;
    std::vector<std::string> tasks;  // the "task" members of the document, in order
    std::string err;
  } json_cases[] = {
      {"--json --kind pulsation", {"1", "17"}, ""},
      {"--kind stratification --summary", {"7", "2"}, ""},
      {"--summary --task 2", {"2"}, ""},
      {"--json --task 16", {}, none + "no block of task 16\n"},
      {"--summary --kind 2 --task 99", {}, none + "no block of stratification task 99\n"},
  };
  for (const auto& c : json_cases) {
    const Outcome filtered = run(c.arguments + " " + path);
    EXPECT_EQ(filtered.status, 0) << c.arguments;
    std::vector<std::string> tasks;
    const std::string member = "\n      \"task\": ";
    for (size_t at = filtered.out.find(member); at != std::string::npos;
         at = filtered.out.find(member, at + 1)) {
      const size_t start = at + member.size();
      tasks.push_back(filtered.out.substr(start, filtered.out.find(',', start) - start));
    }
    EXPECT_EQ(tasks, c.tasks) << c.arguments << "\n" << filtered.out;
    EXPECT_NE(filtered.out.find("\"error\": null\n}\n"), std::string::npos) << c.arguments;
    EXPECT_EQ(filtered.err, c.err) << c.arguments;
  }
  // A day without a block of the kind at all.
  const std::string head_only = writeFile("head_only_TolmoT.dat", "07.03.2012");
  const Outcome no_kind = run("--kind pulsation " + head_only);
  EXPECT_EQ(no_kind.status, 0);
  EXPECT_EQ(no_kind.out, header);
  EXPECT_EQ(no_kind.err, "dayfile_reader: " + head_only + ": no pulsation block\n");
}

// A filter hides blocks, never the damage: the fault is still reported with exit status 2, and it
// is the only line.
TEST_F(ReaderProgram, FilteredDamagedFileStillExitsWithTwo) {
  const std::string path =
      writeFile("filter_cut_TolmoT.dat", tolmo::test::cut(dayfile_test::twoBlocks(), 150));
  const Outcome csv = run("--kind stratification " + path);
  EXPECT_EQ(csv.status, 2);
  EXPECT_EQ(csv.out,
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n");
  // The fault is the one line: the block the filter looks for may lie behind it.
  const std::string fault = "dayfile_reader: " + path + ": byte 118: expected the record count";
  EXPECT_EQ(csv.err.rfind(fault, 0), 0u) << csv.err;
  EXPECT_EQ(csv.err.find('\n'), csv.err.size() - 1) << csv.err;
  const Outcome summary = run("--summary --task 5 " + path);
  EXPECT_EQ(summary.status, 2);
  EXPECT_NE(summary.out.find("\"error\": {\"offset\": 118, "), std::string::npos) << summary.out;
}

// A value that names no kind or no task number: a line naming it, then the usage, status 1.
TEST_F(ReaderProgram, BadFilterValueIsAUsageErrorThatNamesIt) {
  const std::string path = writeFile("bad_filter_TolmoT.dat", dayfile_test::fullDay());
  const struct {
    std::string arguments;
    std::string line;
  } cases[] = {
      {"--kind mcp " + path,
       "dayfile_reader: bad value for --kind: \"mcp\" (pulsation, stratification, 1 or 2)\n"},
      {"--kind 5 --json " + path,
       "dayfile_reader: bad value for --kind: \"5\" (pulsation, stratification, 1 or 2)\n"},
      {"--summary --task seven " + path,
       "dayfile_reader: bad value for --task: \"seven\" (a task number)\n"},
      {"--task 99999999999 " + path,
       "dayfile_reader: bad value for --task: \"99999999999\" (a task number)\n"},
  };
  for (const auto& c : cases) {
    const Outcome refused = run(c.arguments);
    EXPECT_EQ(refused.status, 1) << c.arguments;
    EXPECT_EQ(refused.out, "") << c.arguments;
    EXPECT_EQ(refused.err, c.line + kUsage) << c.arguments;
  }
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
    EXPECT_EQ(csv.out,
              "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n")
        << c.name;
    EXPECT_EQ(csv.err, "dayfile_reader: " + path + ": " + c.fault + "\n") << c.name;
  }
}

// A file that does not open with a date head, such as the day report beside the day file, is not
// a day-data file: no rows, the JSON's error at byte 0, one line saying so, status 2 as for other
// damage. The report's first ten bytes are "Отче" and the first byte of "т", quoted byte by byte.
TEST_F(ReaderProgram, ADayReportIsNotADayFile) {
  const std::string path = writeFile("brk1_2012_03_07_TolmoT.tol", "Отчет по задачам\n");
  const std::string line =
      "dayfile_reader: " + path +
      ": not a day-data file: byte 0: expected the date head DD.MM.YYYY, found "
      "\"\\xd0\\x9e\\xd1\\x82\\xd1\\x87\\xd0\\xb5\\xd1\\x82\"\n";
  const Outcome csv = run(path);
  EXPECT_EQ(csv.status, 2);
  EXPECT_EQ(csv.out,
            "timestamp,task,tag,kind,point,delta_t_C,nozzle_temperature_C,stress_equivalent_K\n");
  EXPECT_EQ(csv.err, line);
  const Outcome json = run("--json --task 99 " + path);  // the fault, not an empty selection
  EXPECT_EQ(json.status, 2);
  EXPECT_NE(json.out.find("\"date\": null,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"blocks\": [],"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"error\": {\"offset\": 0, "), std::string::npos) << json.out;
  EXPECT_EQ(json.err, line);
}

TEST_F(ReaderProgram, WrongArgumentsPrintTheUsageAndExitWithOne) {
  const std::string path = writeFile("usage_TolmoT.dat", "");
  const std::string wrong[] = {"",
                               "--xml " + path,
                               "--csv",
                               "--csv " + path + " extra",
                               "--summary",
                               "--json --summary " + path,
                               "--kind",
                               "--task 5",
                               "--kind pulsation --kind 2 " + path,
                               "--task 1 --task 1 " + path,
                               "--tasks " + path,
                               "--tasks --csv",
                               "--tasks --kind 2 --kind 1"};
  for (const std::string& arguments : wrong) {
    const Outcome usage = run(arguments);
    EXPECT_EQ(usage.status, 1) << arguments;
    EXPECT_EQ(usage.out, "") << arguments;
    EXPECT_EQ(usage.err, kUsage) << arguments;
  }
}

// The task table needs no day file; the filters choose its rows as they choose blocks. Rows
// worked from the engine's tables: pulsation task 3 (permitted 100), pulsation task 17 (a title
// with a comma, permitted 200), stratification task 3 (the feedwater line of steam generator 1,
// limit 40); every pulsation task has the swing threshold 160 K.
TEST_F(ReaderProgram, TasksPrintsTheEngineTasksAsATable) {
  const std::string header =
      "task,tag,kind,title,alarm_tag,limit_C,permitted,swing_threshold_K,delta_t_C,"
      "nozzle_temperature_C,stress_equivalent_K\n";
  const std::string pulsation3 =
      "3,10JEF10EU926_XQ01,pulsation,Соединительный трубопровод под KД,10JEF10EK926_XQ01,,100,"
      "160,,°C,K\n";
  const std::string pulsation17 =
      "17,10JEF10EU911_XQ01,pulsation,\"Соединительный трубопровод СКД на горизонтальном "
      "участке, низ\",10JEF10EK911_XQ01,,200,160,,°C,K\n";
  const std::string stratification3 =
      "3,10LAB10FM902_XQ01,stratification,Трубопровод питательной воды перед ПГ-1,"
      "10LAB10EK902_XQ01,40,,,°C,,\n";
  const struct {
    std::string arguments;
    std::string out;
    std::string err;  // a selection that keeps no task is said, the status stays 0
  } cases[] = {
      {"--tasks --task 3", header + pulsation3 + stratification3, ""},
      {"--kind pulsation --task 17 --tasks", header + pulsation17, ""},
      {"--tasks --kind 2 --task 3", header + stratification3, ""},
      {"--tasks --task 16", header, "dayfile_reader: the engine has no task 16\n"},
      {"--tasks --kind 2 --task 17", header,
       "dayfile_reader: the engine has no stratification task 17\n"},
  };
  for (const auto& c : cases) {
    const Outcome tasks = run(c.arguments);
    EXPECT_EQ(tasks.status, 0) << c.arguments;
    EXPECT_EQ(tasks.out, c.out) << c.arguments;
    EXPECT_EQ(tasks.err, c.err) << c.arguments;
  }
  const Outcome all = run("--tasks");
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 38);  // 23 + 14 tasks and header
}

TEST_F(ReaderProgram, MissingFileExitsWithOne) {
  const Outcome missing = run(folder_ + "no_such_TolmoT.dat");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "dayfile_reader: " + folder_ + "no_such_TolmoT.dat: No such file or directory\n");
}

}  // namespace
