// The kind of file a mode's type bits name, as the lines that refuse a file that is not a
// regular file say it ("... is a FIFO, not a regular file").
#ifndef TOLMO_ENGINE_RUNTIME_FILE_KIND_H_
#define TOLMO_ENGINE_RUNTIME_FILE_KIND_H_

#include <sys/types.h>

namespace tolmo {

// "a regular file", "a directory", "a FIFO", "a socket", "a character device", "a block
// device", "a symbolic link", or "an unknown kind of file".
const char* fileKindName(mode_t mode);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_RUNTIME_FILE_KIND_H_
