// The hand-over of records from a reading thread to the calculating thread: every record and
// every printed text comes out once, in the order of a single thread, whatever the block size;
// a failure on either side ends both without a hang.
#include "tools/record_pipeline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace tolmo {
namespace {

CTolmoInput recordAt(long second) {
  CTolmoInput record{};
  record.time = {second, 0};
  return record;
}

// What one thread would have printed: the texts, with a line "R<second>" where a record ran.
const char kSequence[] =
    "Process file a\nR1\nR2\nTime from day start 1\nR3\nR4\nR5\nR6\nR7\nInput file ended "
    "prematurely\nProcess file b\nR8\nend\n";

void readSequence(RecordPipeline& pipeline) {
  pipeline.log() << "Process file a" << std::endl;
  for (long s = 1; s <= 7; ++s) {
    if (s == 3) pipeline.log() << "Time from day start 1" << std::endl;
    pipeline.write_to_mq(recordAt(s));
  }
  pipeline.log() << "Input file ended prematurely" << std::endl;
  pipeline.log() << "Process file b" << std::endl;
  pipeline.write_to_mq(recordAt(8));
  pipeline.log() << "end" << std::endl;
  pipeline.finish();
}

TEST(RecordPipelineTest, GivesRecordsAndTextsInTheirOrderForEveryBlockSize) {
  for (const std::size_t block : {1u, 2u, 3u, 7u, 8u, 256u}) {
    for (const std::size_t ahead : {1u, 4u}) {
      RecordPipeline pipeline(block, ahead);
      std::thread reading([&pipeline] { readSequence(pipeline); });
      std::ostringstream out;
      pipeline.drain(out, [&out](const CTolmoInput& record) {
        out << 'R' << record.time.tv_sec << '\n';
      });
      reading.join();
      EXPECT_EQ(kSequence, out.str()) << "blocks of " << block << ", " << ahead << " ahead";
    }
  }
}

TEST(RecordPipelineTest, RunsWhatWasReadBeforeAFailureOfTheReadingThenRethrowsIt) {
  RecordPipeline pipeline(2, 1);
  std::thread reading([&pipeline] {
    pipeline.log() << "Process file a" << std::endl;
    for (long s = 1; s <= 3; ++s) pipeline.write_to_mq(recordAt(s));
    pipeline.log() << "read failed" << std::endl;
    pipeline.fail(std::make_exception_ptr(std::runtime_error("disk")));
  });
  std::ostringstream out;
  try {
    pipeline.drain(out, [&out](const CTolmoInput& record) {
      out << 'R' << record.time.tv_sec << '\n';
    });
    ADD_FAILURE() << "the reading's failure was not passed on";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ("disk", error.what());
  }
  reading.join();
  EXPECT_EQ("Process file a\nR1\nR2\nR3\nread failed\n", out.str());
}

TEST(RecordPipelineTest, AFailingCalculationStopsTheReadingInsteadOfLeavingItWaiting) {
  RecordPipeline pipeline(1, 1);
  long sent = 0;
  std::thread reading([&pipeline, &sent] {
    // Far more records than the pipeline holds: without the stop the reading would wait for
    // ever on a taker that is gone.
    for (long s = 1; s <= 100000 && pipeline.write_to_mq(recordAt(s)); ++s) ++sent;
    pipeline.finish();
  });
  long ran = 0;
  EXPECT_THROW(pipeline.drain(std::cout,
                              [&ran](const CTolmoInput& record) {
                                if (record.time.tv_sec == 3) throw std::runtime_error("calc");
                                ++ran;
                              }),
               std::runtime_error);
  reading.join();
  EXPECT_EQ(2, ran);
  EXPECT_LT(sent, 100000);
}

}  // namespace
}  // namespace tolmo
