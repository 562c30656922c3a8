// What whole-program tests of the companions need beyond the shared harness: a program held at
// a gate until released (its pid known before it runs), a program run as another user, direct
// access to the input queue, and small archive files. Waits are bounded.
#ifndef TOLMO_TESTS_TOOLS_TOOL_PROCESS_HELPERS_H_
#define TOLMO_TESTS_TOOLS_TOOL_PROCESS_HELPERS_H_

#include <mqueue.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// Starts `program` like startProgram, but it waits before exec until releaseGate is called.
pid_t startGated(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workdir, const std::string& output_file, int& gate);
void releaseGate(int& gate);

// Starts `program` like startProgram under the given user and group ids.
pid_t startAsUser(uid_t uid, gid_t gid, const std::string& program,
                  const std::vector<std::string>& args, const std::string& workdir,
                  const std::string& output_file);

// Opens (creating, readable and writable by every user) the queue `name` of `message_size`.
mqd_t openQueueForAll(const char* name, int flags, std::size_t message_size);

// False when no whole input record arrived within `seconds`.
bool receiveInput(mqd_t queue, CTolmoInput& record, double seconds);

// An archive block: the header, then "tag;value" for every channel but `skip`, channel i
// holding base + i.
std::string archiveBlock(long seconds, int base, int skip = -1);

void writeTextFile(const std::string& path, const std::string& text);

}  // namespace tolmo

#endif  // TOLMO_TESTS_TOOLS_TOOL_PROCESS_HELPERS_H_
