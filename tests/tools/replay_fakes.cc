/*
 * Implements the replay fakes: StringArchives looks up each requested path in files, then failing,
 * then refused, noting every path it was asked for, and hands back a readable, part-failing or
 * already-failed stream; RecordList keeps sent records, fails the sends whose numbers are listed,
 * and notes open and removal.
 */
#include "tests/tools/replay_fakes.h"

#include <ios>
#include <sstream>
#include <streambuf>
#include <utility>

#include "engine/runtime/channel_table.h"

namespace tolmo {

namespace {

// Gives its text, then fails as a disk error does: the stream reading it turns bad.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Reached only once the text is used up; throwing instead of returning eof makes the reading
  // stream turn bad, as on a disk error.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string text_;
};

class FailingStream : public std::istream {
 public:
  // The istream base is built before buffer_, so it starts with no buffer and is pointed at
  // buffer_ only in the body.
  explicit FailingStream(std::string text) : std::istream(nullptr), buffer_(std::move(text)) {
    rdbuf(&buffer_);
  }

 private:
  FailingBuffer buffer_;
};

}  // namespace

std::unique_ptr<std::istream> StringArchives::open(const std::string& path, std::string& reason) {
  opened.push_back(path);
  const auto file = files.find(path);
  // A path found in files opens normally even if it is also listed in failing or refused.
  if (file != files.end()) return std::make_unique<std::istringstream>(file->second);
  const auto failing_file = failing.find(path);
  if (failing_file != failing.end()) return std::make_unique<FailingStream>(failing_file->second);
  const auto refusal = refused.find(path);
  reason = refusal != refused.end() ? refusal->second : "No such file or directory";
  auto stream = std::make_unique<std::istringstream>();
  // Returning a stream with failbit set, not null, lets the caller see a failed open and read
  // reason.
  stream->setstate(std::ios::failbit);
  return stream;
}

bool RecordList::open() {
  open_now = opens;
  return opens;
}

bool RecordList::write_to_mq(const CTolmoInput& record) {
  // sends counts every attempt, failed ones too, so the numbers in failing count attempts from 0.
  const int number = sends++;
  for (int failing_send : failing) {
    if (failing_send == number) return false;
  }
  records.push_back(record);
  return true;
}

void RecordList::closeAndRemove() {
  open_now = false;
  removed = true;
}

std::string fullBlock(const std::string& header, int base, int skip) {
  std::string block = header + "\n";
  for (int i = 0; i < kInputChannels; ++i) {
    // Each line is the channel's tag, ';' and base + i: base 100 gives channel 2 the value 102.
    if (i != skip) block += std::string(kChannelTags[i]) + ";" + std::to_string(base + i) + "\n";
  }
  return block;
}

}  // namespace tolmo
