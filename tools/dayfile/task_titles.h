// The titles the engine gives its tasks, by task kind and task number, as the day report prints
// them (UTF-8; a few keep Latin letters inside Cyrillic words, byte for byte). A kind or number
// the engine does not create has no title.
#ifndef TOLMO_TOOLS_DAYFILE_TASK_TITLES_H_
#define TOLMO_TOOLS_DAYFILE_TASK_TITLES_H_

#include <cstdint>

namespace dayfile {

// The title of the task, or nullptr when the engine has no task of that kind and number.
const char* taskTitle(int32_t kind, int32_t number);

}  // namespace dayfile

#endif  // TOLMO_TOOLS_DAYFILE_TASK_TITLES_H_
