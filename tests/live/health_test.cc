// /healthz from the status file's text and the server's clock: the reasons for 503 and the
// bound of the limit.
#include "tools/live/health.h"

#include <gtest/gtest.h>

namespace tolmo {
namespace {

// The member name also appears as a string value inside `tasks`, so only the top-level member may
// be taken. Arrival is at 1000.25 s.
constexpr char kArrived[] =
    "{\n  \"schema_version\": 1,\n  \"last_record_time\": 1331096403,\n"
    "  \"last_record_arrival_time\": 1000.25,\n  \"records_taken\": 3,\n  \"tasks\": [\n"
    "    {\"kind\": \"pulsation\", \"title\": \"last_record_arrival_time\"}\n  ]\n}\n";
// Both members are present but null, which reads as "no record yet" rather than as a missing
// member.
constexpr char kNoRecord[] =
    "{\"schema_version\": 1, \"last_record_time\": null, \"last_record_arrival_time\": null}";
// There is no arrival member at all.
constexpr char kWithout[] = "{\"schema_version\": 1, \"records_taken\": 0}";
// The text ends just after the colon and is treated like a missing member.
constexpr char kCutShort[] = "{\"schema_version\": 1, \"last_record_arrival_time\": ";

TEST(HealthTest, ReasonsAndLimit) {
  struct Case {
    const char* name;
    const char* status_json;  // nullptr: no status file
    double now;
    int status;
    const char* text;
  };
  // The limit is 300. At 1300.25 the age is exactly 300, which is still ok, so the limit is
  // inclusive. At 1300.5 the age of 300.25 prints as 300 s, and 4600.75 gives 3600.5, printed as
  // 3600 s.
  const Case cases[] = {
      {"no file", nullptr, 2000, 503, "no status file: the engine has written none yet"},
      {"no record", kNoRecord, 2000, 503, "no record yet"},
      {"no member", kWithout, 2000, 503, "status file without last_record_arrival_time"},
      {"cut short", kCutShort, 2000, 503, "status file without last_record_arrival_time"},
      {"just arrived", kArrived, 1000.25, 200, "ok"},
      {"at the limit", kArrived, 1300.25, 200, "ok"},
      {"past the limit", kArrived, 1300.5, 503, "no record for 300 s (limit 300 s)"},
      {"an hour", kArrived, 4600.75, 503, "no record for 3600 s (limit 300 s)"},
  };
  for (const Case& c : cases) {
    // A null `status_json` becomes an empty optional, which `healthOf` takes as no status file.
    const std::optional<std::string> text =
        c.status_json ? std::optional<std::string>(c.status_json) : std::nullopt;
    const Health health = healthOf(text, c.now, 300);
    EXPECT_EQ(health.status, c.status) << c.name;
    EXPECT_EQ(health.text, c.text) << c.name;
  }
}

TEST(HealthTest, StatusNumberTakesTheTopLevelMember) {
  using Member = std::optional<std::optional<double>>;
  EXPECT_EQ(statusNumber(kArrived, "last_record_time"), Member(1331096403.0));
  EXPECT_EQ(statusNumber(kNoRecord, "last_record_time"), Member(std::optional<double>()));
  EXPECT_EQ(statusNumber(kWithout, "last_record_time"), Member());
}

}  // namespace
}  // namespace tolmo
