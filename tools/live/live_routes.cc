/*
 * Answers one GET target. The path is decoded first, then matched exactly against the page, the
 * status, metrics and health answers and today's charts, and last by the /files/ prefix against
 * the output folder; anything else is 404. Every reply is built whole in memory, and every error
 * reply is a single line of plain text.
 */
#include "tools/live/live_routes.h"

#include <optional>

#include "tools/live/content_type.h"
#include "tools/live/live_page.h"
#include "tools/live/page_links.h"
#include "tools/live/request_path.h"
#include "engine/runtime/whole_file.h"

namespace tolmo {

namespace {

constexpr char kText[] = "text/plain; charset=utf-8";
constexpr char kFilesPrefix[] = "/files/";

Reply textReply(int status, const std::string& text) { return {status, kText, text + "\n"}; }

// The regular file `relative` below the folder, read whole; nothing when there is none.
std::optional<std::string> folderFile(const LiveOptions& options, const std::string& relative) {
  const FoundFile found = findFileBelow(options.folder, relative);
  // A refused path and a missing one are both reported as absent here, so the engine files answer
  // 404 either way.
  if (found.lookup != FileLookup::kFound) return std::nullopt;
  return readWholeFile(found.path);
}

Reply engineFile(const LiveOptions& options, const std::string& name, const std::string& type) {
  const std::optional<std::string> bytes = folderFile(options, name);
  if (!bytes) return textReply(404, name + ": the engine has written none yet");
  return {200, type, *bytes};
}

Reply health(const LiveOptions& options, double now) {
  // A missing status file passes nothing to healthOf, which answers 503.
  const Health health = healthOf(folderFile(options, "status.json"), now, options.no_data_seconds);
  return textReply(health.status, health.text);
}

Reply fileBelow(const LiveOptions& options, const std::string& relative) {
  const FoundFile found = findFileBelow(options.folder, relative);
  if (found.lookup == FileLookup::kRefused) return textReply(403, "forbidden");
  if (found.lookup == FileLookup::kMissing) return textReply(404, "not found");
  const std::optional<std::string> bytes = readWholeFile(found.path);
  // A file that is found but cannot be read also answers 404.
  if (!bytes) return textReply(404, "not found");
  return {200, contentTypeOf(found.path), *bytes};
}

Reply todayCharts(const LiveOptions& options, TodayCharts* today) {
  if (today != nullptr) return {200, "application/json", today->json()};
  // Without a shared TodayCharts, one is made from the folder for this request alone and discarded
  // with it.
  TodayCharts once(options.folder);
  return {200, "application/json", once.json()};
}

}  // namespace

Reply answerGet(const LiveOptions& options, const std::string& target, double now,
                TodayCharts* today) {
  const std::optional<std::string> path = decodeTargetPath(target);
  if (!path) return textReply(400, "bad request path");
  if (*path == "/") {
    return {200, "text/html; charset=utf-8",
            livePage(pageLinks(options.folder), options.no_data_seconds)};
  }
  if (*path == "/status.json") return engineFile(options, "status.json", "application/json");
  if (*path == "/metrics") return engineFile(options, "tolmo.prom", kMetricsContentType);
  if (*path == "/healthz") return health(options, now);
  if (*path == "/today.json") return todayCharts(options, today);
  // The prefix is compared without its terminating null. What follows it, possibly empty, is
  // looked up relative to the folder, and "/files" without the slash falls through to 404.
  if (path->compare(0, sizeof(kFilesPrefix) - 1, kFilesPrefix) == 0) {
    return fileBelow(options, path->substr(sizeof(kFilesPrefix) - 1));
  }
  return textReply(404, "not found");
}

Reply methodNotAllowed() { return textReply(405, "read-only: only GET and HEAD"); }

}  // namespace tolmo
