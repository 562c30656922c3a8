/*
 * Maps a file name to a Content-Type by testing its suffix against a fixed table in order. The
 * first suffix that matches wins, and a name matching none is served as application/octet-stream.
 */
#include "tools/live/content_type.h"

namespace tolmo {

const char kMetricsContentType[] = "text/plain; version=0.0.4";

namespace {

struct SuffixType {
  const char* suffix;
  const char* type;
};

// The day report (.tol) and its kept copies (.tol.1) are text; .running.tol ends in .tol.
constexpr SuffixType kTypes[] = {
    {".html", "text/html; charset=utf-8"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".csv", "text/csv; charset=utf-8"},
    {".json", "application/json"},
    {".prom", kMetricsContentType},
    {".tol", "text/plain; charset=utf-8"},
    {".txt", "text/plain; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
};

// A name shorter than the suffix fails the size check before compare is reached, so the start
// position handed to compare is never negative.
bool endsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string contentTypeOf(const std::string& name) {
  for (const SuffixType& entry : kTypes) {
    if (endsWith(name, entry.suffix)) return entry.type;
  }
  return "application/octet-stream";
}

}  // namespace tolmo
