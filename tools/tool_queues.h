// The two record queues the companion programs share with the engine, and how a companion
// opens one: with create permission, the engine's mode and capacity, so that start order does
// not matter. Opening returns the descriptor, or -1 with errno set.
#ifndef TOLMO_TOOLS_TOOL_QUEUES_H_
#define TOLMO_TOOLS_TOOL_QUEUES_H_

#include <mqueue.h>

#include <cstddef>

#include "engine/runtime/tolmo_records.h"  // the queue names, mode and capacity

namespace tolmo {

// `flags` are O_RDONLY or O_WRONLY, possibly with O_NONBLOCK; O_CREAT is added.
mqd_t openRecordQueue(const char* name, int flags, std::size_t message_size);

}  // namespace tolmo

#endif  // TOLMO_TOOLS_TOOL_QUEUES_H_
