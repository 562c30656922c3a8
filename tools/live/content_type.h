// The Content-Type of a file of the output folder, by its name's suffix.
#ifndef TOLMO_TOOLS_LIVE_CONTENT_TYPE_H_
#define TOLMO_TOOLS_LIVE_CONTENT_TYPE_H_

#include <string>

namespace tolmo {

// Texts are UTF-8; an unknown suffix (the day-data file's .dat among them) is plain bytes.
std::string contentTypeOf(const std::string& name);

// What /metrics answers with: the Prometheus text exposition format.
extern const char kMetricsContentType[];

}  // namespace tolmo

#endif  // TOLMO_TOOLS_LIVE_CONTENT_TYPE_H_
