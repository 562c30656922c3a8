// The memory file system's faults: which operations it counts, which it fails and how it
// crashes. (What it answers when nothing fails is held to the disk's in file_system_test.cc.)
#include "tests/support/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolmo {
namespace {

using test::Crash;
using test::MemoryFileSystem;

// One call in a sequence, and what it must answer.
struct Call {
  const char* name;
  std::function<bool()> run;
  int error;  // 0: it succeeds
};

void runInOrder(const std::vector<Call>& calls) {
  for (const Call& call : calls) {
    errno = 0;
    const bool ok = call.run();
    const int error = errno;
    EXPECT_EQ(call.error == 0, ok) << call.name;
    if (call.error != 0) {
      EXPECT_EQ(call.error, error) << call.name << ": " << std::strerror(error);
    }
  }
}

class MemoryFileSystemTest : public ::testing::Test {
 protected:
  bool create(const std::string& path) {
    file_ = files_.create(path, 0644);
    return file_ != nullptr;
  }
  Entry look(const std::string& path) {
    Entry entry;
    EXPECT_TRUE(files_.look(path, &entry)) << path;
    return entry;
  }

  MemoryFileSystem files_;
  std::unique_ptr<WritableFile> file_;
};

TEST_F(MemoryFileSystemTest, EveryMutatingCallCountsOnceAndNothingElseCounts) {
  std::string bytes;
  Entry entry;
  const struct {
    const char* name;
    std::function<bool()> run;
    int count;  // after the call
  } calls[] = {
      {"makeFolder", [&] { return files_.makeFolder("out/sub"); }, 1},
      {"create", [&] { return create("out/a"); }, 2},
      {"append", [&] { return file_->append("bytes"); }, 3},
      {"sync", [&] { return file_->sync(); }, 4},
      {"close", [&] { return file_->close(); }, 5},
      {"a second close", [&] { return file_->close(); }, 5},
      {"look", [&] { return files_.look("out/a", &entry); }, 5},
      {"read", [&] { return files_.read("out/a", 5, &bytes); }, 5},
      {"rename", [&] { return files_.rename("out/a", "out/b"); }, 6},
      {"remove", [&] { return files_.remove("out/b"); }, 7},
      {"syncFolder", [&] { return files_.syncFolder("out"); }, 8},
      {"create again", [&] { return create("out/c"); }, 9},
      {"destroying an open file",
       [&] {
         file_.reset();
         return true;
       },
       9},
  };
  for (const auto& call : calls) {
    EXPECT_TRUE(call.run()) << call.name;
    EXPECT_EQ(call.count, files_.operations()) << call.name;
  }
}

// Whatever operation is told to fail fails once with ENOSPC and changes nothing: the same call
// made again succeeds, and the file ends as if nothing had failed.
TEST(MemoryFileSystemFaults, AFailedOperationFailsOnceAndChangesNothing) {
  const char* const names[] = {"makeFolder", "create", "append",    "sync",
                               "close",      "rename", "syncFolder"};
  for (int failing = 0; failing < 7; ++failing) {
    SCOPED_TRACE(names[failing]);
    MemoryFileSystem files;
    std::unique_ptr<WritableFile> file;
    const std::function<bool()> steps[] = {
        [&] { return files.makeFolder("out"); },
        [&] { return (file = files.create("out/a", 0644)) != nullptr; },
        [&] { return file->append("bytes"); },
        [&] { return file->sync(); },
        [&] { return file->close(); },  // a file whose close failed is closed
        [&] { return files.rename("out/a", "out/b"); },
        [&] { return files.syncFolder("out"); },
    };
    for (int i = 0; i < 7; ++i) {
      if (i == failing) {
        files.failOperation(files.operations() + 1);
        errno = 0;
        EXPECT_FALSE(steps[i]());
        EXPECT_EQ(ENOSPC, errno) << std::strerror(errno);
      }
      EXPECT_TRUE(steps[i]()) << names[i];
    }
    EXPECT_EQ("bytes", files.file("out/b"));
    EXPECT_EQ(std::vector<std::string>{"b"}, files.files("out"));
  }
}

// A full disk refuses what needs room (create, append, sync, rename, makeFolder) and lets close,
// remove and the folder sync through; once the range is past, everything works again.
TEST_F(MemoryFileSystemTest, AFullDiskRefusesWhatNeedsRoomForAWhile) {
  files_.plantFile("old", "kept");
  ASSERT_TRUE(create("a"));  // operation 1
  files_.fillDisk(2, 9);
  runInOrder({
      {"append", [&] { return file_->append("lost"); }, ENOSPC},
      {"sync", [&] { return file_->sync(); }, ENOSPC},
      {"create", [&] { return files_.create("b", 0644) != nullptr; }, ENOSPC},
      {"makeFolder", [&] { return files_.makeFolder("f"); }, ENOSPC},
      {"rename", [&] { return files_.rename("old", "new"); }, ENOSPC},
      {"close", [&] { return file_->close(); }, 0},
      {"remove", [&] { return files_.remove("a"); }, 0},
      {"syncFolder", [&] { return files_.syncFolder("."); }, 0},
      {"create after the range", [&] { return create("c") && file_->append("room"); }, 0},
  });
  EXPECT_EQ(11, files_.operations());
  EXPECT_EQ((std::vector<std::string>{"c", "old"}), files_.files());
  EXPECT_EQ("room", files_.file("c"));
  EXPECT_EQ(EntryKind::kNone, files_.kind("f"));
}

// The crash point throws; the process is then dead: every call fails with EIO without being
// counted, closing quietly, until the restart. The files keep what was written, the crashed
// append its first half.
TEST_F(MemoryFileSystemTest, ACrashThrowsAndEveryLaterCallFailsUntilTheRestart) {
  ASSERT_TRUE(create("a") && file_->append("abcd"));
  std::unique_ptr<WritableFile> other = files_.create("b", 0644);
  ASSERT_NE(nullptr, other);
  files_.crashAt(4);
  try {
    file_->append("efgh");
    ADD_FAILURE() << "no crash";
  } catch (const Crash& crash) {
    EXPECT_EQ(4, crash.operation());
  }
  EXPECT_TRUE(files_.crashed());
  std::string bytes;
  Entry entry;
  runInOrder({
      {"append", [&] { return file_->append("x"); }, EIO},
      {"sync", [&] { return file_->sync(); }, EIO},
      {"create", [&] { return files_.create("c", 0644) != nullptr; }, EIO},
      {"read", [&] { return files_.read("a", 100, &bytes); }, EIO},
      {"look", [&] { return files_.look("a", &entry); }, EIO},
      {"rename", [&] { return files_.rename("a", "d"); }, EIO},
      {"remove", [&] { return files_.remove("a"); }, EIO},
      {"makeFolder", [&] { return files_.makeFolder("f"); }, EIO},
      {"syncFolder", [&] { return files_.syncFolder("."); }, EIO},
      {"close", [&] { return file_->close(); }, EIO},
  });
  other.reset();  // a destructor closes quietly
  EXPECT_EQ(4, files_.operations());
  EXPECT_EQ("abcdef", files_.file("a"));

  files_.restart();
  EXPECT_FALSE(files_.crashed());
  runInOrder({
      {"a file of the crashed process", [&] { return file_->append("x"); }, EBADF},
      {"read", [&] { return files_.read("a", 100, &bytes) && bytes == "abcdef"; }, 0},
      {"create", [&] { return create("c") && file_->append("new") && file_->close(); }, 0},
  });
  EXPECT_EQ(7, files_.operations()) << "the counting goes on";
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), files_.files());
}

