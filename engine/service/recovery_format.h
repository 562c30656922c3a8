// The crash recovery's two files in the first output folder: the checkpoint
// "recovery_brk1.chk", the engine's whole state at one record, and the journal
// "recovery_brk1.jnl", every record taken after it. Written by the recovery, read by it at the
// next start, and by the tests. Header-only.
//
// Numbers: little-endian, as the state codec writes them (u8, u32, u64, i64 two's complement).
// A checksum is FNV-1a (stateChecksum) over the bytes named.
//
// The checkpoint, written whole through a temporary file and a rename:
//
//   +0   8 bytes  "TOLMOCHK"
//   +8   u32      layout version (kRecoveryVersion)
//   +12  u64      id: new for every checkpoint, the journal names it
//   +20  i64      the last record taken: seconds since 1970
//   +28  i64                             and nanoseconds
//   +36  u8       1 when the day files were written at that record (a clean end), else 0
//   +37  u64      settings length S, then S bytes: the calculation settings the state was made
//                 with, as text ("BaseFunc20=1 ...")
//        u64      state length N, then N bytes: the engine's state (modules, clock, day writer)
//        u64      checksum of every byte before it
//
// Its head (magic and version) is checked before the file is read whole, and a checkpoint larger
// than kMaxCheckpointBytes is refused unread.
//
// The journal, appended to record by record, begun afresh after every checkpoint, and read a
// piece at a time:
//
//   +0   8 bytes  "TOLMOJNL"
//   +8   u32      layout version (kRecoveryVersion)
//   +12  u64      the id of the checkpoint it follows
//   +20  entries back to back, each:
//          640 bytes  the input record as it arrived (the queue record's bytes)
//          u64        checksum of those bytes, started from journalChecksumStart(id)
//
// The journal's whole size, kMaxJournalBytes, is reserved when it is begun (the engine maps it
// into memory and copies each entry there), so after a crash it ends in zero bytes: zero bytes
// to the end of the file are room never written, the journal's end. An entry cut short, or one
// whose checksum does not match (a write cut short), ends the journal too: it and everything
// after it are ignored, and that is said. A checkpoint follows at the latest when
// kMaxJournalRecords records have been journaled, so a journal is never longer than
// kMaxJournalBytes; a clean close cuts it to its entries.
#ifndef TOLMO_ENGINE_SERVICE_RECOVERY_FORMAT_H_
#define TOLMO_ENGINE_SERVICE_RECOVERY_FORMAT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/daydata/output_names.h"  // kCheckpointName, kJournalName
#include "engine/runtime/state_codec.h"
#include "engine/runtime/tolmo_records.h"

namespace tolmo {

inline constexpr std::string_view kCheckpointMagic = "TOLMOCHK";
inline constexpr std::string_view kJournalMagic = "TOLMOJNL";
inline constexpr uint32_t kRecoveryVersion = 2;

// Sizes in bytes.
inline constexpr std::size_t kChecksumBytes = 8;
inline constexpr std::size_t kCheckpointHeadBytes = 8 + 4 + 8 + 8 + 8 + 1;
inline constexpr std::size_t kJournalHeadBytes = 8 + 4 + 8;
inline constexpr std::size_t kJournalEntryBytes = kInputRecordSize + kChecksumBytes;
inline constexpr std::size_t kMaxCheckpointBytes = std::size_t{512} << 20;
// A day at one record a second and an hour more: the checkpoints come at the change of day.
inline constexpr std::size_t kMaxJournalRecords = 90000;
inline constexpr std::size_t kMaxJournalBytes =
    kJournalHeadBytes + kMaxJournalRecords * kJournalEntryBytes;

static_assert(kCheckpointHeadBytes == 37, "magic, version, id, time, the written flag");
static_assert(kJournalHeadBytes == 20, "magic, version, checkpoint id");
static_assert(kJournalEntryBytes == 648, "a record and its checksum");
static_assert(kMaxJournalBytes < (std::size_t{64} << 20), "reserved at every journal's start");

// Where the checksums of a journal's entries start: a journal that follows another checkpoint
// does not check.
inline uint64_t journalChecksumStart(uint64_t id) {
  StateWriter bytes;
  bytes.u64(id);
  return stateChecksum(bytes.bytes());
}

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_RECOVERY_FORMAT_H_
