#include "engine/service/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace tolmo {
namespace {

using test::fileExists;
using test::readFile;

const char kDoesNotStart[] = ", this engine does not start\n";

// A lock on `path` taken as a second engine would take it: true when it was free.
bool lockIsFree(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = test::makeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string lockFile(const std::string& folder) const { return folder + "/tolmo_engine.lock"; }

  std::string root_;
  std::ostringstream out_;
};

// A missing folder is created with its parents; its lock file, mode 0600, holds the engine's
// pid and stays locked while the locks live, and stays in place when they are released.
TEST_F(FolderLockTest, LocksEveryFolderAndWritesThePid) {
  const std::string existing = root_ + "/existing";
  const std::string missing = root_ + "/missing/out";
  std::filesystem::create_directory(existing);
  {
    FolderLocks locks;
    ASSERT_TRUE(locks.lockAll({missing, existing}, out_)) << out_.str();
    EXPECT_EQ("", out_.str());
    for (const std::string& folder : {missing, existing}) {
      struct stat info {};
      ASSERT_EQ(0, lstat(lockFile(folder).c_str(), &info)) << folder;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << folder;
      EXPECT_EQ(0600u, info.st_mode & 07777) << folder;
      EXPECT_EQ(std::to_string(getpid()) + "\n", readFile(lockFile(folder))) << folder;
      EXPECT_FALSE(lockIsFree(lockFile(folder))) << folder;
    }
  }
  for (const std::string& folder : {missing, existing}) {
    EXPECT_TRUE(lockIsFree(lockFile(folder))) << folder;
  }
}

// A folder whose lock another engine holds refuses the start with one line naming the holder's
// pid as its lock file gives it. A refused engine creates no folder, writes no pid and holds no
// lock, whatever order the folders come in.
TEST_F(FolderLockTest, FolderInUseRefusesTheStartAndNamesTheHolder) {
  const std::string held = root_ + "/held";
  const std::string other = root_ + "/other";
  const std::string missing = root_ + "/missing";
  std::filesystem::create_directory(held);
  std::filesystem::create_directory(other);
  std::ofstream(lockFile(other)) << "777\n";
  const struct {
    const char* name;
    const char* holder_wrote;
    std::string line;
  } cases[] = {
      {"a pid", "4242\n", "Output folder " + held + " is in use by the engine with pid 4242"},
      {"no pid yet", "", "Output folder " + held + " is in use by another engine"},
      {"no number", "x17\n", "Output folder " + held + " is in use by another engine"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& folders :
         {std::vector<std::string>{held}, {other, missing, held}, {missing, held, other}}) {
      std::ofstream(lockFile(held)) << c.holder_wrote;
      const int holder = open(lockFile(held).c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_EQ(0, flock(holder, LOCK_EX | LOCK_NB));
      std::ostringstream out;
      FolderLocks locks;
      EXPECT_FALSE(locks.lockAll(folders, out)) << c.name;
      EXPECT_EQ(c.line + kDoesNotStart, out.str()) << c.name << ", " << folders.size();
      EXPECT_EQ(c.holder_wrote, readFile(lockFile(held))) << c.name;
      EXPECT_EQ("777\n", readFile(lockFile(other))) << c.name;
      EXPECT_TRUE(lockIsFree(lockFile(other))) << c.name << ": released at once";
      EXPECT_FALSE(fileExists(missing)) << c.name;
      close(holder);
    }
  }
}

// A lock file that is not a regular file is never opened (a FIFO would block the open, a link
// would be followed): the start is refused with one line, and what it points to stays as it is.
TEST_F(FolderLockTest, LockFileThatIsNoRegularFileIsRefused) {
  const std::string elsewhere = root_ + "/elsewhere";
  std::ofstream(elsewhere) << "keep\n";
  const struct {
    const char* name;
    void (*make)(const std::string& lock_file, const std::string& elsewhere);
    const char* kind;
  } cases[] = {
      {"a symbolic link to a file",
       [](const std::string& lock, const std::string& target) {
         std::filesystem::create_symlink(target, lock);
       },
       "a symbolic link"},
      {"a dangling symbolic link",
       [](const std::string& lock, const std::string& target) {
         std::filesystem::create_symlink(target + "_gone", lock);
       },
       "a symbolic link"},
      {"a FIFO", [](const std::string& lock, const std::string&) { mkfifo(lock.c_str(), 0600); },
       "a FIFO"},
      {"a folder",
       [](const std::string& lock, const std::string&) { std::filesystem::create_directory(lock); },
       "a directory"},
  };
  for (const auto& c : cases) {
    const std::string folder = root_ + "/out";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    c.make(lockFile(folder), elsewhere);
    std::ostringstream out;
    FolderLocks locks;
    EXPECT_FALSE(locks.lockAll({folder}, out)) << c.name;
    EXPECT_EQ("Output folder " + folder + " cannot be locked: " + lockFile(folder) + " is " +
                  c.kind + ", not a regular file" + kDoesNotStart,
              out.str())
        << c.name;
    EXPECT_EQ("keep\n", readFile(elsewhere)) << c.name;
    EXPECT_FALSE(fileExists(elsewhere + "_gone")) << c.name;
  }
}

// An output folder that is a file, cannot be made, or is given twice under two names.
TEST_F(FolderLockTest, FolderThatCannotBeLockedRefusesTheStart) {
  const std::string file = root_ + "/file";
  std::ofstream(file) << "data\n";
  const std::string out = root_ + "/out";
  const struct {
    const char* name;
    std::vector<std::string> folders;
    std::string line;
  } cases[] = {
      {"a file", {file}, "Output folder " + file + " is a regular file, not a folder"},
      {"below a file",
       {file + "/out"},
       "Output folder " + file + "/out cannot be created: Not a directory"},
      {"given twice",
       {out, out + "/."},
       "Output folder " + out + "/. is the folder " + out + " given again"},
  };
  for (const auto& c : cases) {
    std::ostringstream said;
    FolderLocks locks;
    EXPECT_FALSE(locks.lockAll(c.folders, said)) << c.name;
    EXPECT_EQ(c.line + kDoesNotStart, said.str()) << c.name;
  }
  EXPECT_EQ("data\n", readFile(file));
  EXPECT_TRUE(lockIsFree(lockFile(out))) << "released when the start is refused";
}

}  // namespace
}  // namespace tolmo
