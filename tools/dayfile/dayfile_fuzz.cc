// The day-file decoder under libFuzzer (-DTOLMO_FUZZ=ON with clang++), and the entry point the
// corpus replay of the tests calls in the normal build. Besides surviving any bytes, the decoder
// must be lossless: the good blocks, written back in the file's layout, are the file's own
// leading bytes, and a whole decoding covers every byte. A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/daydata/day_file_format.h"
#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"

namespace {

struct EntryWriter {
  std::string& out;
  void operator()(const dayfile::PulsePoint& p) const {
    tolmo::putInt32(out, p.kind);
    tolmo::putInt32(out, p.second);
    tolmo::putDouble(out, p.value1);
    tolmo::putDouble(out, p.value2);
  }
  void operator()(const dayfile::StratifResidual& r) const {
    tolmo::putInt32(out, r.second);
    tolmo::putDouble(out, r.value1);
    tolmo::putDouble(out, r.value2);
    tolmo::putDouble(out, r.value3);
  }
  void operator()(const dayfile::McpResidual& r) const {
    tolmo::putInt32(out, r.second);
    tolmo::putInt32(out, static_cast<int32_t>(r.pairs.size()));
    for (const dayfile::McpPair& pair : r.pairs) {
      tolmo::putInt32(out, pair.key);
      tolmo::putDouble(out, pair.value);
    }
  }
  void operator()(const dayfile::TemperatureResidual& r) const {
    tolmo::putInt32(out, r.second);
    tolmo::putDouble(out, r.value);
  }
  template <typename Entry>
  void operator()(const std::vector<Entry>& entries) const {
    tolmo::putInt32(out, static_cast<int32_t>(entries.size()));
    for (const Entry& e : entries) (*this)(e);
  }
};

void putBlock(const dayfile::Block& block, std::string& out) {
  tolmo::putInt32(out, block.kind);
  tolmo::putInt32(out, block.number);
  tolmo::putInt32(out, block.value_count);
  std::visit(EntryWriter{out}, block.result);
  tolmo::putUInt32(out, static_cast<uint32_t>(block.record_seconds.size()));
  const auto n = static_cast<size_t>(block.value_count);
  if (block.record_values.size() != block.record_seconds.size() * n) std::abort();
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    tolmo::putInt32(out, block.record_seconds[i]);
    for (size_t v = 0; v < n; ++v) tolmo::putDouble(out, block.record_values[i * n + v]);
  }
}

void checkLossless(std::string_view bytes, const dayfile::Decoded& decoded) {
  std::string encoded = decoded.file.date.value_or("");
  for (const dayfile::Block& block : decoded.file.blocks) {
    if (block.offset != encoded.size()) std::abort();
    putBlock(block, encoded);
  }
  if (bytes.substr(0, encoded.size()) != encoded) std::abort();
  if (!decoded.error && encoded.size() != bytes.size()) std::abort();
  if (decoded.error &&
      (decoded.error->offset < encoded.size() || decoded.error->offset > bytes.size())) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const dayfile::Decoded decoded = dayfile::decodeDayFile(bytes);
  checkLossless(bytes, decoded);
  std::ostringstream csv;
  dayfile::writeCsv(decoded.file, csv);
  std::ostringstream json;
  dayfile::writeJson(decoded.file, decoded.error, json);
  // Summarising while decoding must find the same blocks, fault and summary as summarising the
  // kept records.
  const dayfile::Decoded summarized = dayfile::decodeDayFile(bytes, dayfile::Records::kSummarized);
  std::ostringstream summary_of_kept;
  dayfile::writeJson(decoded.file, decoded.error, summary_of_kept, dayfile::JsonForm::kSummary);
  std::ostringstream summary;
  dayfile::writeJson(summarized.file, summarized.error, summary, dayfile::JsonForm::kSummary);
  if (summary.str() != summary_of_kept.str()) std::abort();
  return 0;
}
