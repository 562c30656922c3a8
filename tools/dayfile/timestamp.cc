/*
 * Rearranges a DD.MM.YYYY date head into ISO year-month-day order, then appends the time of day
 * and the offset, which may be empty.
 */
#include "tools/dayfile/timestamp.h"

#include "tools/dayfile/text_format.h"

namespace dayfile {

std::string timestampText(std::string_view date_head, int32_t second, std::string_view utc_offset) {
  const std::string time = timeText(second);
  std::string text;
  // Eleven bytes: four year digits, two month digits, two day digits and three separators.
  text.reserve(11 + time.size() + utc_offset.size());
  text.append(date_head.substr(6, 4)).append(1, '-');
  text.append(date_head.substr(3, 2)).append(1, '-');
  text.append(date_head.substr(0, 2)).append(1, 'T');
  return text.append(time).append(utc_offset);
}

}  // namespace dayfile
