/*
 * Starts test programs as forked children whose standard output and error go to a file and whose
 * working directory is changed, either held at a pipe gate or run under another user, and adds
 * helpers for the input queue and archive text. startGated hands back the write end of a pipe that
 * the child reads one byte from before exec; releaseGate writes that byte and closes it. A child
 * that cannot prepare itself, or whose exec fails, exits with status 127.
 */
#include "tests/tools/tool_process_helpers.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <stdexcept>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

// In the child: output to `output_file`, working directory `workdir`; false on failure.
bool prepareChild(const std::string& workdir, const std::string& output_file) {
  const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The file is opened before chdir, so a relative output path is taken from the parent's
  // directory.
  return out >= 0 && dup2(out, 1) >= 0 && dup2(out, 2) >= 0 && chdir(workdir.c_str()) == 0;
}

[[noreturn]] void execProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers point into `words`, which stays alive until execv replaces the process.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  // _exit, not exit, so the child runs none of the parent's atexit handlers and flushes none of
  // its copied stdio buffers.
  _exit(127);
}

}  // namespace

pid_t startGated(const std::string& program, const std::vector<std::string>& args,
                 const std::string& workdir, const std::string& output_file, int& gate) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    // With its copy of the write end closed, the child's read returns end of file if the parent
    // closes the gate unwritten, and the child exits instead of hanging.
    close(pipe_ends[1]);
    char go;
    if (!prepareChild(workdir, output_file) || read(pipe_ends[0], &go, 1) != 1) _exit(127);
    close(pipe_ends[0]);
    execProgram(program, args);
  }
  close(pipe_ends[0]);
  gate = pipe_ends[1];
  return pid;
}

void releaseGate(int& gate) {
  if (gate < 0) return;
  const char go = 'g';
  if (write(gate, &go, 1) != 1) throw std::runtime_error("gate");
  close(gate);
  gate = -1;
}

pid_t startAsUser(uid_t uid, gid_t gid, const std::string& program,
                  const std::vector<std::string>& args, const std::string& workdir,
                  const std::string& output_file) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Groups are dropped before setuid, because a process no longer running as root may not change
    // them.
    if (!prepareChild(workdir, output_file) || setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
        setuid(uid) != 0) {
      _exit(127);
    }
    execProgram(program, args);
  }
  return pid;
}

mqd_t openQueueForAll(const char* name, int flags, std::size_t message_size) {
  mq_attr attributes{};
  attributes.mq_maxmsg = 10;
  attributes.mq_msgsize = static_cast<long>(message_size);
  // With umask 0 the mode 0666 is applied in full, so other users can open the queue; the old mask
  // is restored right after.
  const mode_t previous = umask(0);
  const mqd_t queue = mq_open(name, flags | O_CREAT, 0666, &attributes);
  umask(previous);
  if (queue == -1) throw std::runtime_error(std::string("mq_open ") + name);
  return queue;
}

bool receiveInput(mqd_t queue, CTolmoInput& record, double seconds) {
  timespec limit;
  clock_gettime(CLOCK_REALTIME, &limit);
  // For example, tv_nsec 900000000 and 0.5 s give 1400000000, so the deadline becomes tv_sec + 1
  // and tv_nsec 400000000.
  const long total = limit.tv_nsec + static_cast<long>(seconds * 1e9);
  limit = {limit.tv_sec + total / 1000000000, total % 1000000000};
  return mq_timedreceive(queue, reinterpret_cast<char*>(&record), sizeof record, nullptr, &limit) ==
         static_cast<ssize_t>(sizeof record);
}

std::string archiveBlock(long seconds, int base, int skip) {
  std::string block = std::to_string(seconds) + "\n";
  for (int i = 0; i < kInputChannels; ++i) {
    // archiveBlock(7, 10) gives "7", then "tag;10", "tag;11" and so on, one line per channel.
    if (i != skip) block += std::string(kChannelTags[i]) + ";" + std::to_string(base + i) + "\n";
  }
  return block;
}

void writeTextFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace tolmo
