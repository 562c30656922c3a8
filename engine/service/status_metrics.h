// tolmo.prom, rendered from a snapshot: the Prometheus text exposition format (version 0.0.4)
// that node_exporter's textfile collector reads. Each family has its HELP and TYPE lines and no
// sample carries a time stamp; families without a sample (the record's figures before the first
// record) are left out. The names (base units, "_total" on counters):
//
//   tolmo_build_info{version}                        gauge, 1
//   tolmo_start_time_seconds                         gauge, Unix time
//   tolmo_last_record_timestamp_seconds              gauge, the record's own time stamp
//   tolmo_last_record_arrival_timestamp_seconds      gauge, by the wall clock
//   tolmo_records_total                              counter
//   tolmo_warnings_total                             counter
//   tolmo_recovery_state{state}                      gauge, 1 for the current state, else 0
//   tolmo_stratification_delta_t_celsius{section}          gauge, the last value
//   tolmo_stratification_day_max_delta_t_celsius{section}  gauge, signed
//   tolmo_stratification_limit_celsius{section}            gauge
//   tolmo_stratification_alarm_level{section}              gauge, 0 ok, 1 warning, 2 alarm
//   tolmo_stratification_section_info{section,task,title}  gauge, 1
//   tolmo_pulsation_half_cycles_total{nozzle}              counter, the record's counter
//   tolmo_pulsation_full_cycles{nozzle}                    gauge
//   tolmo_pulsation_permitted_full_cycles{nozzle}          gauge
//   tolmo_pulsation_alarm_level{nozzle}                    gauge, 0 ok, 1 warning, 2 alarm
//   tolmo_pulsation_nozzle_info{nozzle,task,title}         gauge, 1
//
// A section is named by the tag of its day maximum, a nozzle by the tag of its cycle count.
#ifndef TOLMO_ENGINE_SERVICE_STATUS_METRICS_H_
#define TOLMO_ENGINE_SERVICE_STATUS_METRICS_H_

#include <string>
#include <string_view>

#include "engine/service/status_snapshot.h"

namespace tolmo {

std::string statusMetrics(const StatusSnapshot& status);

// A label value in double quotes, with the backslash, the double quote and the line feed
// escaped as the format requires; other bytes (UTF-8 included) pass unchanged.
std::string metricLabelValue(std::string_view text);

// A sample value: the shortest round-trip number, "NaN", "+Inf" or "-Inf".
std::string metricValue(double value);

}  // namespace tolmo

#endif  // TOLMO_ENGINE_SERVICE_STATUS_METRICS_H_
