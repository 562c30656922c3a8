// A day's blocks written straight into the string handed to the day files. The string is
// given room for the day's samples up front, so that a day of hundreds of thousands of samples
// is neither copied out of a string stream nor grown step by step to twice its size.
#ifndef TOLMO_ENGINE_DAYDATA_DAY_TEXT_H_
#define TOLMO_ENGINE_DAYDATA_DAY_TEXT_H_

#include <boost/iostreams/device/back_inserter.hpp>
#include <boost/iostreams/stream.hpp>
#include <cstddef>
#include <string>
#include <utility>

namespace tolmo {

// Calls `write(std::ostream&)` on a stream that appends to a string of `expected` bytes'
// room, and returns the string.
template <class Write>
std::string writeDayText(std::size_t expected, Write write) {
  std::string text;
  text.reserve(expected);
  {
    boost::iostreams::stream<boost::iostreams::back_insert_device<std::string>> out(text);
    write(static_cast<std::ostream&>(out));
    out.flush();
  }
  return text;
}

// Room for the block heads and result sets of a day, beside its samples.
constexpr std::size_t kDayBlockHeadRoom = 4096;

}  // namespace tolmo

#endif  // TOLMO_ENGINE_DAYDATA_DAY_TEXT_H_
