/*
 * Decides which file of the output folder a request may read, in two stages. `decodeTargetPath`
 * drops the query and percent-decodes the path once; `findFileBelow` first checks the result as a
 * string with `isPlainRelativePath`, and only then resolves the folder and the file with
 * `realpath`. It accepts a file only when the resolved file lies strictly below the resolved
 * folder and is regular.
 */
#include "tools/live/request_path.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tolmo {

namespace {

// Both letter cases are accepted; -1 marks a character that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path with every symbolic link resolved; nothing when it cannot be resolved.
std::optional<std::string> resolved(const std::string& path) {
  char buffer[PATH_MAX];
  // `realpath` fails when any part of the path is missing, so a dangling link gives nothing as
  // well.
  if (::realpath(path.c_str(), buffer) == nullptr) return std::nullopt;
  return std::string(buffer);
}

bool liesBelow(const std::string& path, const std::string& folder) {
  // The trailing '/' keeps "/out2/x" from counting as below "/out"; "/" already ends in one. The
  // length must be strictly greater, so the folder itself never counts.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::optional<std::string> decodeTargetPath(const std::string& target) {
  // The query is cut before decoding, so an encoded "%3F" stays in the path as '?'; "/a%20b?x=1"
  // gives "/a b".
  const std::string path = target.substr(0, target.find('?'));
  std::string decoded;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    // A '%' needs two more characters: "ab%4" has too few and gives nothing.
    if (i + 2 >= path.size()) return std::nullopt;
    const int high = hexValue(path[i + 1]);
    const int low = hexValue(path[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Decoded only once: "%252e" becomes "%2e", not ".", and the later name check sees it
    // literally.
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // A NUL would cut the path short at the C calls that follow, so the whole path is refused.
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return decoded;
}

bool isPlainRelativePath(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  if (relative.find('\\') != std::string::npos) return false;
  std::size_t start = 0;
  // Running to `size()` inclusive gives a trailing '/' a final empty name: "a/b/" splits into "a",
  // "b" and "", and is refused.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    if (name.empty() || name == "." || name == "..") return false;
    start = end + 1;
  }
  return true;
}

FoundFile findFileBelow(const std::string& folder, const std::string& relative) {
  // Refused before the file system is touched.
  if (!isPlainRelativePath(relative)) return {FileLookup::kRefused, ""};
  // The folder is resolved too, so both sides of the comparison are resolved paths even when the
  // folder is reached through a link.
  const std::optional<std::string> root = resolved(folder);
  if (!root) return {FileLookup::kMissing, ""};
  const std::optional<std::string> file = resolved(*root + "/" + relative);
  if (!file) {
    // A dangling link, or nothing there: either way there is nothing to read.
    return {FileLookup::kMissing, ""};
  }
  // This catches a link inside the folder that points outside it.
  if (!liesBelow(*file, *root)) return {FileLookup::kRefused, ""};
  struct stat status {};
  // Folders, devices and other non-regular files are answered as missing, so no folder is ever
  // listed.
  if (::stat(file->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return {FileLookup::kMissing, ""};
  }
  return {FileLookup::kFound, *file};
}

}  // namespace tolmo
