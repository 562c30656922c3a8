/*
 * Tracks an archive replay's progress and writes it to a sink. ReplayProgress wraps the opener and
 * the sender. open moves the previous file's size into bytes_before_. write_to_mq counts the
 * records the wrapped sender accepted and occasionally reads the clock to decide whether a second
 * has passed. state adds the current stream's position to the earlier files' bytes.
 */
#include "tools/replay_progress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

namespace tolmo {

namespace {

constexpr double kWritePeriod = 1.0;   // seconds between writes
constexpr double kLookAtLeast = 0.01;  // looks closer than this: look half as often
constexpr double kLookAtMost = 0.1;    // looks farther apart than this: twice as often
constexpr long kMostRecordsPerLook = 4096;

// Formats the time as UTC. "-" results if the time cannot be converted or does not fit the 32-byte
// buffer.
std::string archiveTimeText(time_t seconds) {
  std::tm parts{};
  char text[32];
  if (gmtime_r(&seconds, &parts) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0) {
    return "-";
  }
  return text;
}

// Writes `text` into a new or emptied file; 0, or the errno of the step that failed.
int writeWhole(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = 0;
  // Writes may be partial, so the loop goes on from done, retrying after EINTR, until every byte
  // is written or another error stops it.
  for (std::size_t done = 0; done < text.size() && error == 0;) {
    const ssize_t now = ::write(fd, text.data() + done, text.size() - done);
    if (now >= 0) {
      done += static_cast<std::size_t>(now);
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  // A close failure is reported only when no write failed before it.
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

std::string formatProgress(const ProgressState& state) {
  std::ostringstream text;
  text << "records " << state.records << '\n'
       << "archive_time " << (state.records > 0 ? archiveTimeText(state.archive_time) : "-") << '\n'
       << "bytes_read " << state.bytes_read << '\n'
       << "bytes_total " << state.bytes_total << '\n'
       << "finished " << (state.finished ? 1 : 0) << '\n';
  return text.str();
}

ProgressFile::ProgressFile(std::string path, std::string program, std::ostream& err)
    : path_(std::move(path)), program_(std::move(program)), err_(err) {}

void ProgressFile::write(const std::string& text) {
  const std::string fresh = path_ + ".new";
  const int error = writeWhole(fresh, text);
  // After a failed rename, errno holds rename's reason. Later failures are silent, but every call
  // still tries again.
  if (error == 0 && std::rename(fresh.c_str(), path_.c_str()) == 0) return;
  const int reason = error != 0 ? error : errno;
  if (told_) return;
  told_ = true;
  err_ << program_ << ": cannot write the progress file " << path_ << ": " << std::strerror(reason)
       << std::endl;
}

std::map<std::string, std::uint64_t> archiveSizes(const std::vector<std::string>& files) {
  std::map<std::string, std::uint64_t> sizes;
  for (const auto& path : files) {
    struct stat info {};
    sizes[path] = ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
  return sizes;
}

bool takeProgressOption(int argc, const char* const argv[], std::vector<const char*>& rest,
                        std::string& path) {
  rest.clear();
  for (int i = 0; i < argc; ++i) {
    // argv[0] is never taken as the option. When "--progress" is given twice, the later path wins.
    if (i == 0 || std::strcmp(argv[i], "--progress") != 0) {
      rest.push_back(argv[i]);
      continue;
    }
    if (i + 1 == argc) return false;
    path = argv[++i];
  }
  return true;
}

ReplayCommandLine readReplayCommandLine(int argc, const char* const argv[],
                                        const ProgramHelp& help, std::ostream& out,
                                        std::ostream& err) {
  ReplayCommandLine line;
  std::string path;
  if (!takeProgressOption(argc, argv, line.args, path)) {
    err << help.program << ": --progress needs a file\n" << help.usage;
    line.status = kUsageError;
    return line;
  }
  line.status = answerCommonOptions(static_cast<int>(line.args.size()), line.args.data(), help,
                                    out, err);
  // No progress file is made when the program ends here, or when the named path is empty.
  if (!line.status && !path.empty()) {
    line.progress = std::make_unique<ProgressFile>(path, help.program, err);
  }
  return line;
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ReplayProgress::ReplayProgress(ArchiveOpener& opener, RecordSender& sender,
                               std::map<std::string, std::uint64_t> sizes, ProgressSink& sink,
                               ProgressClock clock)
    : opener_(opener),
      sender_(sender),
      sizes_(std::move(sizes)),
      sink_(sink),
      clock_(std::move(clock)),
      last_look_(clock_()),
      last_write_(last_look_) {
  for (const auto& file : sizes_) bytes_total_ += file.second;
}

std::unique_ptr<std::istream> ReplayProgress::open(const std::string& path, std::string& reason) {
  // The previous file counts in full whether or not it was read to its end. On the first call
  // current_size_ is still 0.
  bytes_before_ += current_size_;
  const auto size = sizes_.find(path);
  current_size_ = size != sizes_.end() ? size->second : 0;
  std::unique_ptr<std::istream> lines = opener_.open(path, reason);
  current_ = lines.get();
  return lines;
}

bool ReplayProgress::write_to_mq(const CTolmoInput& record) {
  if (!sender_.write_to_mq(record)) return false;
  ++records_;
  archive_time_ = record.time.tv_sec;
  // The first record is written at once; after that the clock is read only every look_every_
  // records.
  if (records_ == 1) {
    writeAt(clock_());  // the replay is under way
  } else if (++since_look_ >= look_every_) {
    look();
  }
  return true;
}

void ReplayProgress::start() { writeAt(clock_()); }

void ReplayProgress::writeAt(double now) {
  last_write_ = now;
  sink_.write(formatProgress(state()));
}

void ReplayProgress::finish() {
  finished_ = true;
  current_ = nullptr;
  writeAt(clock_());
}

// Looks at the clock; keeps the looks between kLookAtLeast and kLookAtMost apart where the
// pace allows, so that a fast replay pays for a few dozen clock readings a second and a slow
// one is still reported every second.
void ReplayProgress::look() {
  since_look_ = 0;
  const double now = clock_();
  const double gap = now - last_look_;
  last_look_ = now;
  // Example: with records 1 ms apart and look_every_ at 1, each look doubles it (2, 4, 8, 16)
  // until looks come at least 10 ms apart. It halves only once looks are more than 100 ms apart.
  if (gap < kLookAtLeast && look_every_ < kMostRecordsPerLook) {
    look_every_ *= 2;
  } else if (gap > kLookAtMost && look_every_ > 1) {
    look_every_ /= 2;
  }
  if (now - last_write_ >= kWritePeriod) writeAt(now);
}

ProgressState ReplayProgress::state() const {
  ProgressState state;
  state.records = records_;
  state.archive_time = archive_time_;
  state.bytes_total = bytes_total_;
  state.finished = finished_;
  if (finished_) {
    state.bytes_read = bytes_total_;
  } else if (current_ != nullptr && current_->rdstate() == std::ios::goodbit) {
    // The position asks the stream only: its state is left as it is.
    const std::streamoff at = current_->rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    // pubseekoff gives -1 when the buffer cannot tell its position; that adds nothing.
    state.bytes_read = bytes_before_ + (at > 0 ? static_cast<std::uint64_t>(at) : 0);
  } else {
    // A failed or ended stream counts its whole file as passed. Before any stream is opened, or
    // after a failed open, only earlier files count.
    state.bytes_read = bytes_before_ + (current_ != nullptr ? current_size_ : 0);
  }
  return state;
}

bool replayWithProgress(const std::vector<std::string>& files, ArchiveOpener& opener,
                        RecordSender& sender, std::ostream& out, ProgressSink* progress_sink) {
  // Without a sink the replay runs unwrapped, with no clock readings.
  if (progress_sink == nullptr) return replayArchiveFiles(files, opener, sender, out);
  ReplayProgress progress(opener, sender, archiveSizes(files), *progress_sink);
  progress.start();
  const bool whole = replayArchiveFiles(files, progress, progress, out);
  progress.finish();
  return whole;
}

}  // namespace tolmo
