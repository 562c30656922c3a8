#include "tools/dayfile/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace dayfile {

std::string numberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[32];  // the longest shortest form, "-2.2250738585072014e-308", takes 24
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : "nan";
}

std::string jsonNumber(double value) { return std::isfinite(value) ? numberText(value) : "null"; }

std::string timeText(int64_t second) {
  const uint64_t bits = static_cast<uint64_t>(second);
  const uint64_t magnitude = second < 0 ? 0 - bits : bits;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%02llu:%02llu:%02llu", second < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 3600),
                static_cast<unsigned long long>(magnitude / 60 % 60),
                static_cast<unsigned long long>(magnitude % 60));
  return buffer;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string jsonString(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0x0f];
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace dayfile