TEST_F(MemoryFileSystemTest, TestsSeeRegularFilesByFolderAndEveryKindByName) {
  files_.plantFile("out/b/day.tol", "report");
  files_.plantFile("out/a.dat", "data");
  files_.plantFolder("out/empty");
  files_.plantOther("out/fifo", MemoryFileSystem::Other::kFifo);
  files_.plantFile("/abs/x", "absolute");
  EXPECT_EQ((std::vector<std::string>{"a.dat", "b/day.tol"}), files_.files("out/"));
  EXPECT_EQ((std::vector<std::string>{"out/a.dat", "out/b/day.tol"}), files_.files());
  EXPECT_EQ(std::vector<std::string>{"abs/x"}, files_.files("/"));
  EXPECT_EQ("report", files_.file("out//b/day.tol"));
  for (const char* path : {"out/empty", "out/fifo", "out/missing"}) {
    EXPECT_THROW(files_.file(path), std::out_of_range) << path;
  }
  EXPECT_EQ(EntryKind::kFolder, files_.kind("out/b"));
  EXPECT_EQ(EntryKind::kOther, files_.kind("out/fifo"));
  EXPECT_EQ(EntryKind::kNone, files_.kind("out/missing"));
  EXPECT_EQ(0, files_.operations());
}

}  // namespace
}  // namespace tolmo
