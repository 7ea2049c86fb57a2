#include "dovrel/mc/DistanceSensor.h"
#include "dovrel/mc/Inclinometer.h"
#include "dovrel/mc/SensorInstanceCache.h"
#include "dovrel/tests/mc/McTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using mc::SensorInstanceCache;

namespace {

// The cache keeps its sensors for the process, so their manager lives as long.
mc::DeploymentManager& ProcessManager()
{
  static mc::DeploymentManager* const manager = mctest::OfflineManager().release();
  return *manager;
}

} // namespace

TEST(SensorInstanceCache, OneObjectPerNameAndClass)
{
  auto& manager = ProcessManager();
  mc::Inclinometer* first = SensorInstanceCache<mc::Inclinometer>::GetInstance("cache_boom", manager, 1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SensorInstanceCache<mc::Inclinometer>::GetInstance("cache_boom", manager, 7), first);
  EXPECT_NE(SensorInstanceCache<mc::Inclinometer>::GetInstance("cache_stick", manager, 1), first);
  // The same component in another class's table is another object.
  mc::DistanceSensor* distance = SensorInstanceCache<mc::DistanceSensor>::GetInstance("cache_boom", manager, 1);
  ASSERT_NE(distance, nullptr);
  EXPECT_EQ(distance->GetName(), "cache_boom");
  // A component the runtime does not have yet: an object that reports offline.
  EXPECT_FALSE(first->IsOnline());
  EXPECT_FALSE(distance->IsOnline());
  SensorInstanceCache<mc::Inclinometer> a, b;
  a = b;
}

TEST(SensorInstanceCache, RacingFirstRequestsMakeOneObject)
{
  auto& manager = ProcessManager();
  constexpr int kThreads = 8;
  for (int round = 0; round < 4; ++round) {
    const std::string name = "cache_race" + std::to_string(round);
    std::atomic<int> ready{0};
    std::vector<mc::Inclinometer*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        ready.fetch_add(1);
        while (ready.load() < kThreads)
          std::this_thread::yield();
        got[i] = SensorInstanceCache<mc::Inclinometer>::GetInstance(name, manager, 1);
      });
    for (auto& thread : threads)
      thread.join();
    for (mc::Inclinometer* sensor : got)
      EXPECT_EQ(sensor, got[0]) << name;
  }
}
