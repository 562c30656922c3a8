/*
 * Forwards number and JSON string formatting to the engine's own writers, and formats seconds of
 * the day and CSV fields itself.
 */
#include "tools/dayfile/text_format.h"

#include <cstdio>

#include "engine/runtime/json_text.h"

namespace dayfile {

std::string numberText(double value) { return tolmo::numberText(value); }

std::string jsonNumber(double value) { return tolmo::jsonNumber(value); }

std::string timeText(int64_t second) {
  const uint64_t bits = static_cast<uint64_t>(second);
  // Negating in unsigned arithmetic gives the magnitude even for the most negative int64, which
  // signed negation cannot hold; -30 gives 30, written "-00:00:30".
  const uint64_t magnitude = second < 0 ? 0 - bits : bits;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%02llu:%02llu:%02llu", second < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 3600),
                static_cast<unsigned long long>(magnitude / 60 % 60),
                static_cast<unsigned long long>(magnitude % 60));
  return buffer;
}

std::string csvField(std::string_view text) {
  // A field with no comma, quote or line break is returned as it is; otherwise a,"b becomes
  // "a,""b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string jsonString(std::string_view text) { return tolmo::jsonString(text); }

}  // namespace dayfile
