// The demo archive's plant as queue records, for tests that feed the real engine: every channel
// at a second as the sample archive writes it, its cold layers and injections included.
#ifndef TOLMO_TESTS_PROCESS_DEMO_PLANT_H_
#define TOLMO_TESTS_PROCESS_DEMO_PLANT_H_

#include <ctime>

#include "engine/runtime/tolmo_records.h"

namespace tolmo {

// The record of second `second`: its time and every channel's sample value.
CTolmoInput plantAt(time_t second);

}  // namespace tolmo

#endif  // TOLMO_TESTS_PROCESS_DEMO_PLANT_H_
