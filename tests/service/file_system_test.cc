// The file seam on the disk, and the memory file system held to the same answers: every case of
// the contract runs on both, so that tests in memory stand for the disk.
#include "engine/service/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/memory_file_system.h"

namespace tolmo {
namespace {

using test::MemoryFileSystem;

enum class Where { kDisk, kMemory };

// What a case plants at a name before the call.
enum class Planted { kNothing, kFile, kFolder, kFifo, kLink, kBeneathAFile };

const char* plantedName(Planted planted) {
  switch (planted) {
    case Planted::kNothing:
      return "nothing";
    case Planted::kFile:
      return "a regular file";
    case Planted::kFolder:
      return "a folder";
    case Planted::kFifo:
      return "a FIFO";
    case Planted::kLink:
      return "a symbolic link to a file";
    case Planted::kBeneathAFile:
      return "a path beneath a file";
  }
  return "?";
}

class FileSystemContract : public ::testing::TestWithParam<Where> {
 protected:
  void SetUp() override {
    if (GetParam() == Where::kDisk) {
      root_ = test::makeTempDir();
      files_ = &diskFileSystem();
    } else {
      root_ = "/memory";
      memory_.plantFolder(root_);
      files_ = &memory_;
    }
  }
  void TearDown() override {
    if (GetParam() == Where::kDisk) std::filesystem::remove_all(root_);
  }

  std::string at(const std::string& name) const { return root_ + "/" + name; }
  // Plants at `name`; a link points to "<root>/outside", a file holding "precious". Returns the
  // path the call under test is to use (below the file for kBeneathAFile).
  std::string plant(const std::string& name, Planted planted, const std::string& bytes = "old") {
    const std::string path = at(name);
    const bool disk = GetParam() == Where::kDisk;
    switch (planted) {
      case Planted::kNothing:
        break;
      case Planted::kFile:
        disk ? void(std::ofstream(path) << bytes) : memory_.plantFile(path, bytes);
        break;
      case Planted::kFolder:
        disk ? void(std::filesystem::create_directories(path)) : memory_.plantFolder(path);
        break;
      case Planted::kFifo:
        disk ? void(mkfifo(path.c_str(), 0600)) : memory_.plantOther(path, kFifo);
        break;
      case Planted::kLink:
        if (disk) {
          std::ofstream(at("outside")) << "precious";
          std::filesystem::create_symlink(at("outside"), path);
        } else {
          memory_.plantOther(path, kLink);
        }
        break;
      case Planted::kBeneathAFile:
        plant(name, Planted::kFile);
        return path + "/below";
    }
    return path;
  }
  // The bytes of a regular file, read through the seam.
  std::string bytesAt(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(files_->read(path, 1 << 20, &bytes)) << path << ": " << std::strerror(errno);
    return bytes;
  }
  // The link's target is untouched (on the disk, where it exists).
  void expectOutsideUntouched() {
    if (GetParam() == Where::kDisk) {
      EXPECT_EQ("precious", test::readFile(at("outside")));
    }
  }
  // Runs `call` under the FIFO guard of the disk.
  bool withoutBlocking(const std::string& path, const std::function<void()>& call) {
    return test::returnsWithoutBlocking({path}, call);
  }

  static constexpr MemoryFileSystem::Other kFifo = MemoryFileSystem::Other::kFifo;
  static constexpr MemoryFileSystem::Other kLink = MemoryFileSystem::Other::kLink;

