// The links' fairness lock: handed out in the order it was asked for, and a reader that asks
// through ForReader while another thread waits steps aside for it.
#include "dovrel/comms/LinkLock.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kLockPatience = 10s;

// The order in which the threads held the lock.
class HoldOrder {
public:
  void Add(const std::string& step)
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_steps += step;
  }
  std::string Steps() const
  {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_steps;
  }

private:
  mutable std::mutex m_lock;
  std::string m_steps;
};

TEST(LinkLock, ThreadsGetTheLockInTheOrderTheyAskedForIt)
{
  CLinkLock lock;
  HoldOrder order;
  EXPECT_FALSE(lock.Held());
  lock.lock();
  EXPECT_TRUE(lock.Held());
  std::thread first([&] {
    std::lock_guard hold(lock);
    order.Add("1");
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return lock.Waiting() == 1; }, kLockPatience));
  std::thread second([&] {
    std::lock_guard hold(lock);
    order.Add("2");
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return lock.Waiting() == 2; }, kLockPatience));
  lock.unlock();
  first.join();
  second.join();
  EXPECT_EQ(order.Steps(), "12");
  EXPECT_EQ(lock.Waiting(), 0u);
  EXPECT_FALSE(lock.Held());
}

TEST(LinkLock, AReaderStepsAsideForAWaitingThreadAndReadsNothing)
{
  CLinkLock lock;
  HoldOrder order;
  lock.lock(); // a read in progress
  std::thread exchange([&] {
    std::lock_guard hold(lock);
    order.Add("exchange");
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return lock.Waiting() == 1; }, kLockPatience));
  bool readerOwned = true;
  std::thread reader([&] {
    const std::unique_lock<CLinkLock> pass = lock.ForReader();
    readerOwned = pass.owns_lock();
    order.Add(",reader");
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return lock.Waiting() == 2; }, kLockPatience));
  lock.unlock();
  exchange.join();
  reader.join();
  EXPECT_EQ(order.Steps(), "exchange,reader");
  EXPECT_FALSE(readerOwned);
  // Nobody waits: the reader takes the lock, and the next thread waits for it.
  {
    std::unique_lock<CLinkLock> read = lock.ForReader();
    EXPECT_TRUE(read.owns_lock());
    std::thread later([&] {
      std::lock_guard hold(lock);
      order.Add(",later");
    });
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return lock.Waiting() == 1; }, kLockPatience));
    EXPECT_EQ(order.Steps(), "exchange,reader");
    read.unlock();
    later.join();
  }
  EXPECT_EQ(order.Steps(), "exchange,reader,later");
}

} // namespace
