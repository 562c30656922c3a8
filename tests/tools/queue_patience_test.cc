// Waiting out a full or empty queue: the sleeps follow how fast the other end moves records,
// a stalled other end makes the program block, and records pass through real queues whole and
// in order.
#include "tools/queue_patience.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tolmo {

namespace {

using std::chrono::microseconds;

class QueuePatienceTest : public ::testing::Test {
 protected:
  QueuePatience patience_{[this](microseconds sleep) { sleeps_.push_back(sleep.count()); }};
  std::vector<long> sleeps_;
};

// The first sleep is 100 us; the next is scaled so that eight records would move in it.
TEST_F(QueuePatienceTest, NextSleepAimsAtEightRecords) {
  struct Case {
    long moved;
    long next;  // us
  };
  const Case cases[] = {
      {0, 200},   // nothing moved: twice as long
      {1, 800},   // 100 * 8 / 1
      {5, 160},   // 100 * 8 / 5
      {8, 100},   // on target
      {10, 80},   // the queue emptied (filled): shorter
      {100, 20},  // 8 us, raised to the shortest sleep
  };
  for (const Case& c : cases) {
    QueuePatience patience([](microseconds) {});
    ASSERT_TRUE(patience.sleepInstead());
    for (long i = 0; i < c.moved; ++i) patience.moved();
    ASSERT_TRUE(patience.sleepInstead());
    EXPECT_EQ(c.next, patience.nextSleep().count()) << c.moved << " moved";
  }
}

TEST_F(QueuePatienceTest, SleepsStayWithinTheirBounds) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(patience_.sleepInstead());
    patience_.moved();  // one record per sleep: 100, 800, 6400 -> 2000, 2000, ...
  }
  EXPECT_EQ((std::vector<long>{100, 800, 2000, 2000, 2000}), sleeps_);
}

// With nothing moving, the sleeps double up to 2 ms; once 100 ms have passed so the program
// blocks instead, and sleeps again after that.
TEST_F(QueuePatienceTest, GivesUpAfterATenthOfASecondWithoutARecord) {
  int calls = 0;
  while (patience_.sleepInstead()) ASSERT_LT(++calls, 1000);
  // 100 + 200 + 400 + 800 + 1600 = 3,100 us in five sleeps; 49 sleeps of 2,000 us bring the
  // idle time to 101,100 us, the first sum of at least 100,000.
  ASSERT_EQ(54u, sleeps_.size());
  long slept = 0;
  for (long sleep : sleeps_) slept += sleep;
  EXPECT_EQ(101100, slept);
  EXPECT_EQ((std::vector<long>{100, 200, 400, 800, 1600, 2000}),
            std::vector<long>(sleeps_.begin(), sleeps_.begin() + 6));
  EXPECT_TRUE(patience_.sleepInstead());
  EXPECT_EQ(55u, sleeps_.size());
}

// A queue of ten records of this test's own name.
class PatientQueue {
 public:
  PatientQueue() : name_("/tolmo_patience_test_" + std::to_string(getpid())) {
    mq_unlink(name_.c_str());
    mq_attr attributes{};
    attributes.mq_maxmsg = 10;
    attributes.mq_msgsize = sizeof(long);
    queue_ = mq_open(name_.c_str(), O_RDWR | O_CREAT, 0600, &attributes);
  }
  ~PatientQueue() {
    if (queue_ != -1) mq_close(queue_);
    mq_unlink(name_.c_str());
  }
  mqd_t queue() const { return queue_; }

 private:
  std::string name_;
  mqd_t queue_;
};

// A fast sender and a slow receiver, then a slow sender and a fast receiver: every record
// arrives once, in order.
TEST(QueuePatienceOnRealQueues, EveryRecordArrivesInOrder) {
  PatientQueue queue;
  ASSERT_NE(static_cast<mqd_t>(-1), queue.queue());
  constexpr long kRecords = 300;
  for (const bool slow_receiver : {true, false}) {
    std::vector<long> received;
    std::thread receiver([&] {
      QueuePatience patience;
      for (long i = 0; i < kRecords; ++i) {
        long value = -1;
        if (receivePatiently(queue.queue(), reinterpret_cast<char*>(&value), sizeof value,
                             patience) != static_cast<ssize_t>(sizeof value)) {
          return;
        }
        received.push_back(value);
        if (slow_receiver && i % 30 == 0) usleep(3000);
      }
    });
    QueuePatience patience;
    for (long i = 0; i < kRecords; ++i) {
      ASSERT_EQ(
          0, sendPatiently(queue.queue(), reinterpret_cast<const char*>(&i), sizeof i, patience));
      if (!slow_receiver && i % 30 == 0) usleep(3000);
    }
    receiver.join();
    ASSERT_EQ(static_cast<std::size_t>(kRecords), received.size()) << slow_receiver;
    for (long i = 0; i < kRecords; ++i) ASSERT_EQ(i, received[i]) << slow_receiver;
  }
}

// An other end that stalls for longer than the sleeps last: the call blocks, and still takes
// the record that comes.
TEST(QueuePatienceOnRealQueues, AStalledSenderIsWaitedForByBlocking) {
  PatientQueue queue;
  ASSERT_NE(static_cast<mqd_t>(-1), queue.queue());
  std::thread sender([&] {
    usleep(300000);
    const long value = 42;
    mq_send(queue.queue(), reinterpret_cast<const char*>(&value), sizeof value, 0);
  });
  QueuePatience patience;
  long value = 0;
  EXPECT_EQ(
      static_cast<ssize_t>(sizeof value),
      receivePatiently(queue.queue(), reinterpret_cast<char*>(&value), sizeof value, patience));
  EXPECT_EQ(42, value);
  sender.join();
}

// A receive on a queue that cannot give records fails at once with the queue's error.
TEST(QueuePatienceOnRealQueues, AnErrorIsNoReasonToWait) {
  PatientQueue queue;
  ASSERT_NE(static_cast<mqd_t>(-1), queue.queue());
  QueuePatience patience([](microseconds) { FAIL() << "slept"; });
  char small[1];
  EXPECT_EQ(0, mq_send(queue.queue(), "12345678", 8, 0));
  EXPECT_EQ(-1, receivePatiently(queue.queue(), small, sizeof small, patience));
  EXPECT_EQ(EMSGSIZE, errno);
  long value = 0;
  EXPECT_EQ(-1, sendPatiently(static_cast<mqd_t>(-1), reinterpret_cast<const char*>(&value),
                              sizeof value, patience));
  EXPECT_EQ(EBADF, errno);
}

}  // namespace

}  // namespace tolmo
