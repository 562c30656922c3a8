/*
 * Names a file's kind for refusal messages from the type bits of a stat mode.
 */
#include "engine/runtime/file_kind.h"

#include <sys/stat.h>

namespace tolmo {

const char* fileKindName(mode_t mode) {
  // Masking with S_IFMT drops the permission bits, so only the type decides.
  switch (mode & S_IFMT) {
    case S_IFREG:
      return "a regular file";
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFSOCK:
      return "a socket";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFLNK:
      return "a symbolic link";
    default:
      return "an unknown kind of file";
  }
}

}  // namespace tolmo
