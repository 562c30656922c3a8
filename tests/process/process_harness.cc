/*
 * Runs programs as forked children with their output sent to a file, and polls with bounded waits
 * for a child to exit or for text to appear in a file. It also opens the engine's two POSIX
 * message queues from the test side. QueuePeer holds a write descriptor on the input queue and a
 * read descriptor on the output queue, creating either queue if absent, so a test can act as the
 * engine's source and consumer. ProgramTest unlinks both queue names before and after each test,
 * so no earlier run's records are read.
 */
#include "tests/process/process_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "engine/service/queue_endpoint.h"

namespace tolmo {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadline(double seconds) {
  // Truncates to whole microseconds, so 0.5 seconds becomes 500000 µs.
  return Clock::now() + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
}

// The timed queue calls take an absolute CLOCK_REALTIME moment, not a duration.
timespec absoluteAfter(double seconds) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Carries nanoseconds into seconds: a tv_nsec of 900000000 plus 0.2 s gives a total of
  // 1100000000, which is one second more and 100000000 ns.
  const long total = now.tv_nsec + static_cast<long>(seconds * 1e9);
  return {now.tv_sec + total / 1000000000, total % 1000000000};
}

mqd_t openQueue(const char* name, int flags, long message_size) {
  mq_attr attributes{};
  attributes.mq_maxmsg = kQueueCapacity;
  attributes.mq_msgsize = message_size;
  // With O_CREAT, whichever side opens first creates the queue; the attributes apply only when the
  // queue is created by this call.
  const mqd_t queue = mq_open(name, flags | O_CREAT, kQueueMode, &attributes);
  if (queue == -1) throw std::runtime_error(std::string("mq_open ") + name);
  return queue;
}

long queued(mqd_t queue) {
  mq_attr attributes{};
  mq_getattr(queue, &attributes);
  return attributes.mq_curmsgs;
}

}  // namespace

pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workdir, const std::string& output_file) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The argv pointers point into `words`, so `words` must outlive the execv call.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any failure in the child, including a failed execv below, ends it with status 127, which the
    // parent sees as the exit code.
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 || chdir(workdir.c_str()) != 0) {
      _exit(127);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int waitForExit(pid_t pid, double seconds) {
  const auto end = deadline(seconds);
  while (Clock::now() < end) {
    int status = 0;
    // Polls without blocking every 10 ms, so the deadline is checked between polls.
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On time-out the child is killed and reaped, so no zombie remains; with zero seconds the loop
  // never runs and the child is killed at once.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

bool waitForText(const std::string& file, const std::string& text, double seconds) {
  const auto end = deadline(seconds);
  while (Clock::now() < end) {
    if (readFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool queueExists(const char* name) {
  // Opens without O_CREAT, so the check never creates the queue.
  const mqd_t queue = mq_open(name, O_RDONLY);
  if (queue == -1) return false;
  mq_close(queue);
  return true;
}

void removeEngineQueues() {
  mq_unlink(kInputQueueName);
  mq_unlink(kOutputQueueName);
}

void ProgramTest::SetUp() {
  setenv("TZ", "UTC", 1);
  removeEngineQueues();
  work_ = makeTempDir();
}

void ProgramTest::TearDown() {
  removeEngineQueues();
  if (HasFailure()) {
    std::cout << "the test's files are kept in " << work_ << std::endl;
  } else {
    std::filesystem::remove_all(work_);
  }
}

QueuePeer::QueuePeer()
    : input_(openQueue(kInputQueueName, O_WRONLY, sizeof(CTolmoInput))),
      output_(openQueue(kOutputQueueName, O_RDONLY, sizeof(CTolmoOutput))) {}

QueuePeer::~QueuePeer() {
  mq_close(input_);
  mq_close(output_);
}

void QueuePeer::send(const CTolmoInput& input) { sendBytes(&input, sizeof input); }

void QueuePeer::sendBytes(const void* data, std::size_t size) {
  // A restarted engine takes no record while it runs its journal again: up to an hour of
  // records, which a sanitized debug build on a busy machine needs tens of seconds for.
  const timespec limit = absoluteAfter(120.0);
  // Throws when the queue stays full past the deadline.
  if (mq_timedsend(input_, static_cast<const char*>(data), size, 0, &limit) != 0) {
    throw std::runtime_error("mq_timedsend to the input queue");
  }
}

bool QueuePeer::receive(CTolmoOutput& output, double seconds) {
  const timespec limit = absoluteAfter(seconds);
  // Counts only a full-size message as a record; with zero seconds, an empty queue returns false
  // almost at once.
  return mq_timedreceive(output_, reinterpret_cast<char*>(&output), sizeof output, nullptr,
                         &limit) == static_cast<ssize_t>(sizeof output);
}

long QueuePeer::inputQueued() const { return queued(input_); }

void QueuePeer::drainInput() {
  // A separate non-blocking reader is needed because input_ is write-only; the loop stops when the
  // empty queue makes mq_receive fail.
  const mqd_t reader = mq_open(kInputQueueName, O_RDONLY | O_NONBLOCK);
  if (reader == -1) throw std::runtime_error("mq_open of the input queue for reading");
  CTolmoInput record;
  while (mq_receive(reader, reinterpret_cast<char*>(&record), sizeof record, nullptr) > 0) {
  }
  mq_close(reader);
}
long QueuePeer::outputQueued() const { return queued(output_); }

CTolmoInput makeInput(long seconds, long nanoseconds, double marker) {
  CTolmoInput input{};
  input.time = {seconds, nanoseconds};
  for (double& value : input.values) value = std::nan("");
  input.values[0] = marker;
  return input;
}

}  // namespace tolmo
