#include "engine/service/recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "engine/runtime/report_manager.h"
#include "engine/service/day_files.h"

namespace tolmo {
namespace {

constexpr std::string_view kCheckpointMagic = "TOLMOCHK";
constexpr std::string_view kJournalMagic = "TOLMOJNL";
constexpr uint32_t kVersion = 1;
constexpr std::size_t kChecksumSize = 8;
constexpr std::size_t kJournalHeadSize = 8 + 4 + 8;  // magic, version, checkpoint id
constexpr std::size_t kRecordSize = sizeof(CTolmoInput);
constexpr timespec kEndOfTime{0x7fffffffffffffff, 0};

bool isLater(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The whole file; false when it cannot be read (it is missing, or a symbolic link).
bool readWholeFile(const std::string& path, std::string* bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bytes->clear();
  char buffer[1 << 16];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) bytes->append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return got == 0;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool syncFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

// Replaces the file by what `write` writes to the descriptor it is given, whole or not at all: a
// temporary file synced to the disk, then renamed over it.
bool replaceFile(const std::string& path, const std::function<bool(int)>& write) {
  const std::string temporary = path + ".tmp";
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = write(fd) && fsync(fd) == 0;
  const int error = errno;
  close(fd);
  errno = error;
  return written && rename(temporary.c_str(), path.c_str()) == 0 && syncFolderOf(path);
}

uint64_t wallNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

std::string saveEngineState(const EngineState& state) {
  StateWriter out;
  saveEngineState(state, out);
  return out.bytes();
}

void saveEngineState(const EngineState& state, StateWriter& out) {
  out.count(state.modules.size());
  for (const auto& module : state.modules) {
    const std::size_t own = out.beginString();
    module->saveState(out);
    out.endString(own);
  }
  state.clock.saveState(out);
  state.days.saveState(out);
}

bool loadEngineState(std::string_view bytes, EngineState& state) {
  StateReader in(bytes);
  if (in.count(8) != state.modules.size()) return false;
  for (auto& module : state.modules) {
    const std::string own_bytes = in.str();
    StateReader own(own_bytes);
    module->loadState(own);
    if (!in.ok() || !own.ok() || !own.atEnd()) return false;
  }
  CReportManager clock = state.clock;
  clock.loadState(in);
  if (!in.ok()) return false;
  state.clock = clock;
  state.days.loadState(in);
  return in.ok() && in.atEnd();
}

// What an earlier run left: its last checkpoint and the records journaled after it.
struct Recovery::Saved {
  uint64_t id = 0;
  timespec last{0, 0};  // the last record the state holds
  bool day_written = false;
  std::string state;
  std::vector<CTolmoInput> journal;
};

namespace {

// The checkpoint's content, or nothing with `problem` set when it is damaged.
std::optional<std::string> checkedCheckpoint(const std::string& bytes, std::string* problem) {
  if (bytes.size() < kCheckpointMagic.size() + kChecksumSize ||
      bytes.compare(0, kCheckpointMagic.size(), kCheckpointMagic) != 0) {
    *problem = "not a saved state";
    return std::nullopt;
  }
  const std::string_view content(bytes.data(), bytes.size() - kChecksumSize);
  StateReader tail(std::string_view(bytes).substr(content.size()));
  if (tail.u64() != stateChecksum(content)) {
    *problem = "its checksum does not match";
    return std::nullopt;
  }
  return std::string(content.substr(kCheckpointMagic.size()));
}

std::vector<CTolmoInput> journalRecords(const std::string& bytes, uint64_t id) {
  std::vector<CTolmoInput> records;
  if (bytes.size() < kJournalHeadSize ||
      bytes.compare(0, kJournalMagic.size(), kJournalMagic) != 0) {
    return records;
  }
  StateReader head(std::string_view(bytes).substr(kJournalMagic.size(), 12));
  if (head.u32() != kVersion || head.u64() != id) return records;  // it follows another state
  // A record cut short by a crash is left out.
  for (std::size_t at = kJournalHeadSize; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    CTolmoInput record;
    std::memcpy(&record, bytes.data() + at, kRecordSize);
    records.push_back(record);
  }
  return records;
}

}  // namespace

Recovery::Recovery(const std::string& folder, EngineState state, std::function<void()> fresh,
                   std::ostream& out)
    : checkpoint_path_(folder + "/recovery_brk1.chk"),
      journal_path_(folder + "/recovery_brk1.jnl"),
      state_(state),
      fresh_(std::move(fresh)),
      out_(out),
      id_(wallNanoseconds()) {
  makePath(folder);
}

Recovery::~Recovery() {
  if (journal_ >= 0) close(journal_);
}

std::unique_ptr<Recovery::Saved> Recovery::readSaved() {
  std::string bytes;
  if (!readWholeFile(checkpoint_path_, &bytes)) return nullptr;
  std::string problem;
  const std::optional<std::string> content = checkedCheckpoint(bytes, &problem);
  auto saved = std::make_unique<Saved>();
  const std::string content_bytes = content.value_or("");
  StateReader in(content_bytes);
  if (content) {
    const bool version = in.u32() == kVersion;
    saved->id = in.u64();
    saved->last.tv_sec = in.i64();
    saved->last.tv_nsec = in.i64();
    saved->day_written = in.boolean();
    saved->state = in.str();
    if (!version || !in.ok() || !in.atEnd()) problem = "not a saved state of this engine";
  }
  if (!problem.empty()) {
    out_ << "Recovery: the saved state " << checkpoint_path_ << " is damaged (" << problem
         << "), the engine starts afresh" << std::endl;
    return nullptr;
  }
  std::string journal;
  if (readWholeFile(journal_path_, &journal)) saved->journal = journalRecords(journal, saved->id);
  return saved;
}

void Recovery::start() {
  if (!enabled_) return;
  saved_ = readSaved();
  if (!saved_) return;
  id_ = std::max(id_, saved_->id);
  const timespec held = saved_->journal.empty() ? saved_->last : saved_->journal.back().time;
  out_ << "Recovery: the saved state " << checkpoint_path_ << " holds the records up to "
       << timeText(held)
       << (saved_->day_written ? ", its day files are complete"
                               : ", a first record later on that day goes on from it")
       << std::endl;
}

void Recovery::beforeFirst(const CTolmoInput& first) {
  if (!enabled_ || !saved_) return;
  const std::unique_ptr<Saved> saved = std::move(saved_);
  // The first record goes on from the saved records when it comes after the saved state and
  // no later than the day after the last saved record (a restart just after midnight).
  const TimeZone& zone = state_.clock.get_TimeZone();
  auto dayNumber = [&zone](const timespec& t) {
    tm date = zone.toCalendar(t.tv_sec);
    date.tm_hour = date.tm_min = date.tm_sec = 0;
    return utcTimeZone().toSeconds(date) / 86400;
  };
  const timespec held = saved->journal.empty() ? saved->last : saved->journal.back().time;
  if (isLater(first.time, saved->last) && dayNumber(first.time) <= dayNumber(held) + 1) {
    resume(first, *saved);
  } else {
    completeAndDiscard(first, *saved);
  }
}

bool Recovery::resume(const CTolmoInput& first, const Saved& saved) {
  if (!loadEngineState(saved.state, state_)) {
    out_ << "Recovery: the saved state " << checkpoint_path_
         << " does not fit this engine, the engine starts afresh" << std::endl;
    fresh_();
    return false;
  }
  last_ = saved.last;
  const int replayed = replay(saved, first.time);
  out_ << "Recovery: the running day goes on from the state saved at " << timeText(saved.last)
       << " and " << replayed << " journaled records, up to " << timeText(last_) << std::endl;
  checkpoint(false);
  return true;
}

void Recovery::completeAndDiscard(const CTolmoInput& first, const Saved& saved) {
  std::string line =
      "Recovery: the state saved at " + timeText(saved.last) +
      " is not resumed: the first record, " + timeText(first.time) +
      (isLater(first.time, saved.last) ? ", lies on another day" : ", lies before it");
  if (!saved.day_written && loadEngineState(saved.state, state_)) {
    last_ = saved.last;
    replay(saved, kEndOfTime);
    state_.days.finish(state_.modules);
    line += "; its day files were completed up to " + timeText(last_);
  }
  out_ << line << std::endl;
  fresh_();
  last_ = {0, 0};
}

int Recovery::replay(const Saved& saved, const timespec& before) {
  int replayed = 0;
  CTolmoOutput output{};  // the outputs of these cycles were sent by the earlier run
  for (const CTolmoInput& record : saved.journal) {
    if (!isLater(before, record.time)) break;
    runRecord(state_.clock, state_.days, state_.modules, record, output);
    last_ = record.time;
    ++replayed;
  }
  return replayed;
}

void Recovery::received(const CTolmoInput& input) {
  if (!enabled_ || journal_ < 0) return;
  if (!writeAll(journal_, std::string_view(reinterpret_cast<const char*>(&input), kRecordSize))) {
    return disable(journal_path_, "write");
  }
  const time_t now = time(nullptr);
  if (now != last_sync_) {
    if (fdatasync(journal_) != 0) return disable(journal_path_, "write");
    last_sync_ = now;
  }
}

void Recovery::completed(const CTolmoInput& input) {
  last_ = input.time;
  if (!enabled_) return;
  const tm now = state_.clock.getCurrentTime();
  if (!checkpointed_ || now.tm_mday != checkpoint_day_ || now.tm_hour != checkpoint_hour_) {
    checkpoint(false);
  }
}

void Recovery::ended() {
  if (enabled_ && checkpointed_) checkpoint(true);
  if (journal_ >= 0) close(journal_);
  journal_ = -1;
}

// The checkpoint is written in two passes of the same calls: the first only measures the strings
// written in place, the second hands the bytes to the file a piece at a time. A state of a full
// day's samples is so never held as bytes, whole or in part beyond a piece.
void Recovery::checkpoint(bool day_written) {
  const uint64_t id = ++id_;
  const auto save = [&](StateWriter& out) {
    out.raw(kCheckpointMagic);
    out.u32(kVersion);
    out.u64(id);
    out.i64(last_.tv_sec);
    out.i64(last_.tv_nsec);
    out.boolean(day_written);
    const std::size_t state = out.beginString();
    saveEngineState(state_, out);
    out.endString(state);
  };
  StateWriter sizing = StateWriter::sizing();
  save(sizing);
  if (!sizing.finish()) return disable(checkpoint_path_, "write");
  const bool written = replaceFile(checkpoint_path_, [&](int fd) {
    StateWriter out = StateWriter::streaming(
        [fd](std::string_view bytes) { return writeAll(fd, bytes); }, sizing.takeLengths());
    save(out);
    out.u64(out.checksum());
    return out.finish();
  });
  if (!written) return disable(checkpoint_path_, "write");
  checkpointed_ = true;
  const tm now = state_.clock.getCurrentTime();
  checkpoint_day_ = now.tm_mday;
  checkpoint_hour_ = now.tm_hour;
  if (!day_written) resetJournal();
}

bool Recovery::resetJournal() {
  if (journal_ >= 0) close(journal_);
  journal_ =
      open(journal_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  StateWriter head;
  head.u32(kVersion);
  head.u64(id_);
  if (journal_ < 0 || !writeAll(journal_, std::string(kJournalMagic) + head.bytes()) ||
      fdatasync(journal_) != 0) {
    disable(journal_path_, "write");
    return false;
  }
  return true;
}

void Recovery::disable(const std::string& path, const char* what) {
  const int error = errno;
  out_ << "Recovery: cannot " << what << " " << path << ": " << std::strerror(error)
       << ", recovery is off for this run" << std::endl;
  enabled_ = false;
  if (journal_ >= 0) close(journal_);
  journal_ = -1;
}

std::string Recovery::timeText(const timespec& t) const {
  tm calendar = state_.clock.get_TimeZone().toCalendar(t.tv_sec);
  return GetTime4Report(calendar);
}

}  // namespace tolmo
