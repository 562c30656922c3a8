// Pieces of the day reports' text: fields left-justified in a width counted in bytes (a
// Cyrillic letter in UTF-8 takes two), and numbers in a stream's default notation.
#ifndef TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_
#define TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_

#include <cstddef>
#include <string>

namespace tolmo {

// Texts and column widths that both day reports share.
inline constexpr char kNoDataText[] = "нет данных";
inline constexpr char kDeviationsText[] = "Зарегистрированные отклонения:";
inline constexpr char kMessageIdText[] = "идентификатор сообщения";
inline constexpr char kDescriptionText[] = "описание";
inline constexpr std::size_t kTagWidth = 30;
inline constexpr std::size_t kTimeWidth = 25;
inline constexpr std::size_t kNumberWidth = 30;

// `text` followed by blanks up to `width` bytes; a longer text is returned whole.
std::string leftJustified(const std::string& text, std::size_t width);

// The number as an output stream writes it by default: general notation, six significant
// digits ("12.7324", "40", "-45.5").
std::string formatNumber(double value);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_REPORT_TEXT_H_
