// The engine tells its service manager how it is, through a stand-in for the manager's socket:
// a unix datagram socket bound in the test's folder and named to the engine by NOTIFY_SOCKET,
// as systemd does for a unit of Type=notify. Every message is read with the pid of its sender,
// which must be the engine's own (the unit's NotifyAccess=main).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/process/process_harness.h"

namespace tolmo {
namespace {

constexpr long kMarch7At5 = 1331096400;  // 2012-03-07 05:00:00 UTC
constexpr double kWait = 10.0;           // upper bound of every wait, seconds

struct Message {
  std::string text;
  pid_t sender;
};

// The service manager's end: a datagram socket that passes each sender's credentials.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd_ < 0 || path.size() >= sizeof address.sun_path) {
      throw std::runtime_error("notify socket " + path);
    }
    std::strcpy(address.sun_path, path.c_str());
    const int on = 1;
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
      throw std::runtime_error("bind " + path + ": " + std::strerror(errno));
    }
  }
  ~NotifySocket() {
    close(fd_);
    unlink(path_.c_str());
  }
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  // The next message within `seconds`.
  std::optional<Message> next(double seconds) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(seconds * 1000)) != 1) return std::nullopt;
    char text[4096];
    iovec part{text, sizeof text};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    const ssize_t size = recvmsg(fd_, &header, 0);
    if (size < 0) return std::nullopt;
    Message message{std::string(text, static_cast<std::size_t>(size)), 0};
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        message.sender = credentials.pid;
      }
    }
    return message;
  }

  // Reads messages into `seen` until one is `text`; false when none is within `seconds` of
  // the one before.
  bool waitFor(const std::string& text, double seconds, std::vector<Message>& seen) {
    while (const std::optional<Message> message = next(seconds)) {
      seen.push_back(*message);
      if (message->text == text) return true;
    }
    return false;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

class ServiceNotifyTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    log_ = work_ + "/engine.log";
    socket_.emplace(work_ + "/notify");
  }
  void TearDown() override {
    if (pid_ > 0) waitForExit(pid_, 0);
    socket_.reset();
    ProgramTest::TearDown();
  }
  // Starts the test engine with the socket named in its environment, and `watchdog_usec` as
  // the watchdog's interval unless empty.
  void start(const char* watchdog_usec = nullptr) {
    setenv("NOTIFY_SOCKET", (work_ + "/notify").c_str(), 1);
    if (watchdog_usec != nullptr) setenv("WATCHDOG_USEC", watchdog_usec, 1);
    pid_ = startProgram(TEST_ENGINE_PATH, {"out"}, work_, log_);
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
  }
  // Every message seen came from the engine itself.
  void expectAllFromTheEngine() const {
    for (const Message& message : seen_) EXPECT_EQ(pid_, message.sender) << message.text;
  }
  std::size_t count(const std::string& text) const {
    std::size_t found = 0;
    for (const Message& message : seen_) found += message.text == text;
    return found;
  }

  std::string log_;
  pid_t pid_ = 0;
  std::optional<NotifySocket> socket_;
  std::vector<Message> seen_;
};

bool exitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// READY=1 comes once both queues are open, with the first status; the status then names the
// last record taken and the records taken; SIGTERM brings STOPPING=1 before the engine ends.
// Without WATCHDOG_USEC there is no keep-alive.
TEST_F(ServiceNotifyTest, ReadyWhenTheQueuesAreOpenThenTheStatusThenStopping) {
  QueuePeer peer;
  start();
  ASSERT_TRUE(socket_->waitFor("READY=1\nSTATUS=waiting for the first record", kWait, seen_))
      << readFile(log_);
  EXPECT_EQ(1u, seen_.size()) << "READY=1 is the first message";
  const std::string log_at_ready = readFile(log_);
  EXPECT_NE(std::string::npos, log_at_ready.find("Input_receiver: mq_open success\n"));
  EXPECT_NE(std::string::npos, log_at_ready.find("Output_provider: mq_open success\n"));

  for (int i = 0; i < 3; ++i) peer.send(makeInput(kMarch7At5 + i, 0, 0));
  CTolmoOutput output{};
  ASSERT_TRUE(peer.receive(output, kWait));
  ASSERT_TRUE(peer.receive(output, kWait));
  EXPECT_TRUE(socket_->waitFor("STATUS=last record 2012.03.07_05:00:02, 3 records", kWait, seen_));

  kill(pid_, SIGTERM);
  EXPECT_TRUE(
      socket_->waitFor("STOPPING=1\nSTATUS=stopping, the running day is written; last record "
                       "2012.03.07_05:00:02, 3 records",
                       kWait, seen_));
  EXPECT_TRUE(exitedWith(waitForExit(pid_, kWait), 1));
  expectAllFromTheEngine();
  pid_ = 0;
  EXPECT_EQ(0u, count("WATCHDOG=1"));
  EXPECT_EQ(1u, count("READY=1\nSTATUS=waiting for the first record"));
}

// With a watchdog of 0.4 s the keep-alives go on while the engine waits for its first record.
TEST_F(ServiceNotifyTest, KeepAlivesGoOnWhileTheEngineWaitsForRecords) {
  QueuePeer peer;
  start("400000");
  ASSERT_TRUE(socket_->waitFor("READY=1\nSTATUS=waiting for the first record", kWait, seen_))
      << readFile(log_);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(socket_->waitFor("WATCHDOG=1", kWait, seen_));
  EXPECT_EQ(0L, peer.inputQueued());
  kill(pid_, SIGTERM);
  EXPECT_TRUE(exitedWith(waitForExit(pid_, kWait), 1));
  expectAllFromTheEngine();
  pid_ = 0;
}

}  // namespace
}  // namespace tolmo
