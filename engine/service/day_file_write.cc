#include "engine/service/day_file_write.h"

#include <cerrno>

#include "engine/daydata/output_names.h"

namespace tolmo {
namespace {

std::size_t sizeOf(const DayBytes& bytes) {
  std::size_t size = 0;
  for (const std::string& piece : bytes) size += piece.size();
  return size;
}

// Whether the regular file at `path`, `size` bytes long, holds exactly the pieces joined. A file
// that cannot be read holds something else.
bool holds(FileSystem& files, const std::string& path, uint64_t size, const DayBytes& bytes) {
  if (size != sizeOf(bytes)) return false;
  std::string found;
  if (!files.read(path, size, &found)) return false;
  std::size_t at = 0;
  for (const std::string& piece : bytes) {
    if (found.compare(at, piece.size(), piece) != 0) return false;
    at += piece.size();
  }
  return at == found.size();
}

FoundAtName classify(FileSystem& files, const std::string& path, const Entry& entry,
                     const DayBytes& bytes, std::string_view empty_day) {
  switch (entry.kind) {
    case EntryKind::kNone:
      return FoundAtName::kNothing;
    case EntryKind::kRegular:
      if (holds(files, path, entry.size, bytes)) return FoundAtName::kSameBytes;
      if (holds(files, path, entry.size, {std::string(empty_day)})) return FoundAtName::kEmptyDay;
      return FoundAtName::kOtherData;
    default:
      return FoundAtName::kNotRegular;
  }
}

// Sets `path` to the first numbered name "<day's name>.N" that is free or already holds
// `bytes` (a copy written before a crash), `written` to which; false with errno set when a
// name cannot be looked at.
bool numberedName(FileSystem& files, const std::string& name, const DayBytes& bytes,
                  std::string* path, bool* written) {
  for (int n = 1;; ++n) {
    *path = copyName(name, n);
    Entry entry;
    if (!files.look(*path, &entry)) return false;
    *written = entry.kind == EntryKind::kRegular && holds(files, *path, entry.size, bytes);
    if (entry.kind == EntryKind::kNone || *written) return true;
  }
}

DayFileWrite failed(DayFileWrite result) {
  result.ok = false;
  result.error = errno;
  return result;
}

}  // namespace

DayFileWrite writeDayFile(FileSystem& files, const std::string& path, const DayBytes& bytes,
                          std::string_view empty_day, mode_t mode, bool goes_on) {
  DayFileWrite result;
  result.path = path;
  Entry entry;
  if (!files.look(path, &entry)) return failed(result);
  result.found = classify(files, path, entry, bytes, empty_day);
  if (result.found == FoundAtName::kSameBytes) {
    result.ok = result.unchanged = true;
    return result;
  }
  const bool keep = result.found == FoundAtName::kNotRegular ||
                    (result.found == FoundAtName::kOtherData && !goes_on);
  if (keep) {
    if (!numberedName(files, path, bytes, &result.path, &result.unchanged)) return failed(result);
    if (result.unchanged) {
      result.ok = true;
      return result;
    }
  }
  const bool written = replaceFile(files, result.path, mode, [&bytes](WritableFile& file) {
    for (const std::string& piece : bytes) {
      if (!file.append(piece)) return false;
    }
    return true;
  });
  if (!written) return failed(result);
  result.ok = true;
  return result;
}

}  // namespace tolmo
