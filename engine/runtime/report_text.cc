/*
 * Pads report fields to a byte width and turns doubles into text with a default-formatted string
 * stream.
 */
#include "engine/runtime/report_text.h"

#include <sstream>

namespace tolmo {

std::string leftJustified(const std::string& text, std::size_t width) {
  if (text.size() >= width) return text;
  return text + std::string(width - text.size(), ' ');
}

std::string formatNumber(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace tolmo
