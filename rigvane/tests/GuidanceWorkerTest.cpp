// The guidance worker on its own: wake-ups run the check on the worker's thread, a worker that is
// slow to stop is logged and waited for (never terminated), and the process-wide wake-up counter
// fires on every period-th call.
#include "rigvane/machine/GuidanceWorker.h"
#include "rigvane/tests/support/KeptLogChannel.h"
#include "testsupport/WaitFor.h"

#include <Poco/AutoPtr.h>
#include <Poco/Logger.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto kGuidanceWorkerPatience = 10s;

using GuidanceWorkerKeptLog = rigvanetest::KeptLogChannel;

// The machine log writes into `kept` at the information level for the scope's life, whatever
// another test left on it; its channel and level are put back even when an assertion ends the
// test early.
class KeptMachineLog {
public:
  explicit KeptMachineLog(Poco::Channel* kept)
      : m_log(Poco::Logger::get("Rigvane.Machine")), m_previous(m_log.getChannel(), true), m_level(m_log.getLevel())
  {
    // Shared, not adopted: the test keeps its own reference to the channel.
    m_log.setChannel(Poco::AutoPtr<Poco::Channel>(kept, true));
    m_log.setLevel(Poco::Message::PRIO_INFORMATION);
  }
  ~KeptMachineLog()
  {
    m_log.setChannel(m_previous);
    m_log.setLevel(m_level);
  }
  KeptMachineLog(const KeptMachineLog&) = delete;
  KeptMachineLog& operator=(const KeptMachineLog&) = delete;

private:
  Poco::Logger& m_log;
  Poco::AutoPtr<Poco::Channel> m_previous;
  int m_level;
};

TEST(GuidanceWorker, EachWakeUpRunsTheCheckOnTheWorkersThread)
{
  CGuidanceWorker worker("test");
  std::atomic<int> runs{0};
  std::atomic<bool> otherThread{false};
  const auto caller = std::this_thread::get_id();
  worker.Wake(); // nothing without a thread
  worker.Start([&] {
    otherThread.store(std::this_thread::get_id() != caller);
    runs.fetch_add(1);
  });
  EXPECT_TRUE(worker.Running());
  worker.Wake();
  ASSERT_TRUE(testsupport::WaitFor([&] { return worker.Checks() == 1; }, kGuidanceWorkerPatience));
  EXPECT_TRUE(otherThread.load());
  EXPECT_TRUE(worker.Stop());
  EXPECT_FALSE(worker.Stop()) << "nothing left to stop";
  EXPECT_FALSE(worker.Running());
  EXPECT_EQ(runs.load(), 1);
}

TEST(GuidanceWorker, AWorkerSlowToStopIsLoggedAndWaitedForNotTerminated)
{
  Poco::AutoPtr<GuidanceWorkerKeptLog> kept(new GuidanceWorkerKeptLog);
  KeptMachineLog machineLog(kept);

  CGuidanceWorker worker("slow");
  GuidanceWorkerTiming timing;
  timing.StopWarningTime = 1;
  worker.SetTiming(timing);
  std::atomic<bool> entered{false}, release{false}, finished{false};
  worker.Start([&] {
    entered.store(true);
    while (!release.load())
      std::this_thread::yield();
    finished.store(true);
  });
  worker.Wake();
  ASSERT_TRUE(testsupport::WaitFor([&] { return entered.load(); }, kGuidanceWorkerPatience));
  std::atomic<bool> stopped{false};
  std::thread stopper([&] {
    worker.Stop();
    stopped.store(true);
  });
  EXPECT_TRUE(testsupport::WaitFor([&] { return !kept->Texts().empty(); }, kGuidanceWorkerPatience));
  EXPECT_FALSE(stopped.load()) << "the check in progress is waited for";
  release.store(true);
  stopper.join();
  EXPECT_TRUE(finished.load()) << "the check ran to its end";
  ASSERT_FALSE(kept->Texts().empty());
  EXPECT_NE(kept->Texts()[0].find("slow thread did not stop"), std::string::npos) << kept->Texts()[0];
}

TEST(GuidanceWorker, TheWakeUpCounterFiresOnEveryPeriodthCall)
{
  std::atomic<int> counter{3};
  std::vector<bool> fired;
  for (int i = 0; i < 7; ++i)
    fired.push_back(GuidanceTriggerCountDown(counter, 3));
  EXPECT_EQ(fired, (std::vector<bool>{false, false, true, false, false, true, false}));
}

TEST(GuidanceWorker, TheWakeUpCounterLosesNoCallAcrossThreads)
{
  std::atomic<int> counter{10};
  std::atomic<int> fires{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2500; ++i)
        if (GuidanceTriggerCountDown(counter, 10))
          fires.fetch_add(1);
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(fires.load(), 1000);
  EXPECT_EQ(counter.load(), 10);
}

} // namespace
