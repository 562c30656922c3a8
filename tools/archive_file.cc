#include "tools/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>
#include <system_error>

#include "engine/runtime/file_kind.h"

namespace tolmo {
namespace {

constexpr std::size_t kFileBufferSize = std::size_t{1} << 18;  // what one read asks the file for

// The bytes of an open file, read ahead into a buffer of its own. Owns the descriptor. Its
// position is the only place it can be sought to, for the replay's progress.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(kFileBufferSize)) {}
  ~FileBuffer() override { ::close(fd_); }
  FileBuffer(const FileBuffer&) = delete;
  FileBuffer& operator=(const FileBuffer&) = delete;

 protected:
  // A read error is thrown, as the standard file buffer does: the stream turns bad.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got;
    while ((got = ::read(fd_, buffer_.get(), kFileBufferSize)) < 0 && errno == EINTR) {
    }
    if (got < 0) throw std::system_error(errno, std::generic_category(), "read");
    if (got == 0) return traits_type::eof();
    setg(buffer_.get(), buffer_.get(), buffer_.get() + got);
    return traits_type::to_int_type(*gptr());
  }
  pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                   std::ios_base::openmode which) override {
    const off_type failed(-1);
    if (offset != 0 || direction != std::ios_base::cur || which != std::ios_base::in) {
      return pos_type(failed);
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return pos_type(at < 0 ? failed : off_type(at) - (egptr() - gptr()));
  }

 private:
  int fd_;
  std::unique_ptr<char[]> buffer_;
};

class FileStream : public std::istream {
 public:
  explicit FileStream(int fd) : std::istream(nullptr), buffer_(fd) { rdbuf(&buffer_); }

 private:
  FileBuffer buffer_;
};

// A stream that failed to open: nothing to read.
std::unique_ptr<std::istream> failedStream() { return std::make_unique<std::istream>(nullptr); }

}  // namespace

std::unique_ptr<std::istream> FileArchiveOpener::open(const std::string& path,
                                                      std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return failedStream();
  }
  if (!S_ISREG(info.st_mode)) {
    reason = std::string("it is ") + fileKindName(info.st_mode) + ", not a regular file";
    ::close(fd);
    return failedStream();
  }
  // A regular file's reads wait for the disk, as any read does.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<FileStream>(fd);
}

}  // namespace tolmo