  std::string root_;
  MemoryFileSystem memory_;
  FileSystem* files_ = nullptr;
};

// A new empty file replaces a file, a FIFO or a link at its own name (never writing through the
// link); a folder stays and the create fails.
TEST_P(FileSystemContract, CreateReplacesWhatStandsAtItsOwnName) {
  for (Planted planted : {Planted::kNothing, Planted::kFile, Planted::kFifo, Planted::kLink}) {
    SCOPED_TRACE(plantedName(planted));
    const std::string path = plant("created", planted);
    std::unique_ptr<WritableFile> file;
    ASSERT_TRUE(withoutBlocking(path, [&] { file = files_->create(path, 0644); }));
    ASSERT_NE(nullptr, file) << std::strerror(errno);
    EXPECT_TRUE(file->append("new") && file->sync() && file->close());
    EXPECT_EQ("new", bytesAt(path));
    if (planted == Planted::kLink) expectOutsideUntouched();
    ASSERT_TRUE(files_->remove(path));
  }
  plant("folder", Planted::kFolder);
  EXPECT_EQ(nullptr, files_->create(at("folder"), 0644));
  EXPECT_EQ(EISDIR, errno);
  Entry entry;
  ASSERT_TRUE(files_->look(at("folder"), &entry));
  EXPECT_EQ(EntryKind::kFolder, entry.kind);
}

// Only a whole regular file within the limit is read; a FIFO is refused without waiting for a
// writer.
TEST_P(FileSystemContract, ReadGivesOnlyWholeRegularFilesWithinTheLimit) {
  struct Case {
    const char* name;
    Planted planted;
    const char* bytes;
    std::size_t limit;
    int error;  // 0: read
  } const cases[] = {
      {"a file as long as the limit", Planted::kFile, "abc", 3, 0},
      {"an empty file", Planted::kFile, "", 0, 0},
      {"a file one byte over the limit", Planted::kFile, "abcd", 3, EFBIG},
      {"nothing", Planted::kNothing, "", 10, ENOENT},
      {"a FIFO", Planted::kFifo, "", 10, EINVAL},
      {"a symbolic link to a file", Planted::kLink, "", 10, EINVAL},
      {"a folder", Planted::kFolder, "", 10, EINVAL},
      {"a path beneath a file", Planted::kBeneathAFile, "", 10, ENOTDIR},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = plant("read" + std::to_string(++n), c.planted, c.bytes);
    std::string bytes = "left over";
    bool read = false;
    int error = 0;
    ASSERT_TRUE(withoutBlocking(path, [&] {
      read = files_->read(path, c.limit, &bytes);
      error = errno;
    }));
    EXPECT_EQ(c.error == 0, read);
    if (c.error == 0) {
      EXPECT_EQ(c.bytes, bytes);
    } else {
      EXPECT_EQ(c.error, error) << std::strerror(error);
    }
  }
}

// A head is the first bytes of a regular file, whatever its length; anything else is refused as
// read refuses it, without blocking.
TEST_P(FileSystemContract, ReadHeadGivesTheFirstBytesOfARegularFile) {
  struct Case {
    const char* name;
    Planted planted;
    const char* bytes;
    const char* head;  // of 4 bytes
    int error;         // 0: read
  } const cases[] = {
      {"a longer file", Planted::kFile, "TOLMOCHK", "TOLM", 0},
      {"a shorter file", Planted::kFile, "TO", "TO", 0},
      {"nothing", Planted::kNothing, "", "", ENOENT},
      {"a FIFO", Planted::kFifo, "", "", EINVAL},
      {"a symbolic link to a file", Planted::kLink, "", "", EINVAL},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = plant("head" + std::to_string(++n), c.planted, c.bytes);
    std::string bytes;
    bool read = false;
    int error = 0;
    ASSERT_TRUE(withoutBlocking(path, [&] {
      read = files_->readHead(path, 4, &bytes);
      error = errno;
    }));
    EXPECT_EQ(c.error == 0, read);
    if (c.error == 0) {
      EXPECT_EQ(c.head, bytes);
    } else {
      EXPECT_EQ(c.error, error) << std::strerror(error);
    }
  }
}

TEST_P(FileSystemContract, ReadAtGivesAPieceOfARegularFile) {
  struct Case {
    const char* name;
    Planted planted;
    uint64_t offset;
    std::size_t count;
    const char* piece;
    int error;  // 0: read
  } const cases[] = {
      {"from the start", Planted::kFile, 0, 5, "TOLMO", 0},
      {"from the middle", Planted::kFile, 5, 3, "CHK", 0},
      {"over the end", Planted::kFile, 6, 10, "HK", 0},
      {"past the end", Planted::kFile, 20, 4, "", 0},
      {"nothing", Planted::kNothing, 0, 4, "", ENOENT},
      {"a FIFO", Planted::kFifo, 0, 4, "", EINVAL},
      {"a symbolic link to a file", Planted::kLink, 0, 4, "", EINVAL},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = plant("piece" + std::to_string(++n), c.planted, "TOLMOCHK");
    std::string bytes = "left over";
    bool read = false;
    int error = 0;
    ASSERT_TRUE(withoutBlocking(path, [&] {
      read = files_->readAt(path, c.offset, c.count, &bytes);
      error = errno;
    }));
    EXPECT_EQ(c.error == 0, read);
    if (c.error == 0) {
      EXPECT_EQ(c.piece, bytes);
    } else {
      EXPECT_EQ(c.error, error) << std::strerror(error);
    }
  }
}

// A reserved file takes at most its capacity; what it was given is there at once, for a reader
// and after a crash (the rest reads as zero bytes until it is closed), and a close cuts it to
// what it was given.
TEST_P(FileSystemContract, AReservedFileHoldsWhatWasAppendedUpToItsCapacity) {
  plant("journal", Planted::kFile, "an earlier journal");
  std::unique_ptr<WritableFile> file = files_->createReserved(at("journal"), 0600, 8);
  ASSERT_TRUE(file) << std::strerror(errno);
  EXPECT_TRUE(file->append("abc"));
  EXPECT_TRUE(file->append("de"));
  const std::string open = bytesAt(at("journal"));
  EXPECT_EQ(GetParam() == Where::kDisk ? std::string("abcde\0\0\0", 8) : "abcde", open);
  EXPECT_TRUE(file->sync());
  if (GetParam() == Where::kDisk) {
    errno = 0;
    EXPECT_FALSE(file->append("fghi"));
    EXPECT_EQ(ENOSPC, errno);
  }
  EXPECT_TRUE(file->append("fgh"));
  EXPECT_TRUE(file->close());
  EXPECT_EQ("abcdefgh", bytesAt(at("journal")));

  // Pages synced leave the engine's memory (on the disk), never the file.
  std::string pattern;
  for (int i = 0; i < 5 * 4096; ++i) pattern += static_cast<char>('a' + i % 23);
  std::unique_ptr<WritableFile> longer = files_->createReserved(at("longer"), 0600, 6 * 4096);
  ASSERT_TRUE(longer) << std::strerror(errno);
  EXPECT_TRUE(longer->append(std::string_view(pattern).substr(0, 3 * 4096 + 100)));
  EXPECT_TRUE(longer->sync());
  EXPECT_TRUE(longer->append(std::string_view(pattern).substr(3 * 4096 + 100)));
  EXPECT_TRUE(longer->sync());
  std::string piece;
  EXPECT_TRUE(files_->readAt(at("longer"), 0, pattern.size(), &piece));
  EXPECT_TRUE(piece == pattern);
  EXPECT_TRUE(longer->close());
  EXPECT_TRUE(bytesAt(at("longer")) == pattern);
}

TEST_P(FileSystemContract, LookTellsWhatStandsAtAPathWithoutFollowingALink) {
  struct Case {
    Planted planted;
    EntryKind kind;
    uint64_t size;
  } const cases[] = {
      {Planted::kNothing, EntryKind::kNone, 0},  {Planted::kFile, EntryKind::kRegular, 5},
      {Planted::kFolder, EntryKind::kFolder, 0}, {Planted::kFifo, EntryKind::kOther, 0},
      {Planted::kLink, EntryKind::kOther, 0},    {Planted::kBeneathAFile, EntryKind::kNone, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(plantedName(c.planted));
    const std::string path = plant("look" + std::to_string(++n), c.planted, "12345");
    Entry entry{EntryKind::kFolder, 99};
    ASSERT_TRUE(files_->look(path, &entry));
    EXPECT_EQ(c.kind, entry.kind);
    EXPECT_EQ(c.size, entry.size);
  }
}

TEST_P(FileSystemContract, RenameReplacesAFileAndRemoveTakesFilesOnly) {
  plant("from", Planted::kFile, "moved");
  plant("to", Planted::kFile, "replaced");
  ASSERT_TRUE(files_->rename(at("from"), at("to")));
  EXPECT_EQ("moved", bytesAt(at("to")));
  Entry entry;
  ASSERT_TRUE(files_->look(at("from"), &entry));
  EXPECT_EQ(EntryKind::kNone, entry.kind);

  EXPECT_FALSE(files_->rename(at("from"), at("to")));
  EXPECT_EQ(ENOENT, errno);
  plant("folder", Planted::kFolder);
  EXPECT_FALSE(files_->rename(at("to"), at("folder")));
  EXPECT_EQ(EISDIR, errno);

  EXPECT_TRUE(files_->remove(at("missing"))) << "a missing file is no failure";
  EXPECT_TRUE(files_->remove(at("to")));
  ASSERT_TRUE(files_->look(at("to"), &entry));
  EXPECT_EQ(EntryKind::kNone, entry.kind);
  EXPECT_FALSE(files_->remove(at("folder")));
  EXPECT_EQ(EISDIR, errno);
}

TEST_P(FileSystemContract, MakeFolderMakesTheMissingParentsAndRefusesOtherEntries) {
  struct Case {
    Planted planted;
    const char* below;  // the folder to make, below the planted name
    int error;          // 0: made
  } const cases[] = {
      {Planted::kNothing, "/b/c", 0}, {Planted::kFolder, "", 0},
      {Planted::kFile, "", ENOTDIR},  {Planted::kFifo, "", ENOTDIR},
      {Planted::kLink, "", ELOOP},    {Planted::kFile, "/below", ENOTDIR},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(plantedName(c.planted)) + c.below);
    const std::string path = plant("made" + std::to_string(++n), c.planted) + c.below;
    EXPECT_EQ(c.error == 0, files_->makeFolder(path));
    if (c.error != 0) {
      EXPECT_EQ(c.error, errno) << std::strerror(errno);
      continue;
    }
    Entry entry;
    ASSERT_TRUE(files_->look(path, &entry));
    EXPECT_EQ(EntryKind::kFolder, entry.kind);
    EXPECT_TRUE(files_->syncFolder(path));
  }
  EXPECT_FALSE(files_->syncFolder(at("missing")));
  EXPECT_EQ(ENOENT, errno);
  EXPECT_FALSE(files_->syncFolder(plant("file", Planted::kFile)));
  EXPECT_EQ(ENOTDIR, errno);
}

// The file is replaced whole, and neither its temporary name nor anything at it is left.
TEST_P(FileSystemContract, ReplaceFileWritesTheWholeFileThroughATemporaryName) {
  plant("day", Planted::kFile, "old content");
  plant("day.tmp", Planted::kFifo);  // left by some earlier trouble
  bool replaced = false;
  ASSERT_TRUE(withoutBlocking(at("day.tmp"),
                              [&] { replaced = replaceFile(*files_, at("day"), "new", 0644); }));
  EXPECT_TRUE(replaced) << std::strerror(errno);
  EXPECT_EQ("new", bytesAt(at("day")));
  Entry entry;
  ASSERT_TRUE(files_->look(at("day.tmp"), &entry));
  EXPECT_EQ(EntryKind::kNone, entry.kind);
}

INSTANTIATE_TEST_SUITE_P(DiskAndMemory, FileSystemContract,
                         ::testing::Values(Where::kDisk, Where::kMemory),
                         [](const ::testing::TestParamInfo<Where>& where) {
                           return where.param == Where::kDisk ? "Disk" : "Memory";
                         });

// Each step of a replacement failing in turn: false with the step's error, the temporary file
// gone, and the old file whole unless the rename was made (only the folder sync failed).
TEST(ReplaceFile, AFailedStepLeavesNoTemporaryFileAndTheOldFileWhole) {
  const char* const steps[] = {"create", "append", "sync", "close", "rename", "syncFolder"};
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(steps[step - 1]);
    MemoryFileSystem files;
    files.plantFile("out/day", "old");
    files.failOperation(files.operations() + step);
    errno = 0;
    EXPECT_FALSE(replaceFile(files, "out/day", "new", 0644));
    EXPECT_EQ(ENOSPC, errno) << std::strerror(errno);
    EXPECT_EQ(std::vector<std::string>{"day"}, files.files("out"));
    EXPECT_EQ(step <= 5 ? "old" : "new", files.file("out/day"));
  }
}

TEST(FolderOf, IsThePartBeforeTheLastSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"out/brk1_2012_03/day.tol", "out/brk1_2012_03"},
      {"day.tol", "."},
      {"/day.tol", "/"},
      {"/var/lib/tolmo/x", "/var/lib/tolmo"}};
  for (const auto& [path, folder] : cases) EXPECT_EQ(folder, folderOf(path)) << path;
}

}  // namespace
}  // namespace tolmo
