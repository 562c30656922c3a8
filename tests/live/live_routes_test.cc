// The live server's answers to request targets over a real folder with symbolic links leading
// in and out (see live_folder.h): what may be read, what is refused (403) and what is not there
// (404), and the engine's files under their own names.
#include "tools/live/live_routes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/live/live_folder.h"
#include "tools/live/request_path.h"

namespace tolmo {
namespace {

// A fixed clock is passed to `answerGet`, so health answers do not depend on the real time.
constexpr double kNow = 1714557700;

struct TargetCase {
  const char* name;
  const char* target;
  int status;
  const char* body;  // nullptr: not checked
};

class LiveRoutesTest : public ::testing::Test {
 protected:
  // Routes get the fixture's output folder and a 300 s no-data limit. A fresh `LiveFolder` is made
  // for each test, so files written in one test never reach another.
  Reply get(const std::string& target, double now = kNow) const {
    return answerGet(LiveOptions{folder_.out(), 300}, target, now);
  }
  test::LiveFolder folder_;
};

TEST_F(LiveRoutesTest, FilesBelowTheFolderOnlyAndNeverAFolder) {
  // Escapes are decoded before the path is checked, so `%2e%2e`, `%2F` and `%5c` are refused like
  // `..`, `/` and a backslash. A `.` segment, an empty segment (a leading `//`) or a trailing
  // slash gives 403. Links are followed, but their target must stay inside the folder. A folder
  // named without a slash is 404, as is a dangling link. A malformed escape or an encoded NUL
  // gives 400.
  const TargetCase cases[] = {
      {"day csv", "/files/brk1_2012_03/brk1_2012_03_07_TolmoT.csv", 200, "day,csv\n"},
      {"encoded name", "/files/brk1%5f2012%5F03/brk1_2012_03_07_TolmoT.csv", 200, "day,csv\n"},
      {"query ignored", "/files/brk1_2012_03/brk1_2012_03_07_TolmoT.csv?x=1", 200, "day,csv\n"},
      {"link inside", "/files/link_in", 200, "day,csv\n"},
      {"dot dot", "/files/../secret/secret.txt", 403, "forbidden\n"},
      {"dot dot inside", "/files/brk1_2012_03/../link_in", 403, nullptr},
      {"encoded dot dot", "/files/%2e%2e/secret/secret.txt", 403, nullptr},
      {"encoded upper", "/files/%2E%2E%2Fsecret%2Fsecret.txt", 403, nullptr},
      {"dot", "/files/./link_in", 403, nullptr},
      {"absolute", "/files//etc/passwd", 403, nullptr},
      {"encoded absolute", "/files/%2fetc%2fpasswd", 403, nullptr},
      {"backslash", "/files/..%5csecret", 403, nullptr},
      {"link out", "/files/link_out", 403, "forbidden\n"},
      {"through a link out", "/files/link_dir_out/secret.txt", 403, nullptr},
      {"folder", "/files/brk1_2012_03", 404, "not found\n"},
      {"folder with slash", "/files/brk1_2012_03/", 403, nullptr},
      {"the folder itself", "/files/", 403, nullptr},
      {"missing", "/files/brk1_2012_03/none.csv", 404, nullptr},
      {"dangling link", "/files/dangling", 404, nullptr},
      {"no such page", "/index.html", 404, nullptr},
      {"bad escape", "/files/%2", 400, nullptr},
      {"encoded nul", "/files/link_in%00.csv", 400, nullptr},
  };
  for (const TargetCase& c : cases) {
    const Reply reply = get(c.target);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.body != nullptr) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
    // For every case, whatever its status, the secret's text must never appear in the body.
    EXPECT_EQ(reply.body.find("secret\n"), std::string::npos) << c.name;
  }
}

TEST_F(LiveRoutesTest, ContentTypesFollowTheSuffix) {
  // The content type follows the last suffix only: `.tol.1` is octet-stream, while `.running.tol`
  // is plain text.
  EXPECT_EQ(get("/files/brk1_2012_03/brk1_2012_03_07_TolmoT.csv").content_type,
            "text/csv; charset=utf-8");
  EXPECT_EQ(get("/files/brk1_2012_03/brk1_2012_03_07_TolmoT.dat").content_type,
            "application/octet-stream");
  folder_.write("brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1", "report\n");
  EXPECT_EQ(get("/files/brk1_2012_03/brk1_2012_03_07_TolmoT.tol.1").content_type,
            "application/octet-stream");
  folder_.write("brk1_2012_03/brk1_2012_03_07_TolmoT.running.tol", "report\n");
  EXPECT_EQ(get("/files/brk1_2012_03/brk1_2012_03_07_TolmoT.running.tol").content_type,
            "text/plain; charset=utf-8");
}

TEST_F(LiveRoutesTest, EngineFilesAsWritten) {
  // Until the engine writes these files, both routes answer 404.
  EXPECT_EQ(get("/status.json").status, 404);
  EXPECT_EQ(get("/metrics").status, 404);
  // Each file is served byte for byte, under its own content type.
  const std::string json = "{\"schema_version\": 1, \"last_record_arrival_time\": null}\n";
  const std::string metrics =
      "# HELP tolmo_records_total x\n# TYPE tolmo_records_total counter\n"
      "tolmo_records_total 3\n";
  folder_.write("status.json", json);
  folder_.write("tolmo.prom", metrics);
  const Reply status = get("/status.json");
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.content_type, "application/json");
  EXPECT_EQ(status.body, json);
  const Reply prom = get("/metrics");
  EXPECT_EQ(prom.status, 200);
  EXPECT_EQ(prom.content_type, "text/plain; version=0.0.4");
  EXPECT_EQ(prom.body, metrics);
}

