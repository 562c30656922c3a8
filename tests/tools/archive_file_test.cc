#include "tools/archive_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/files.h"

namespace tolmo {
namespace {

class ArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
  FileArchiveOpener opener_;
};

// Opens a FIFO for writing once `seconds` have passed, unless stopped before: an open of the
// FIFO for reading that blocks then returns, so that the test fails instead of hanging.
class FifoRescue {
 public:
  FifoRescue(const std::string& fifo, double seconds)
      : thread_([this, fifo, seconds] {
          const auto end = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(static_cast<long>(seconds * 1000));
          while (!stop_ && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          if (stop_) return;
          rescued_ = true;
          const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) close(fd);
        }) {}
  ~FifoRescue() { stop(); }
  bool stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return rescued_;
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> rescued_{false};
  std::thread thread_;
};

// Anything but a regular file is refused without blocking and without reading a byte, with the
// reason the replay names it by; a file that cannot be opened gives the system's reason.
TEST_F(ArchiveFileTest, NoRegularFileIsRefusedWithoutBlocking) {
  const std::string fifo = dir_ + "/brk1_2012_03_07";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::filesystem::create_directory(dir_ + "/brk1_2012_03_08");
  std::filesystem::create_symlink(fifo, dir_ + "/brk1_2012_03_09");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {fifo, "it is a FIFO, not a regular file"},
      {dir_ + "/brk1_2012_03_09", "it is a FIFO, not a regular file"},  // a link to it
      {dir_ + "/brk1_2012_03_08", "it is a directory, not a regular file"},
      {"/dev/null", "it is a character device, not a regular file"},
      {dir_ + "/brk1_2012_03_10", "No such file or directory"},
  };
  for (const auto& c : cases) {
    FifoRescue rescue(fifo, 10.0);
    std::string reason;
    const std::unique_ptr<std::istream> lines = opener_.open(c.path, reason);
    EXPECT_FALSE(rescue.stop()) << c.path << ": the open blocked";
    EXPECT_FALSE(*lines) << c.path;
    EXPECT_EQ(c.reason, reason) << c.path;
  }
}

// A regular file gives its bytes, whole, and the position read so far.
TEST_F(ArchiveFileTest, RegularFileIsReadWhole) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += std::to_string(i) + ";\r\n";  // several buffers' worth
  const std::string path = dir_ + "/brk1_2012_03_07";
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(0, chmod(path.c_str(), 0444));
  std::string reason;
  const std::unique_ptr<std::istream> lines = opener_.open(path, reason);
  ASSERT_TRUE(*lines) << reason;
  char first[7];
  ASSERT_TRUE(lines->read(first, sizeof first));
  EXPECT_EQ(7, lines->rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
  const std::string rest{std::istreambuf_iterator<char>(*lines), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(bytes == std::string(first, sizeof first) + rest) << "the bytes differ";
}

}  // namespace
}  // namespace tolmo
