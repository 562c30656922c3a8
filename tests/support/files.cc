/*
 * Helpers for tests that check what reaches the disk: mkdtemp creates a unique folder, readFile
 * and listFiles read the results back, and returnsWithoutBlocking runs an action on its own thread
 * and frees it through the FIFOs if it hangs.
 */
#include "tests/support/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>

namespace tolmo {
namespace test {

std::string makeTempDir() {
  char pattern[] = "/tmp/tolmo_test_XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  // mkdtemp replaces the X's in place, so the array now holds the path of the folder it created.
  return pattern;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that failed to open supplies no characters, so the result is empty and no exception is
  // thrown.
  bytes << file.rdbuf();
  return bytes.str();
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> listFiles(const std::string& dir) {
  std::vector<std::string> files;
  // Throws std::filesystem::error when dir does not exist.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files.push_back(std::filesystem::relative(entry.path(), dir).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool returnsWithoutBlocking(const std::vector<std::string>& fifos,
                            const std::function<void()>& action) {
  std::future<void> done = std::async(std::launch::async, action);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
    // get rethrows any exception the action threw on its thread.
    done.get();
    return true;
  }
  // A reader waits for a writer and a writer for a reader: give it both, then end them.
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      // Both ends are opened non-blocking so this thread never waits. The write end fails while no
      // reader is present, which is why each descriptor is closed only if it is valid.
      const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      usleep(10000);
      if (writer >= 0) close(writer);
      if (reader >= 0) close(reader);
    }
  }
  done.get();
  // False even though the action has returned by now, because it only returned once it was freed.
  return false;
}

}  // namespace test
}  // namespace tolmo
