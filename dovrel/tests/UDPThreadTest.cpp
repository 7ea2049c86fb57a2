#include "dovrel/comms/Thread.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace udp_thread_tests {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

// A worker that counts its passes and what was called around them.
class Counter : public Thread {
public:
  explicit Counter(bool opens = true, DWORD nap = 0) : Thread("Counter"), opens_(opens), nap_(nap) {}
  ~Counter() override { Stop(5000); }

  std::atomic<int> passes{0};
  std::atomic<int> opened{0};
  std::atomic<int> closed{0};
  std::atomic<bool> release{true};
  bool IsRunning() const { return Running(); }

protected:
  bool Open() override
  {
    ++opened;
    return opens_;
  }
  void Close() override { ++closed; }
  void Iterate() override
  {
    ++passes;
    while (!release)
      std::this_thread::yield();
    if (nap_ > 0)
      Sleep(nap_);
  }

private:
  const bool opens_;
  const DWORD nap_;
};

TEST(UDPThread, RunsItsPassesUntilStopped)
{
  Counter worker;
  EXPECT_EQ(worker.Name(), "Counter");
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.Start());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return worker.passes > 3; }, kPatience));
  EXPECT_TRUE(worker.Stop(5000));
  const int passes = worker.passes;
  EXPECT_EQ(worker.opened, 1);
  EXPECT_EQ(worker.closed, 1);
  EXPECT_EQ(worker.passes, passes);
  // A stopped worker starts again.
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return worker.passes > passes; }, kPatience));
  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_EQ(worker.closed, 2);
}

TEST(UDPThread, AStopEndsALongSleepAtOnce)
{
  Counter worker(true, 3600 * 1000);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return worker.passes == 1; }, kPatience));
  EXPECT_TRUE(worker.Stop(60 * 1000));
  EXPECT_EQ(worker.passes, 1);
}

TEST(UDPThread, AFailedOpenSkipsThePasses)
{
  Counter worker(false);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return worker.closed == 1; }, kPatience));
  EXPECT_TRUE(worker.Stop(5000));
  EXPECT_EQ(worker.passes, 0);
}

TEST(UDPThread, ALateThreadIsJoinedNotLeftRunning)
{
  Counter worker;
  worker.release = false;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return worker.passes == 1; }, kPatience));
  // Released once the stop has cleared the running flag.
  std::thread releaser([&] {
    testsupport::WaitForQuickly([&] { return !worker.IsRunning(); }, kPatience);
    worker.release = true;
  });
  // Its wait ends before the pass does; the stop still waits for the thread to end.
  worker.Stop(0);
  EXPECT_EQ(worker.closed, 1);
  releaser.join();
}

TEST(UDPThread, CriticalSectionExcludes)
{
  CriticalSection section;
  int shared = 0;
  std::thread other([&] {
    for (int i = 0; i < 10000; ++i) {
      section.Lock();
      ++shared;
      section.Unlock();
    }
  });
  for (int i = 0; i < 10000; ++i) {
    section.Lock();
    ++shared;
    section.Unlock();
  }
  other.join();
  EXPECT_EQ(shared, 20000);
}

} // namespace
} // namespace udp_thread_tests
