#include "engine/service/recovery.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/runtime/report_manager.h"
#include "engine/runtime/value_check.h"
#include "engine/service/record_gate.h"
#include "engine/service/recovery_format.h"

namespace tolmo {
namespace {

constexpr mode_t kRecoveryFileMode = 0600;
constexpr time_t kLongestWallTimeBetweenCheckpoints = 3600;

bool isLater(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

uint64_t wallNanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

std::string errorText() { return std::strerror(errno); }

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
  if (state.values != nullptr) state.values->saveState(out);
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
  if (state.values != nullptr) state.values->loadState(in);
  return in.ok() && in.atEnd();
}

void nameIgnoredSavedStates(FileSystem& files, const std::vector<std::string>& folders,
                            std::ostream& out) {
  for (std::size_t i = 1; i < folders.size(); ++i) {
    Entry entry;
    const std::string path = folders[i] + "/" + kCheckpointName;
    if (!files.look(path, &entry) || entry.kind == EntryKind::kNone) continue;
    out << "Recovery: " << path << " is not read: only the first output folder, " << folders.front()
        << ", holds the saved state the engine goes on from" << std::endl;
  }
}

// What an earlier run left: its last checkpoint and the records journaled after it.
struct Recovery::Saved {
  uint64_t id = 0;
  timespec last{0, 0};  // the last record taken
  bool day_written = false;
  std::string settings;
  std::string state;
  std::size_t journaled = 0;  // the whole entries of the journal that follow it
  timespec last_journaled{0, 0};

