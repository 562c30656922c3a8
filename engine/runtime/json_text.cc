/*
 * Turns doubles and strings into JSON text fragments.
 */
#include "engine/runtime/json_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tolmo {

std::string numberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[32];  // the longest shortest form, "-2.2250738585072014e-308", takes 24
  // to_chars without a format gives the shortest text that reads back as the same double.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : "nan";
}

// JSON has no NaN or infinity, so those become null.
std::string jsonNumber(double value) { return std::isfinite(value) ? numberText(value) : "null"; }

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

}  // namespace tolmo
