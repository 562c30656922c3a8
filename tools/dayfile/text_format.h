// The small texts both output forms share: numbers in their shortest round-trip form, seconds
// of the day as hh:mm:ss, CSV fields and JSON strings with their quoting. Pure functions; any
// input gives a text, there is no failure. Numbers and JSON strings are written as the engine
// writes its own JSON (engine/runtime/json_text.h).
#ifndef TOLMO_TOOLS_DAYFILE_TEXT_FORMAT_H_
#define TOLMO_TOOLS_DAYFILE_TEXT_FORMAT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace dayfile {

// The shortest text that reads back as the same double: "12.5", "0", "-0", "1e-06"; a NaN is
// "nan" and the infinities "inf" and "-inf".
std::string numberText(double value);

// The same for JSON, which has no NaN or infinity: those become null.
std::string jsonNumber(double value);

// "hh:mm:ss"; a negative second (a pulsation point of an earlier day) is "-hh:mm:ss" counted
// back from midnight, and hours past 23 are written as they are ("-25:00:00").
std::string timeText(int64_t second);

// The field as it stands, or in double quotes with inner quotes doubled when it holds a comma,
// a quote or a line break.
std::string csvField(std::string_view text);

// In double quotes, with the quote, the backslash and the control characters escaped; other
// bytes (UTF-8 included) pass unchanged.
std::string jsonString(std::string_view text);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TEXT_FORMAT_H_