  const timespec& lastTaken() const { return journaled == 0 ? last : last_journaled; }
};

Recovery::Recovery(FileSystem& files, const std::string& folder, std::string settings,
                   EngineState state, Calculate calculate, std::function<void()> fresh,
                   std::ostream& out)
    : files_(files),
      checkpoint_path_(folder + "/" + kCheckpointName),
      journal_path_(folder + "/" + kJournalName),
      settings_(std::move(settings)),
      state_(state),
      calculate_(std::move(calculate)),
      fresh_(std::move(fresh)),
      out_(out),
      id_(wallNanoseconds()) {
  files_.makeFolder(folder);
}

Recovery::~Recovery() = default;

// What is wrong with a checkpoint's head (its magic and layout version), or "".
static std::string headProblem(std::string_view head) {
  if (head.size() < kCheckpointHeadBytes ||
      head.substr(0, kCheckpointMagic.size()) != kCheckpointMagic) {
    return "not a saved state";
  }
  StateReader in(head.substr(kCheckpointMagic.size()));
  const uint32_t version = in.u32();
  if (version != kRecoveryVersion) {
    return "a saved state of another layout, version " + std::to_string(version);
  }
  return "";
}

std::unique_ptr<Recovery::Saved> Recovery::readSaved() {
  std::string bytes;
  // The head is checked first, and the whole file read only within its bound.
  if (!files_.readHead(checkpoint_path_, kCheckpointHeadBytes, &bytes) ||
      (headProblem(bytes).empty() && !files_.read(checkpoint_path_, kMaxCheckpointBytes, &bytes))) {
    if (errno == ENOENT) return nullptr;
    out_ << "Recovery: the saved state " << checkpoint_path_ << " cannot be read ("
         << (errno == EFBIG
                 ? "it is larger than " + std::to_string(kMaxCheckpointBytes >> 20) + " MiB"
                 : errorText())
         << "), the engine starts afresh" << std::endl;
    return nullptr;
  }
  auto saved = std::make_unique<Saved>();
  std::string problem = headProblem(bytes);
  if (problem.empty()) {
    StateReader in(std::string_view(bytes).substr(kCheckpointMagic.size() + 4));
    saved->id = in.u64();
    saved->last.tv_sec = in.i64();
    saved->last.tv_nsec = in.i64();
    saved->day_written = in.boolean();
    saved->settings = in.str();
    saved->state = in.str();
    const uint64_t checksum = in.u64();
    const std::size_t content = bytes.size() - std::min(bytes.size(), kChecksumBytes);
    if (!in.ok() || !in.atEnd()) {
      problem = "its length does not match its content";
    } else if (checksum != stateChecksum(std::string_view(bytes).substr(0, content))) {
      problem = "its checksum does not match";
    }
  }
  if (!problem.empty()) {
    out_ << "Recovery: the saved state " << checkpoint_path_ << " is damaged (" << problem
         << "), the engine starts afresh" << std::endl;
    return nullptr;
  }
  readJournal(*saved);
  return saved;
}

// Entries read from the journal at a time: a day's journal is never held whole.
constexpr std::size_t kJournalPieceEntries = 1024;
constexpr std::size_t kJournalPieceBytes = kJournalPieceEntries * kJournalEntryBytes;

bool allZero(std::string_view bytes) {
  return bytes.find_first_not_of('\0') == std::string_view::npos;
}

// True when the journal holds only zero bytes from `at` to its end: the reserved room that was
// never written, the journal's end and no damage.
bool Recovery::unusedFrom(uint64_t at) {
  std::string piece;
  for (;; at += piece.size()) {
    if (!files_.readAt(journal_path_, at, kJournalPieceBytes, &piece)) return false;
    if (!allZero(piece)) return false;
    if (piece.size() < kJournalPieceBytes) return true;
  }
}

// Hands the journal's entries that follow the checkpoint `id` to `take`, one by one in their
// order, reading a piece at a time, until `take` returns false or the journal ends: at the end
// of the file, at the reserved room never written (zero bytes to the end: no problem), or at an
// entry cut short or whose checksum does not match (`problem` says which). Returns the entries
// taken; `stopped_at` is where the first entry not taken begins.
std::size_t Recovery::walkJournal(uint64_t id, const std::function<bool(const CTolmoInput&)>& take,
                                  std::string* problem, uint64_t* stopped_at) {
  *stopped_at = 0;
  std::string piece;
  if (!files_.readAt(journal_path_, 0, kJournalHeadBytes, &piece) ||
      piece.size() < kJournalHeadBytes ||
      piece.compare(0, kJournalMagic.size(), kJournalMagic) != 0) {
    return 0;
  }
  StateReader head(std::string_view(piece).substr(kJournalMagic.size()));
  if (head.u32() != kRecoveryVersion || head.u64() != id) return 0;  // of another state
  const uint64_t start = journalChecksumStart(id);
  std::size_t taken = 0;
  uint64_t at = kJournalHeadBytes;
  for (;;) {
    if (!files_.readAt(journal_path_, at, kJournalPieceBytes, &piece)) {
      *problem = "a piece that cannot be read (" + errorText() + ")";
      break;
    }
    for (std::size_t in = 0; in < piece.size();
         in += kJournalEntryBytes, at += kJournalEntryBytes) {
      const std::string_view entry = std::string_view(piece).substr(in, kJournalEntryBytes);
      if (allZero(entry) && unusedFrom(at)) {
        *stopped_at = at;
        return taken;
      }
      if (entry.size() < kJournalEntryBytes) {
        *problem = "an entry cut short";
        *stopped_at = at;
        return taken;
      }
      StateReader sum(entry.substr(kInputRecordSize, kChecksumBytes));
      if (sum.u64() != stateChecksum(entry.substr(0, kInputRecordSize), start)) {
        *problem = "an entry whose checksum does not match";
        *stopped_at = at;
        return taken;
      }
      CTolmoInput record;
      std::memcpy(&record, entry.data(), kInputRecordSize);
      if (!take(record)) {
        *stopped_at = at;
        return taken;
      }
      ++taken;
    }
    if (piece.size() < kJournalPieceBytes) break;  // the file's end
  }
  *stopped_at = at;
  return taken;
}

// Counts the journal's records that follow the checkpoint, each checked: a whole entry whose
// checksum matches, a calendar time later than the record before it and, after the first, on
// the first one's day or the next. The first entry that fails ends the journal with one line.
void Recovery::readJournal(Saved& saved) {
  Entry file;
  const bool looked = files_.look(journal_path_, &file);
  if (looked && file.kind == EntryKind::kNone) return;
  if (looked && file.kind != EntryKind::kRegular) errno = EINVAL;
  if (!looked || file.kind != EntryKind::kRegular) {
    out_ << "Recovery: the journal " << journal_path_ << " cannot be read (" << errorText()
         << "), the saved state goes on without it" << std::endl;
    return;
  }
  std::string problem;
  std::optional<timespec> first;
  timespec before = saved.last;
  uint64_t stopped_at = 0;
  saved.journaled = walkJournal(
      saved.id,
      [&](const CTolmoInput& record) {
        if (!isCalendarTime(record.time, state_.clock.get_TimeZone()) ||
            !isLater(record.time, before) ||
            (first && dayNumber(record.time) > dayNumber(*first) + 1)) {
          problem = "a record dated " + std::to_string(record.time.tv_sec) +
                    " s that cannot follow the one before it";
          return false;
        }
        if (!first) first = record.time;
        before = record.time;
        return true;
      },
      &problem, &stopped_at);
  saved.last_journaled = before;
  if (!problem.empty()) {
    out_ << "Recovery: the journal " << journal_path_ << " holds " << saved.journaled
         << " records, then " << problem << ": its last " << file.size - stopped_at
         << " bytes are ignored" << std::endl;
  }
}

void Recovery::start() {
  if (!enabled_) return;
  saved_ = readSaved();
  if (!saved_) return;
  id_ = std::max(id_, saved_->id);
  out_ << "Recovery: the saved state " << checkpoint_path_ << " holds the records up to "
       << timeText(saved_->lastTaken())
       << (saved_->day_written ? ", its day files were written at the last of them" : "")
       << "; a first record of that day or later, or at most an hour before it, goes on from it"
       << std::endl;
}

std::optional<timespec> Recovery::savedLastTaken() const {
  if (!saved_) return std::nullopt;
  return saved_->lastTaken();
}

void Recovery::beforeFirst(const CTolmoInput& first) {
  if (!enabled_ || !saved_) return;
  const std::unique_ptr<Saved> saved = std::move(saved_);
  const std::string not_resumed =
      "Recovery: the state saved at " + timeText(saved->lastTaken()) + " is not resumed: ";
  if (saved->settings != settings_) {
    completeAndDiscard(*saved, not_resumed + "it was calculated with the settings \"" +
                                   saved->settings + "\", this run has \"" + settings_ + "\"");
  } else if (dayNumber(first.time) < dayNumber(saved->lastTaken()) &&
             saved->lastTaken().tv_sec - first.time.tv_sec > kLargestStep) {
    completeAndDiscard(*saved, not_resumed + "the first record, " + timeText(first.time) +
                                   ", lies on an earlier day");
  } else {
    resume(*saved);
  }
}

void Recovery::resume(const Saved& saved) {
  if (!loadEngineState(saved.state, state_)) {
    out_ << "Recovery: the saved state " << checkpoint_path_
         << " does not fit this engine, the engine starts afresh; the files of its day are left "
            "as they are"
         << std::endl;
    state_.days.reset();
    fresh_();
    return;
  }
  last_ = saved.last;
  const int replayed = replay(saved);
  out_ << "Recovery: the engine goes on from the state saved at " << timeText(saved.last) << " and "
       << replayed << " journaled records, up to " << timeText(last_) << std::endl;
  resumed_ = last_;
  checkpoint(false);
}

void Recovery::completeAndDiscard(const Saved& saved, std::string line) {
  if (loadEngineState(saved.state, state_)) {
    last_ = saved.last;
    replay(saved);
    state_.days.finish(state_.modules);
    line += "; the files of its day were completed up to " + timeText(last_);
  } else {
    line += "; it does not fit this engine, the files of its day are left as they are";
  }
  out_ << line << std::endl;
  state_.days.reset();
  fresh_();
  last_ = {0, 0};
}

int Recovery::replay(const Saved& saved) {
  std::size_t left = saved.journaled;
  std::string problem;
  uint64_t stopped_at = 0;
  const std::size_t replayed = walkJournal(
      saved.id,
      [&](const CTolmoInput& record) {
        if (left == 0) return false;
        --left;
        calculate_(record);
        last_ = record.time;
        return true;
      },
      &problem, &stopped_at);
  return static_cast<int>(replayed);
}

void Recovery::received(const CTolmoInput& input) {
  if (!enabled_ || !journal_) return;
  char entry[kJournalEntryBytes];
  std::memcpy(entry, &input, kInputRecordSize);
  uint64_t sum = stateChecksum(std::string_view(entry, kInputRecordSize), journal_checksum_start_);
  for (std::size_t i = 0; i < kChecksumBytes; ++i, sum >>= 8) {
    entry[kInputRecordSize + i] = static_cast<char>(sum & 0xff);
  }
  if (!journal_->append(std::string_view(entry, sizeof entry))) {
    return disable(journal_path_, "write");
  }
  ++journal_records_;
  const time_t now = time(nullptr);
  if (now != last_sync_) {
    if (!journal_->sync()) return disable(journal_path_, "write");
    last_sync_ = now;
  }
}

void Recovery::completed(const CTolmoInput& input) {
  last_ = input.time;
  if (!enabled_) return;
  if (!checkpointed_ || !checkpointDayHolds(input.time) || journal_records_ >= kMaxJournalRecords ||
      time(nullptr) - checkpoint_wall_ >= kLongestWallTimeBetweenCheckpoints) {
    checkpoint(false);
  }
}

void Recovery::ended() {
  if (enabled_ && checkpointed_) checkpoint(true);
  journal_.reset();
}

// The checkpoint is written in two passes of the same calls: the first only measures the strings
// written in place, the second hands the bytes to the file a piece at a time. A state of a full
// day's samples is so never held as bytes, whole or in part beyond a piece.
void Recovery::checkpoint(bool day_written) {
  state_.days.retryPending();
  const uint64_t id = ++id_;
  const auto save = [&](StateWriter& out) {
    out.raw(kCheckpointMagic);
    out.u32(kRecoveryVersion);
    out.u64(id);
    out.i64(last_.tv_sec);
    out.i64(last_.tv_nsec);
    out.boolean(day_written);
    out.str(settings_);
    const std::size_t state = out.beginString();
    saveEngineState(state_, out);
    out.endString(state);
  };
  StateWriter sizing = StateWriter::sizing();
  save(sizing);
  if (!sizing.finish()) return disable(checkpoint_path_, "write");
  const bool written =
      replaceFile(files_, checkpoint_path_, kRecoveryFileMode, [&](WritableFile& file) {
        StateWriter out = StateWriter::streaming(
            [&file](std::string_view bytes) { return file.append(bytes); }, sizing.takeLengths());
        save(out);
        out.u64(out.checksum());
        return out.finish();
      });
  if (!written) return disable(checkpoint_path_, "write");
  checkpointed_ = true;
  checkpoint_day_ = dayNumber(last_);
  // The seconds of that day, in the clock's zone, so that each record is checked against them
  // without a calendar conversion; a day whose bounds do not read back as that day is not
  // kept (every record is converted then).
  tm start = state_.clock.get_TimeZone().toCalendar(last_.tv_sec);
  start.tm_hour = start.tm_min = start.tm_sec = 0;
  start.tm_isdst = -1;
  tm next = start;
  ++next.tm_mday;
  checkpoint_day_begin_ = state_.clock.get_TimeZone().toSeconds(start);
  checkpoint_day_end_ = state_.clock.get_TimeZone().toSeconds(next);
  if (dayNumber(timespec{checkpoint_day_begin_, 0}) != checkpoint_day_ ||
      dayNumber(timespec{checkpoint_day_end_ - 1, 0}) != checkpoint_day_ ||
      dayNumber(timespec{checkpoint_day_end_, 0}) == checkpoint_day_) {
    checkpoint_day_begin_ = checkpoint_day_end_ = 0;
  }
  checkpoint_wall_ = time(nullptr);
  if (!day_written) resetJournal();
}

bool Recovery::resetJournal() {
  journal_ = files_.createReserved(journal_path_, kRecoveryFileMode, kMaxJournalBytes);
  journal_records_ = 0;
  journal_checksum_start_ = journalChecksumStart(id_);
  StateWriter head;
  head.raw(kJournalMagic);
  head.u32(kRecoveryVersion);
  head.u64(id_);
  if (!journal_ || !journal_->append(head.bytes()) || !journal_->sync()) {
    disable(journal_path_, "write");
    return false;
  }
  return true;
}

// Off for the rest of the run, and the saved state goes: a later start must not go on from a
// state that misses what this run calculates from now on.
void Recovery::disable(const std::string& path, const char* what) {
  out_ << "Recovery: cannot " << what << " " << path << ": " << errorText()
       << ", recovery is off for this run and its saved state is removed" << std::endl;
  enabled_ = false;
  journal_.reset();
  for (const std::string& file :
       {checkpoint_path_, journal_path_, checkpoint_path_ + kTemporarySuffix}) {
    if (!files_.remove(file)) {
      out_ << "Recovery: cannot remove " << file << ": " << errorText() << std::endl;
    }
  }
}

std::string Recovery::timeText(const timespec& t) const {
  tm calendar = state_.clock.get_TimeZone().toCalendar(t.tv_sec);
  return GetTime4Report(calendar);
}

bool Recovery::checkpointDayHolds(const timespec& t) const {
  if (t.tv_sec >= checkpoint_day_begin_ && t.tv_sec < checkpoint_day_end_) return true;
  return checkpoint_day_begin_ == checkpoint_day_end_ && dayNumber(t) == checkpoint_day_;
}

long Recovery::dayNumber(const timespec& t) const {
  tm date = state_.clock.get_TimeZone().toCalendar(t.tv_sec);
  date.tm_hour = date.tm_min = date.tm_sec = 0;
  date.tm_isdst = 0;
  return static_cast<long>(utcTimeZone().toSeconds(date) / 86400);
}

}  // namespace tolmo
