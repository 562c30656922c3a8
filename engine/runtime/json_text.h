// The small texts of the JSON documents the programs write: numbers in their shortest
// round-trip form and strings with their quoting. Pure functions; any input gives a text.
#ifndef TOLMO_ENGINE_RUNTIME_JSON_TEXT_H_
#define TOLMO_ENGINE_RUNTIME_JSON_TEXT_H_

#include <string>
#include <string_view>

namespace tolmo {

// The shortest text that reads back as the same double: "12.5", "0", "-0", "1e-06"; a NaN is
// "nan" and the infinities "inf" and "-inf".
std::string numberText(double value);

// The same for JSON, which has no NaN or infinity: those become null.
std::string jsonNumber(double value);

// In double quotes, with the quote, the backslash and the control characters escaped; other
// bytes (UTF-8 included) pass unchanged.
std::string jsonString(std::string_view text);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_JSON_TEXT_H_