TEST_F(LiveRoutesTest, StatusFileLinkedOutIsNotServed) {
  // A `status.json` that links out of the folder is not served. It gives 404 rather than 403, and
  // health reads it as no file at all.
  std::filesystem::create_symlink(folder_.top() + "/secret/secret.txt",
                                  folder_.out() + "/status.json");
  EXPECT_EQ(get("/status.json").status, 404);
  EXPECT_EQ(get("/healthz").body, "no status file: the engine has written none yet\n");
}

TEST_F(LiveRoutesTest, HealthFollowsTheArrivalAgainstTheInjectedClock) {
  // With no status file yet, health is 503.
  EXPECT_EQ(get("/healthz").status, 503);
  folder_.write("status.json",
                "{\"schema_version\": 1, \"last_record_time\": 1331096403,\n"
                " \"last_record_arrival_time\": 1714557659.25, \"records_taken\": 3}\n");
  // Now is exactly the arrival plus the 300 s limit, which still counts as fresh. At 725 s later
  // the age is reported whole.
  const Reply fresh = get("/healthz", 1714557659.25 + 300);
  EXPECT_EQ(fresh.status, 200);
  EXPECT_EQ(fresh.body, "ok\n");
  const Reply stale = get("/healthz", 1714557659.25 + 725);
  EXPECT_EQ(stale.status, 503);
  EXPECT_EQ(stale.body, "no record for 725 s (limit 300 s)\n");
}

TEST_F(LiveRoutesTest, PageLinksTheDrawnPages) {
  folder_.write("brk1_2012_03/brk1_2012_03_07_charts/index.html", "<p>day</p>");
  // The root page links each drawn page under `/files/`, and that link serves the page itself.
  const Reply page = get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("href=\"/files/brk1_2012_03/brk1_2012_03_07_charts/index.html\""),
            std::string::npos);
  EXPECT_EQ(get("/files/brk1_2012_03/brk1_2012_03_07_charts/index.html").body, "<p>day</p>");
}

TEST(RequestPathTest, DecodesOnceAndDropsTheQuery) {
  // The query is dropped and percent escapes are decoded exactly once, so `%252e` becomes `%2e`
  // and goes no further. A non-hex escape or a `%` at the end yields nothing.
  EXPECT_EQ(decodeTargetPath("/files/a%20b?c=%2e"), "/files/a b");
  EXPECT_EQ(decodeTargetPath("/files/%252e%252e"), "/files/%2e%2e");  // once, never twice
  EXPECT_EQ(decodeTargetPath("/files/%zz"), std::nullopt);
  EXPECT_EQ(decodeTargetPath("/files/%"), std::nullopt);
}

}  // namespace
}  // namespace tolmo
