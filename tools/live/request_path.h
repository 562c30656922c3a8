// Which file of the output folder a request may read. The request's path is decoded once and
// checked as a string before anything is opened; the file it names must then be a regular file
// lying, symbolic links resolved, below the folder. Nothing here lists a folder or writes.
#ifndef TOLMO_TOOLS_LIVE_REQUEST_PATH_H_
#define TOLMO_TOOLS_LIVE_REQUEST_PATH_H_

#include <optional>
#include <string>

namespace tolmo {

// The path of a request target without its query, percent-decoded once ("%2e" is '.'); nothing
// when a '%' is not followed by two hex digits or the path holds a NUL.
std::optional<std::string> decodeTargetPath(const std::string& target);

// A path relative to the folder made of plain names only: not empty, not absolute, no empty name
// ("a//b", a trailing '/'), no "." or "..", no backslash.
bool isPlainRelativePath(const std::string& relative);

enum class FileLookup {
  kFound,    // `path` is the file, a regular file below the folder
  kRefused,  // the path, or a symbolic link on it, leads outside the folder
  kMissing,  // nothing there, or no regular file (a folder is never listed)
};

struct FoundFile {
  FileLookup lookup;
  std::string path;  // the resolved path when found
};

// The file `relative` (a plain relative path) names below `folder`.
FoundFile findFileBelow(const std::string& folder, const std::string& relative);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_REQUEST_PATH_H_
