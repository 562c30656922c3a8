// Pieces of the day reports' text: fields left-justified in a width counted in bytes (a
// Cyrillic letter in UTF-8 takes two), and numbers in a stream's default notation.
#ifndef TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_
#define TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_

#include <cstddef>
#include <string>

// `text` followed by blanks up to `width` bytes; a longer text is returned whole.
std::string leftJustified(const std::string& text, std::size_t width);

// The number as an output stream writes it by default: general notation, six significant
// digits ("12.7324", "40", "-45.5").
std::string formatNumber(double value);

#endif  // TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_
