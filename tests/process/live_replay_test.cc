// The live page during a replay through the real queues, in headless Chromium: the engine writes
// its status files every second while a feeder sends the demo archive's plant four records a
// second (after five minutes of it at once), and the live server serves them. The section in alarm
// is in the first screen, the page follows the records as they come, and once the feeder stops
// /healthz answers 503 with the reason and the page's age line turns red. Every wait is bounded and
// nothing is timed: a slow machine only makes the test slower.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/process/demo_plant.h"
#include "tests/process/process_harness.h"
#include "tests/support/calendar.h"
#include "tests/support/json_member.h"

namespace tolmo {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kChromium[] = "/usr/bin/chromium";
constexpr double kGuard = 60.0;  // upper bound of every wait, seconds: only a hung program meets it
constexpr int kNoDataSeconds = 3;  // the server's --no-data
// The window is 1280 x 900; what shows without scrolling is at most 900 px high (less in
// headless Chromium, whose window keeps room for its frame: the page's innerHeight).
constexpr int kScreenHeight = 900;
// The demo archive's cold layer at the bottom of feedwater line 1 begins at 23:30:00 and takes
// section 3 past its permitted 40 °C at 23:30:14. A section has no value before its integrators
// hold five minutes of records, so the feeder sends those five minutes at once, then four records
// a second: the alarm comes a few seconds into the paced records.
const time_t kFirst = test::utcSeconds(2012, 3, 7, 23, 25, 0);
constexpr int kWarmUp = 300;  // records sent at once
constexpr auto kPace = std::chrono::milliseconds(250);
constexpr char kSectionInAlarm[] = "red-section-3:alarm";
constexpr char kSectionTag[] = "\"tag\": \"10LAB10FM902_XQ01\"";

// A record time as the page shows it: "2012-03-07 23:30:14 UTC".
std::string pageTime(time_t seconds) {
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// Polls `condition` every 100 ms until it holds or kGuard has passed; returns whether it held.
bool waitUntil(const std::function<bool()>& condition) {
  const auto end = Clock::now() + std::chrono::duration<double>(kGuard);
  while (Clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

// Sends the plant's records from kFirst on from its own thread until stopped, the first kWarmUp
// at once, then one every kPace, and takes the engine's results off the output queue so that it
// never waits for room there.
class Feeder {
 public:
  explicit Feeder(QueuePeer& peer) : peer_(peer), thread_([this] { run(); }) {}
  ~Feeder() { stop(); }
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  void stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int sent() const { return sent_; }
  // Why the feeder stopped by itself (a send the engine never took); empty while it is sound.
  // Read only after stop().
  const std::string& fault() const { return fault_; }

 private:
  void run() {
    try {
      CTolmoOutput output{};
      while (running_) {
        peer_.send(plantAt(kFirst + sent_));
        ++sent_;
        while (peer_.receive(output, 0.0)) {
        }
        if (sent_ >= kWarmUp) std::this_thread::sleep_for(kPace);
      }
    } catch (const std::exception& error) {
      fault_ = error.what();
    }
  }

  QueuePeer& peer_;
  std::atomic<bool> running_{true};
  std::atomic<int> sent_{0};
  std::string fault_;
  std::thread thread_;  // last: it starts once the members above are ready
};

// Appended to a copy of the live page: once the page has drawn a status, it writes what a person
// sees into the page, where --dump-dom shows it: the red table's rows, where the last alarm row
// ends against the window's height, the newest record's line and its colour, and the count and
// record time of the status the page drew (the page's own `latest`).
constexpr char kProbe[] = R"html(<script>
(function look() {
  var age = document.getElementById("record-age").textContent;
  if (latest === null || age === "нет данных") { setTimeout(look, 100); return; }
  var rows = document.querySelectorAll("#red-tasks tbody tr");
  var alarms = document.querySelectorAll("#red-tasks tbody tr.alarm");
  var probe = document.createElement("div");
  probe.id = "probe";
  probe.setAttribute("data-red", Array.prototype.map.call(rows, function (r) {
    return r.id + ":" + r.className; }).join(" "));
  probe.setAttribute("data-alarm-bottom", alarms.length === 0 ? "-1"
      : String(alarms[alarms.length - 1].getBoundingClientRect().bottom));
  probe.setAttribute("data-screen", String(window.innerHeight));
  probe.setAttribute("data-newest", document.getElementById("newest").className);
  probe.setAttribute("data-record-time", document.getElementById("record-time").textContent);
  probe.setAttribute("data-age", age);
  probe.setAttribute("data-age-color",
                     getComputedStyle(document.getElementById("record-age")).color);
  probe.setAttribute("data-charts", Array.prototype.map.call(
      document.querySelectorAll("#charts figure"), function (f) { return f.id; }).join(" "));
  probe.setAttribute("data-records-taken", String(latest.records_taken));
  probe.setAttribute("data-last-record-time", String(latest.last_record_time));
  document.body.appendChild(probe);
})();
</script>
)html";

// What one look at the page found.
struct Look {
  std::string folder;            // where Chromium's dump and log are, for messages
  std::vector<std::string> red;  // "id:class" of the red table's rows, top to bottom
  double alarm_bottom = -1;      // where the last alarm row ends, px from the window's top
  double screen = 0;             // the window's inner height
  std::string newest_class;      // "stale" once the age line is red
  std::string record_time;       // "Последняя запись: ..."
  std::string age;               // "получена 1 с назад", "нет данных 4 с"
  std::string age_color;
  std::vector<std::string> charts;  // the ids of today's charts, in their order
  long records_taken = -1;
  double last_record_time = 0;

  bool found() const { return records_taken >= 0; }
  bool fresh() const { return found() && newest_class.empty(); }
  bool stale() const { return found() && newest_class == "stale"; }
};

// The value of attribute `name` in `tag`, "" when it has none.
std::string attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return "";
  const std::size_t begin = at + key.size();
  return tag.substr(begin, tag.find('"', begin) - begin);
}

// The probe's findings in the DOM Chromium dumped into `folder`; records_taken stays -1 when the
// probe is not in it.
Look readProbe(const std::string& dom, const std::string& folder) {
  Look look;
  look.folder = folder;
  const std::size_t at = dom.find("<div id=\"probe\"");
  if (at == std::string::npos) return look;
  const std::string tag = dom.substr(at, dom.find('>', at) - at);
  std::istringstream red(attribute(tag, "data-red"));
  for (std::string row; red >> row;) look.red.push_back(row);
  look.alarm_bottom = std::atof(attribute(tag, "data-alarm-bottom").c_str());
  look.screen = std::atof(attribute(tag, "data-screen").c_str());
  look.newest_class = attribute(tag, "data-newest");
  look.record_time = attribute(tag, "data-record-time");
  look.age = attribute(tag, "data-age");
  look.age_color = attribute(tag, "data-age-color");
  std::istringstream charts(attribute(tag, "data-charts"));
  for (std::string id; charts >> id;) look.charts.push_back(id);
  look.records_taken = std::atol(attribute(tag, "data-records-taken").c_str());
  look.last_record_time = std::atof(attribute(tag, "data-last-record-time").c_str());
  return look;
}

// Runs headless Chromium on `url` in a 1280 x 900 window, with a profile of its own, and returns
// the DOM it dumps once the page's timers have run. Chromium runs in a process group of its own,
// killed whole when it is still running after kGuard.
std::string dumpDom(const std::string& url, const std::string& folder) {
  std::vector<std::string> words = {kChromium,
                                    "--headless",
                                    "--no-sandbox",
                                    "--disable-gpu",
                                    "--disable-quic",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--hide-scrollbars",
                                    "--user-data-dir=" + folder + "/profile",
                                    "--window-size=1280,900",
                                    "--virtual-time-budget=10000",
                                    "--dump-dom",
                                    url};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string dom = folder + "/dom.html";
  const std::string log = folder + "/chromium.log";
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    const int out = open(dom.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    execv(kChromium, argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  const auto end = Clock::now() + std::chrono::duration<double>(kGuard);
  while (waitpid(pid, nullptr, WNOHANG) != pid) {
    if (Clock::now() >= end) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return readFile(dom);
}

class LiveReplayTest : public ProgramTest {
 protected:
  void TearDown() override {
    for (pid_t pid : {engine_, server_}) {
      if (pid > 0) waitForExit(pid, 0);  // kills what a failed test left running
    }
    ProgramTest::TearDown();
  }

  // The engine's settings, the shipped ones with status files every second of wall clock.
  void writeSettings() {
    std::ifstream shipped(SETTINGS_PATH);
    std::string text((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("</Program>");
    ASSERT_NE(std::string::npos, at) << SETTINGS_PATH;
    text.insert(at, "<LiveInterval>1</LiveInterval>");
    std::ofstream(work_ + "/settings.xml") << text;
  }

  // The engine on the folder out, and the live server on a free port over it.
  void start() {
    writeSettings();
    out_ = work_ + "/out";
    const std::string engine_log = work_ + "/engine.log";
    engine_ = startProgram(ENGINE_PATH, {"out"}, work_, engine_log);
    ASSERT_TRUE(waitForText(engine_log, "Output_provider: mq_open success", kGuard))
        << readFile(engine_log);
    const std::string server_log = work_ + "/server.log";
    server_ =
        startProgram(LIVE_SERVER_PATH,
                     {out_, "--listen", "127.0.0.1:0", "--no-data", std::to_string(kNoDataSeconds)},
                     work_, server_log);
    const std::string serving = "live_server: serving " + out_ + " on http://127.0.0.1:";
    ASSERT_TRUE(waitForText(server_log, "/\n", kGuard)) << readFile(server_log);
    const std::string line = readFile(server_log);
    ASSERT_EQ(0u, line.find(serving)) << line;
    port_ = std::atoi(line.c_str() + serving.size());
  }

  // The server's answer to GET `path`: its status and body, or 0 when it did not answer.
  std::pair<int, std::string> get(const std::string& path) {
    httplib::Client client("127.0.0.1", port_);
    client.set_connection_timeout(static_cast<time_t>(kGuard));
    client.set_read_timeout(static_cast<time_t>(kGuard));
    const auto result = client.Get(path);
    if (!result) return {0, ""};
    return {result->status, result->body};
  }

  // The live page as the server serves it, with the probe, into the folder as probe.html.
  void writeProbePage() {
    const auto page = get("/");
    ASSERT_EQ(200, page.first);
    const std::size_t end = page.second.find("</body>");
    ASSERT_NE(std::string::npos, end) << page.second;
    std::ofstream(out_ + "/probe.html")
        << page.second.substr(0, end) << kProbe << page.second.substr(end);
  }

  // Looks at the page in a new Chromium until `wanted` holds of what it shows, or kGuard has
  // passed; returns the last look.
  Look lookUntil(const std::function<bool(const Look&)>& wanted) {
    Look look;
    waitUntil([&] {
      const std::string folder = work_ + "/look" + std::to_string(++looks_);
      std::filesystem::create_directories(folder);
      look = readProbe(
          dumpDom("http://127.0.0.1:" + std::to_string(port_) + "/files/probe.html", folder),
          folder);
      return wanted(look);
    });
    return look;
  }

  // The engine's status.json as it is now ("" before the first).
  std::string status() const { return readFile(out_ + "/status.json"); }
  long recordsTaken() const {
    return std::atol(test::jsonMember(status(), "records_taken").c_str());
  }

  // The status line of section 3 (feedwater line 1) in status.json, "" before the first.
  std::string sectionLine() const {
    const std::string text = status();
    const std::size_t at = text.find(kSectionTag);
    if (at == std::string::npos) return "";
    return text.substr(at, text.find('\n', at) - at);
  }

  std::string out_;
  pid_t engine_ = 0;
  pid_t server_ = 0;
  int port_ = 0;
  int looks_ = 0;
};

TEST_F(LiveReplayTest, PageFollowsTheRecordsAndTurnsRedWhenTheyStop) {
  ASSERT_EQ(0, access(kChromium, X_OK))
      << "missing Debian package chromium (" << kChromium << "): run scripts/bootstrap.sh --tests";
  ASSERT_NO_FATAL_FAILURE(start());
  QueuePeer peer;
  Feeder feeder(peer);

  // The cold layer puts section 3 in alarm; the page shows it first, inside the first screen,
  // with the newest record's time and its age, not yet red.
  ASSERT_TRUE(waitUntil([&] {
    return sectionLine().find("\"state\": \"alarm\"") != std::string::npos;
  })) << status();
  ASSERT_NO_FATAL_FAILURE(writeProbePage());
  const Look first = lookUntil([](const Look& look) { return look.fresh(); });
  ASSERT_TRUE(first.fresh()) << first.folder;
  ASSERT_FALSE(first.red.empty()) << first.folder;
  EXPECT_EQ(kSectionInAlarm, first.red.front()) << first.folder;
  EXPECT_GT(first.alarm_bottom, 0) << first.folder;
  EXPECT_LE(first.alarm_bottom, kScreenHeight) << first.folder;
  EXPECT_LE(first.alarm_bottom, first.screen) << first.folder;
  EXPECT_TRUE(std::regex_match(first.age, std::regex("получена [0-9]+ с назад"))) << first.age;
  EXPECT_EQ(pageTime(static_cast<time_t>(first.last_record_time)), first.record_time);
  EXPECT_LE(static_cast<double>(kFirst), first.last_record_time);

  // While records arrive the server is healthy.
  std::pair<int, std::string> health;
  EXPECT_TRUE(waitUntil([&] { return (health = get("/healthz")).first == 200; }))
      << health.first << " " << health.second;
  EXPECT_EQ("ok\n", health.second);

  // A second look, after more records were taken: a later record and a higher count, and the
  // chart of the section in alarm first among today's charts, drawn from the running day's file.
  const long before = first.records_taken;
  ASSERT_TRUE(waitUntil([&] { return recordsTaken() >= before + 8; })) << status();
  const Look second = lookUntil([&](const Look& look) {
    return look.fresh() && look.records_taken > before && !look.charts.empty();
  });
  ASSERT_TRUE(second.fresh()) << second.folder;
  EXPECT_GT(second.records_taken, first.records_taken);
  EXPECT_GT(second.last_record_time, first.last_record_time);
  EXPECT_EQ(pageTime(static_cast<time_t>(second.last_record_time)), second.record_time);
  EXPECT_GT(second.record_time, first.record_time);  // same layout: the text orders as the time
  ASSERT_FALSE(second.red.empty()) << second.folder;
  EXPECT_EQ(kSectionInAlarm, second.red.front()) << second.folder;
  ASSERT_FALSE(second.charts.empty()) << second.folder;
  EXPECT_EQ("chart-section-3", second.charts.front()) << second.folder;

  // The feeder stops: once no record has arrived for longer than --no-data, /healthz says why,
  // and the page's age line turns red.
  feeder.stop();
  ASSERT_EQ("", feeder.fault()) << "after " << feeder.sent() << " records";
  EXPECT_LE(second.last_record_time, static_cast<double>(kFirst + feeder.sent() - 1));
  EXPECT_TRUE(waitUntil([&] { return (health = get("/healthz")).first == 503; }))
      << health.first << " " << health.second;
  const std::regex reason("no record for [0-9]+ s \\(limit " + std::to_string(kNoDataSeconds) +
                          " s\\)\n");
  EXPECT_TRUE(std::regex_match(health.second, reason)) << health.second;
  const Look stale = lookUntil([](const Look& look) { return look.stale(); });
  ASSERT_TRUE(stale.stale()) << stale.folder;
  EXPECT_TRUE(std::regex_match(stale.age, std::regex("нет данных [0-9]+ (с|мин)"))) << stale.age;
  EXPECT_EQ("rgb(204, 0, 0)", stale.age_color);
  EXPECT_GE(stale.last_record_time, second.last_record_time);
  ASSERT_FALSE(stale.red.empty()) << stale.folder;
  EXPECT_EQ(kSectionInAlarm, stale.red.front()) << stale.folder;

  // Both programs end cleanly on SIGTERM.
  kill(engine_, SIGTERM);
  const int engine_status = waitForExit(engine_, kGuard);
  engine_ = 0;
  EXPECT_TRUE(WIFEXITED(engine_status) && WEXITSTATUS(engine_status) == 1)
      << readFile(work_ + "/engine.log");
  kill(server_, SIGTERM);
  waitForExit(server_, kGuard);
  server_ = 0;
}

}  // namespace
}  // namespace tolmo
