// The queue endpoints in-process against the real queues.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "engine/service/input_receiver.h"
#include "engine/service/output_provider.h"
#include "tests/process/process_harness.h"

namespace tolmo {

namespace {

class QueueEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override { removeEngineQueues(); }
  void TearDown() override { removeEngineQueues(); }

  std::ostringstream out_;  // what the endpoints print
};

// Creates the input queue with a message size of its own, as a foreign party might.
mqd_t createInputQueue(long message_size) {
  mq_attr attributes{};
  attributes.mq_maxmsg = 10;
  attributes.mq_msgsize = message_size;
  return mq_open("/vornakel_input_mq_t", O_RDWR | O_CREAT, 0660, &attributes);
}

TEST_F(QueueEndpointsTest, RecordCrossesTheQueueBitForBit) {
  Input_receiver receiver(out_);
  out_.str("");
  ASSERT_EQ(0, receiver.prepare());
  EXPECT_EQ("Input_receiver: mq_open success\n", out_.str());
  QueuePeer peer;
  CTolmoInput sent = makeInput(1331096400, 999999999, -0.0);
  sent.values[77] = 1e-300;
  peer.send(sent);
  CTolmoInput received{};
  ASSERT_EQ(0, receiver.read_input(received));
  EXPECT_EQ(0, std::memcmp(&sent, &received, sizeof sent));
  EXPECT_TRUE(std::isnan(received.values[1]));
  uint64_t bits = 0;
  std::memcpy(&bits, &received.values[1], sizeof bits);
  EXPECT_EQ(0x7FF8000000000000u, bits);
}

TEST_F(QueueEndpointsTest, QueuesAreCreatedForOwnerAndGroupOnly) {
  const mode_t previous = umask(0);
  Input_receiver receiver(out_);
  Output_provider provider(out_);
  out_.str("");
  ASSERT_EQ(0, receiver.prepare());
  ASSERT_EQ(0, provider.prepare());
  umask(previous);
  for (const char* name : {"/vornakel_input_mq_t", "/vornakel_output_mq_t"}) {
    const mqd_t queue = mq_open(name, O_RDONLY);
    struct stat info {};
    ASSERT_EQ(0, fstat(queue, &info)) << name;
    EXPECT_EQ(0660u, info.st_mode & 0777) << name;
    mq_attr attributes{};
    mq_getattr(queue, &attributes);
    EXPECT_EQ(10, attributes.mq_maxmsg) << name;
    mq_close(queue);
  }
}

// A queue made by someone else with the wrong message size cannot deliver a record.
TEST_F(QueueEndpointsTest, ForeignMessageSizeFailsTheFirstReceive) {
  const struct {
    long queue_size;
    std::size_t message_size;
    const char* line;
  } cases[] = {
      {1024, 640, "Input_receiver: mq_receive failed, error: Message too long\n"},
      {320, 320, "Input_receiver: mq_receive failed, error: Bad message\n"},
  };
  for (const auto& c : cases) {
    removeEngineQueues();
    const mqd_t foreign = createInputQueue(c.queue_size);
    ASSERT_NE(-1, foreign);
    const CTolmoInput input = makeInput(0, 0, 0);
    ASSERT_EQ(0, mq_send(foreign, reinterpret_cast<const char*>(&input), c.message_size, 0));
    Input_receiver receiver(out_);
    out_.str("");
    ASSERT_EQ(0, receiver.prepare());
    CTolmoInput received{};
    EXPECT_EQ(1, receiver.read_input(received));
    EXPECT_EQ(std::string("Input_receiver: mq_open success\n") + c.line, out_.str())
        << "queue message size " << c.queue_size;
    mq_close(foreign);
  }
}

// Ten records fill the output queue; the eleventh send waits until a record is taken.
TEST_F(QueueEndpointsTest, EleventhSendWaitsForTheConsumer) {
  Output_provider provider(out_);
  out_.str("");
  ASSERT_EQ(0, provider.prepare());
  CTolmoOutput output{};
  for (int i = 0; i < 10; ++i) {
    output.lab_eu903[0] = i;
    ASSERT_EQ(0, provider.send_output(output));
  }
  std::atomic<bool> sent{false};
  std::thread eleventh([&] {
    CTolmoOutput last{};
    last.lab_eu903[0] = 10;
    EXPECT_EQ(0, provider.send_output(last));
    sent = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(sent) << "the send must wait while the queue holds ten records";
  QueuePeer peer;
  CTolmoOutput received{};
  ASSERT_TRUE(peer.receive(received, 5.0));
  EXPECT_EQ(0, received.lab_eu903[0]);
  eleventh.join();
  EXPECT_TRUE(sent);
  EXPECT_EQ(10, peer.outputQueued());
}

// With a tick, a wait looks in again and again until a record arrives (here, the fourth tick
// sends two: one tick at the read, then one per period of the wait) and then takes it; a record
// already there is taken with the read's tick only.
TEST_F(QueueEndpointsTest, AReceiveThatWaitsTicksUntilTheRecordArrives) {
  Input_receiver receiver(out_);
  ASSERT_EQ(0, receiver.prepare());
  QueuePeer peer;
  const CTolmoInput sent = makeInput(1331096400, 0, 42.0);
  int ticks = 0;
  receiver.setWaitTick(
      [&] {
        if (++ticks == 4) {
          peer.send(sent);
          peer.send(sent);
        }
      },
      std::chrono::milliseconds(10));
  CTolmoInput received{};
  ASSERT_EQ(0, receiver.read_input(received));
  EXPECT_EQ(42.0, received.values[0]);
  EXPECT_EQ(4, ticks);
  ASSERT_EQ(0, receiver.read_input(received)) << "a second record, already there: no wait";
  EXPECT_EQ(5, ticks);
}

// A send that waits for room ticks meanwhile; here the third tick takes a record off the full
// queue, and the send goes through.
TEST_F(QueueEndpointsTest, ASendThatWaitsForRoomTicksUntilThereIsRoom) {
  Output_provider provider(out_);
  ASSERT_EQ(0, provider.prepare());
  QueuePeer peer;
  CTolmoOutput output{};
  for (int i = 0; i < 10; ++i) ASSERT_EQ(0, provider.send_output(output));
  int ticks = 0;
  provider.setWaitTick(
      [&] {
        CTolmoOutput taken{};
        if (++ticks == 3) {
          ASSERT_TRUE(peer.receive(taken, 5.0));
        }
      },
      std::chrono::milliseconds(10));
  output.lab_eu903[0] = 11;
  ASSERT_EQ(0, provider.send_output(output));
  EXPECT_EQ(3, ticks);
  EXPECT_EQ(10, peer.outputQueued());
}

TEST_F(QueueEndpointsTest, ClearReportsCloseAndUnlink) {
  Output_provider opened(out_);
  Input_receiver never_opened(out_);
  out_.str("");
  ASSERT_EQ(0, opened.prepare());
  opened.clear_mq();
  never_opened.clear_mq();
  EXPECT_EQ(
      "Output_provider: mq_open success\n"
      "Output_provider: mq_close success\n"
      "Output_provider: mq_unlink success\n"
      "Input_receiver: mq_unlink failed, error: No such file or directory\n",
      out_.str());
  EXPECT_FALSE(queueExists("/vornakel_output_mq_t"));
}

}  // namespace

}  // namespace tolmo
