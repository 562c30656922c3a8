// A file read whole, for the live server's answers: only read, never written.
#ifndef TOLMO_TOOLS_LIVE_WHOLE_FILE_H_
#define TOLMO_TOOLS_LIVE_WHOLE_FILE_H_

#include <optional>
#include <string>

namespace tolmo {

// The bytes of the file at `path`; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_WHOLE_FILE_H_
