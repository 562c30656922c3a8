// A file read whole, for the programs that only read what the engine wrote (the day-file
// reader's reports, the live server's answers): never written.
#ifndef TOLMO_ENGINE_RUNTIME_WHOLE_FILE_H_
#define TOLMO_ENGINE_RUNTIME_WHOLE_FILE_H_

#include <optional>
#include <string>

namespace tolmo {

// The bytes of the file at `path`; nothing when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_WHOLE_FILE_H_
