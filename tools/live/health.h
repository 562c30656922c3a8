// The answer of /healthz: whether records arrive, judged from status.json's
// last_record_arrival_time against the server's clock. 200 "ok" while the last record arrived
// within the limit; 503 with the reason otherwise (no status file, a file without the time, no
// record yet, no record for longer than the limit).
#ifndef TOLMO_TOOLS_LIVE_HEALTH_H_
#define TOLMO_TOOLS_LIVE_HEALTH_H_

#include <optional>
#include <string>

namespace tolmo {

// The engine's NoDataWarning default: records stop counting as arriving after this long.
constexpr double kDefaultNoDataSeconds = 300;

struct Health {
  int status;        // 200 or 503
  std::string text;  // "ok" or the reason, one line
};

// `status_json`: the text of the status file, nothing when there is none; `now`: the server's
// clock, Unix seconds.
Health healthOf(const std::optional<std::string>& status_json, double now, double limit_seconds);

// A number member of the status file's top level: the outer nothing when the member is not
// there or holds neither a number nor null, the inner nothing for null.
std::optional<std::optional<double>> statusNumber(const std::string& status_json,
                                                  const std::string& member);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_HEALTH_H_
