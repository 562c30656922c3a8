/*
 * Judges liveness from the status file's text without a JSON parser. statusNumber finds a member
 * by its quoted name and reads the number after it with strtod. healthOf turns a missing file, a
 * missing member, a null or a too-old arrival time into a 503 with its reason.
 */
#include "tools/live/health.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tolmo {

namespace {

std::size_t skipBlanks(const std::string& text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
    ++at;
  }
  return at;
}

std::string wholeSeconds(double seconds) {
  std::ostringstream text;
  text << static_cast<long long>(std::floor(seconds)) << " s";
  return text.str();
}

}  // namespace

std::optional<std::optional<double>> statusNumber(const std::string& status_json,
                                                  const std::string& member) {
  // The engine writes the top-level members first, each name once, before the task list.
  const std::string key = "\"" + member + "\":";
  // Only the first occurrence of the quoted name followed directly by a colon is found, so a blank
  // before the colon makes the member count as absent.
  const std::size_t found = status_json.find(key);
  if (found == std::string::npos) return std::nullopt;
  const std::size_t at = skipBlanks(status_json, found + key.size());
  if (status_json.compare(at, 4, "null") == 0) return std::optional<double>();
  const char* begin = status_json.c_str() + at;
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // A string, an object, or an infinite or NaN value all count as not a number, which gives the
  // outer nothing.
  if (end == begin || !std::isfinite(value)) return std::nullopt;
  return std::optional<double>(value);
}

Health healthOf(const std::optional<std::string>& status_json, double now, double limit_seconds) {
  if (!status_json) return {503, "no status file: the engine has written none yet"};
  const auto arrival = statusNumber(*status_json, "last_record_arrival_time");
  if (!arrival) return {503, "status file without last_record_arrival_time"};
  if (!*arrival) return {503, "no record yet"};
  const double age = now - **arrival;
  // An age exactly equal to the limit still answers 200; only a larger age is stale.
  if (age > limit_seconds) {
    return {503,
            "no record for " + wholeSeconds(age) + " (limit " + wholeSeconds(limit_seconds) + ")"};
  }
  return {200, "ok"};
}

}  // namespace tolmo
