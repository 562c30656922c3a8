// Runs the built programs as child processes and talks to them through the real queues, for
// tests of whole programs. Every wait is bounded, so a hung program fails its test instead of
// hanging the suite.
#ifndef TOLMO_TESTS_PROCESS_PROCESS_HARNESS_H_
#define TOLMO_TESTS_PROCESS_PROCESS_HARNESS_H_

#include <gtest/gtest.h>
#include <mqueue.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "engine/runtime/tolmo_records.h"
#include "tests/support/files.h"

namespace tolmo {

// Temporary folders and files, as every test uses them.
using test::fileExists;
using test::listFiles;
using test::makeTempDir;
using test::readFile;

// Starts `program` with `args` in `workdir`, its standard output and error going to
// `output_file`.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& workdir, const std::string& output_file);

// Waits up to `seconds` for the child to end and returns its wait status; on time-out kills
// it and returns -1.
int waitForExit(pid_t pid, double seconds);

// Waits up to `seconds` until `file` contains `text`.
bool waitForText(const std::string& file, const std::string& text, double seconds);

// True when a queue of that name exists.
bool queueExists(const char* name);

// Removes both engine queue names, so that a test starts from a clean system.
void removeEngineQueues();

// A test of built programs: they run in UTC, no queue of the engine's is left from before or
// after, and `work_` is a temporary folder, removed at the end unless the test failed (its
// place is then printed). Subclasses end their programs before calling TearDown().
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string work_;
};

// A data source and consumer on the engine's two queues.
class QueuePeer {
 public:
  QueuePeer();  // opens (creating) both queues
  ~QueuePeer();
  QueuePeer(const QueuePeer&) = delete;
  QueuePeer& operator=(const QueuePeer&) = delete;

  void send(const CTolmoInput& input);
  void sendBytes(const void* data, std::size_t size);
  // False when no record arrived within `seconds`.
  bool receive(CTolmoOutput& output, double seconds);
  long inputQueued() const;
  long outputQueued() const;
  // Takes every record still waiting in the input queue out of it (a killed engine's backlog).
  void drainInput();

 private:
  mqd_t input_;
  mqd_t output_;
};

// An input record at `seconds` since 1970 with every channel NaN but values[0] = `marker`.
CTolmoInput makeInput(long seconds, long nanoseconds, double marker);

}  // namespace tolmo

#endif  // TOLMO_TESTS_PROCESS_PROCESS_HARNESS_H_
