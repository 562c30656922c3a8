// The day-file decoder under libFuzzer (-DTOLMO_FUZZ=ON with clang++), and the entry point the
// corpus replay of the tests calls in the normal build. Besides surviving any bytes, the decoder
// must be lossless: the good blocks, written back in the file's layout, are the file's own
// leading bytes, and a whole decoding covers every byte. A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/dayfile/csv_writer.h"
#include "tools/dayfile/day_file.h"
#include "tools/dayfile/json_writer.h"

namespace {

void putInt32(int32_t value, std::string& out) {
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
}

void putDouble(double value, std::string& out) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
}

struct EntryWriter {
  std::string& out;
  void operator()(const dayfile::PulsePoint& p) const {
    putInt32(p.kind, out);
    putInt32(p.second, out);
    putDouble(p.value1, out);
    putDouble(p.value2, out);
  }
  void operator()(const dayfile::StratifResidual& r) const {
    putInt32(r.second, out);
    putDouble(r.value1, out);
    putDouble(r.value2, out);
    putDouble(r.value3, out);
  }
  void operator()(const dayfile::McpResidual& r) const {
    putInt32(r.second, out);
    putInt32(static_cast<int32_t>(r.pairs.size()), out);
    for (const dayfile::McpPair& pair : r.pairs) {
      putInt32(pair.key, out);
      putDouble(pair.value, out);
    }
  }
  void operator()(const dayfile::TemperatureResidual& r) const {
    putInt32(r.second, out);
    putDouble(r.value, out);
  }
  template <typename Entry>
  void operator()(const std::vector<Entry>& entries) const {
    putInt32(static_cast<int32_t>(entries.size()), out);
    for (const Entry& e : entries) (*this)(e);
  }
};

void putBlock(const dayfile::Block& block, std::string& out) {
  putInt32(block.kind, out);
  putInt32(block.number, out);
  putInt32(block.value_count, out);
  std::visit(EntryWriter{out}, block.result);
  putInt32(static_cast<int32_t>(block.record_seconds.size()), out);
  const auto n = static_cast<size_t>(block.value_count);
  if (block.record_values.size() != block.record_seconds.size() * n) std::abort();
  for (size_t i = 0; i < block.record_seconds.size(); ++i) {
    putInt32(block.record_seconds[i], out);
    for (size_t v = 0; v < n; ++v) putDouble(block.record_values[i * n + v], out);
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
  return 0;
}
