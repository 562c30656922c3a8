// The two fixed-size records that cross the queues: one input snapshot of 78 plant
// measurements per cycle, and one record of current results per cycle. Each record is one
// queue message holding exactly the bytes of the structure, little-endian, without padding.
#ifndef TOLMO_ENGINE_RUNTIME_TOLMO_RECORDS_H_
#define TOLMO_ENGINE_RUNTIME_TOLMO_RECORDS_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <type_traits>

namespace tolmo {

// The two queues the records cross, and how every party opens them: with create permission
// (so start order does not matter), for owner and group only (no other local user can feed
// the engine), holding at most ten records.
inline constexpr char kInputQueueName[] = "/vornakel_input_mq_t";    // CTolmoInput records
inline constexpr char kOutputQueueName[] = "/vornakel_output_mq_t";  // CTolmoOutput records
constexpr mode_t kQueueMode = 0660;
constexpr long kQueueCapacity = 10;

constexpr int kInputChannels = 78;
constexpr std::size_t kInputRecordSize = 640;
constexpr std::size_t kOutputRecordSize = 304;

}  // namespace tolmo

// Input record, 640 bytes:
//   0  time.tv_sec  int64
//   8  time.tv_nsec int64
//  16  values       double[78], indexed by the channel table
struct CTolmoInput {
  timespec time;
  double values[tolmo::kInputChannels];
};

// Output record, 304 bytes. Counts are pulsation half-cycle counters; "max" fields are the
// stratification day maxima (signed, largest magnitude), the others the last numeric values.
// Element i of a four-element group belongs to loop (or steam generator) i + 1.
struct CTolmoOutput {
  timespec time;             //   0 copied from the input of the same cycle
  int32_t lab_eu903[4];      //  16 "10LAB" n "0EU903_XQ01"
  int32_t lab_eu902[4];      //  32 "10LAB" n "0EU902_XQ01"
  int32_t jef_eu916;         //  48 "10JEF10EU916_XQ01"
  int32_t jef_eu915;         //  52 "10JEF10EU915_XQ01"
  int32_t jef_eu926;         //  56 "10JEF10EU926_XQ01"
  int32_t jef_eu927;         //  60 "10JEF10EU927_XQ01"
  int32_t jef_eu911;         //  64 "10JEF10EU911_XQ01"
  int32_t jef_eu910;         //  68 "10JEF10EU910_XQ01"
  int32_t kba_eu905[4];      //  72 "10KBA" n "0EU905_XQ01"
  double max_feedwater[4];   //  88 feedwater lines in front of steam generators 1-4
  double max_spray;          // 120 pressurizer spray nozzle
  double max_surge;          // 128 pressurizer surge line
  double max_hot_leg[4];     // 136 hot legs of loops 1-4
  double max_cold_leg[4];    // 168 cold legs of loops 1-4
  double value_hot_leg[4];   // 200
  double value_cold_leg[4];  // 232
  double value_surge;        // 264
  int32_t jnd_eu001[4];      // 272 "10JND" n "0EU001_XQ01"
  int32_t jnb_eu003[4];      // 288 "10JNB" n "0EU003_XQ01"
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "queue records are little-endian and sent as the bytes of the structure");
static_assert(sizeof(double) == 8 && sizeof(timespec) == 16 && sizeof(timespec::tv_sec) == 8 &&
                  sizeof(timespec::tv_nsec) == 8,
              "records need 64-bit time fields and binary64 doubles");

static_assert(std::is_trivially_copyable<CTolmoInput>::value, "");
static_assert(std::is_standard_layout<CTolmoInput>::value, "");
static_assert(sizeof(CTolmoInput) == tolmo::kInputRecordSize, "input record is 640 bytes");
static_assert(offsetof(CTolmoInput, time) == 0, "");
static_assert(offsetof(CTolmoInput, values) == 16, "");

static_assert(std::is_trivially_copyable<CTolmoOutput>::value, "");
static_assert(std::is_standard_layout<CTolmoOutput>::value, "");
static_assert(sizeof(CTolmoOutput) == tolmo::kOutputRecordSize, "output record is 304 bytes");
static_assert(offsetof(CTolmoOutput, time) == 0, "");
static_assert(offsetof(CTolmoOutput, lab_eu903) == 16, "");
static_assert(offsetof(CTolmoOutput, lab_eu902) == 32, "");
static_assert(offsetof(CTolmoOutput, jef_eu916) == 48, "");
static_assert(offsetof(CTolmoOutput, jef_eu915) == 52, "");
static_assert(offsetof(CTolmoOutput, jef_eu926) == 56, "");
static_assert(offsetof(CTolmoOutput, jef_eu927) == 60, "");
static_assert(offsetof(CTolmoOutput, jef_eu911) == 64, "");
static_assert(offsetof(CTolmoOutput, jef_eu910) == 68, "");
static_assert(offsetof(CTolmoOutput, kba_eu905) == 72, "");
static_assert(offsetof(CTolmoOutput, max_feedwater) == 88, "");
static_assert(offsetof(CTolmoOutput, max_spray) == 120, "");
static_assert(offsetof(CTolmoOutput, max_surge) == 128, "");
static_assert(offsetof(CTolmoOutput, max_hot_leg) == 136, "");
static_assert(offsetof(CTolmoOutput, max_cold_leg) == 168, "");
static_assert(offsetof(CTolmoOutput, value_hot_leg) == 200, "");
static_assert(offsetof(CTolmoOutput, value_cold_leg) == 232, "");
static_assert(offsetof(CTolmoOutput, value_surge) == 264, "");
static_assert(offsetof(CTolmoOutput, jnd_eu001) == 272, "");
static_assert(offsetof(CTolmoOutput, jnb_eu003) == 288, "");

#endif  // TOLMO_ENGINE_RUNTIME_TOLMO_RECORDS_H_
