// The simulators' threads under load, for the thread checkers: the tick of a self-driving
// simulator (with a follower) running as fast as its clock lets it while keys, readers, buttons
// and closing and opening come from other threads; NMEA simulators made and destroyed while
// their thread ticks; a live simulator's keys beside its positions. Every loop is bounded.
#include "SimTestSupport.h"

#include "dovrel/gnss/GPSLiveSimulator.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "platform/gui/WinUser.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <thread>

namespace simulator_threads_test {

using namespace std::chrono_literals;
using simtest::Grid;
using simtest::MachineFileWith;
using simtest::TestSimulator;

// A machine file read again while the simulator's thread ticks: a record without an antenna name
// makes each reading replace the antennas, which the tick reads (whether the receiver has two).
// The old antennas must not go while the thread may still be reading them.
TEST(SimulatorThreads, AntennasReplacedByTheMachineFileWhileTheThreadTicks)
{
  simtest::RushingClock clock;
  auto file = MachineFileWith(simtest::Record());
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = simtest::Constant(3);
  CGeoPoint origin = Grid(0.0, 0.0, 0.0);
  TestSimulator sim(L"Body", *file, nullptr, origin, {}, false, {}, {}, seams);
  ASSERT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > 10; }, 10s, 1ms));
  std::thread readers([&] {
    for (int i = 0; i < 2000; ++i) {
      sim.DualAntenna();
      sim.EbriskPitchOffset();
    }
  });
  for (int i = 0; i < 200; ++i) {
    bool changed = false;
    sim.UpdateParametersFromXML(*file, changed);
  }
  readers.join();
  const long before = clock.waits.load();
  EXPECT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > before + 5; }, 10s, 1ms));
  EXPECT_FALSE(sim.DualAntenna());
  sim.CloseComms();
}

TEST(SimulatorThreads, TicksKeysReadersAndClosingRunSideBySide)
{
  simtest::RushingClock clock;
  auto file = MachineFileWith(simtest::Record());
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = simtest::Constant(3);
  CGeoPoint followerStart = Grid(5.0, 0.0, 0.0);
  TestSimulator follower(L"Blade", *file, nullptr, followerStart, {}, false, {}, {}, seams);
  CGeoPoint origin = Grid(0.0, 0.0, 0.0);
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  TestSimulator sim(L"Body", *file, change, origin, {&follower}, false, {}, {}, seams);
  ASSERT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > 10; }, 10s, 1ms));

  std::thread keys([&] {
    const BYTE sequence[] = {VK_UP, VK_UP, VK_RIGHT, 'G', 'D', VK_LEFT, 'A', 'E', 'H', 'Y', '5', VK_DOWN, 'Z', 'C'};
    for (int round = 0; round < 200; ++round)
      for (BYTE key : sequence)
        sim.KeyPressed(key);
  });
  std::thread readers([&] {
    for (int i = 0; i < 2000; ++i) {
      double heading = 0.0, speed = 0.0, direction = 0.0;
      sim.PosLatitude();
      sim.Velocity();
      sim.SimHeading(heading);
      sim.PosHorzVel_Dir(speed, direction, true);
      sim.PosVelocityN();
      sim.PosFix();
      gps_SatelliteData data{};
      sim.GetNthSatelliteData(i % 20, data);
      CGeoPoint p;
      sim.GetPosition(p);
      follower.PosHeight();
    }
  });
  std::thread commands([&] {
    for (int i = 0; i < 40; ++i) {
      sim.AdjustSimulatorSpeed(0.1);
      sim.AdjustSimulatorHeading(1.0);
      sim.SetSimulatorHeightOffset(0.01 * i);
      sim.GetButton(nullptr, 9);
      if (i % 10 == 9) {
        sim.CloseComms();
        sim.OpenSensorComms(true);
      }
    }
    sim.DeleteButton();
  });
  keys.join();
  readers.join();
  commands.join();
  // Still driving itself after it all.
  const long before = clock.waits.load();
  EXPECT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > before + 5; }, 10s, 1ms));
  EXPECT_TRUE(sim.SimulationThreadRunning());
  sim.CloseComms();
  EXPECT_FALSE(sim.SimulationThreadRunning());
  ::CloseHandle(change);
}

TEST(SimulatorThreads, NMEASimulatorsAreMadeAndDestroyedWhileTheirThreadTicks)
{
  simtest::RushingClock clock;
  auto file = MachineFileWith(simtest::Record());
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  for (int i = 0; i < 20; ++i) {
    CGeoPoint origin = Grid(0.0, 0.0, 0.0);
    auto sim = std::make_unique<CGenericNMEAGPSSimulator>(L"Body", *file, nullptr, origin,
                                                          std::vector<CPositionSensorSimulator*>{}, false,
                                                          CGPS::ButtonFactory{}, seams);
    sim->SetSimulatorVelocity(1.0);
    const long before = clock.waits.load();
    ASSERT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > before + 2; }, 10s, 1ms));
    if (i % 2)
      sim->CloseComms(); // the thread keeps ticking on a closed simulator
    sim.reset();
  }
}

TEST(SimulatorThreads, TheLiveSimulatorsKeysCrossItsPositions)
{
  auto file = MachineFileWith(simtest::Record());
  struct Live : CGPSLiveSimulator {
    explicit Live(CXMLMachineFile& f) : CGPS(L"Body", f, nullptr), CGPSLiveSimulator(L"Body", f, nullptr) {}
  } live(*file);
  live.KeyPressed(VK_UP); // moving from the first position on
  std::thread positions([&] {
    for (int i = 0; i < 2000; ++i)
      live.NewPosition(Grid(1.0, 2.0, 3.0));
  });
  for (int i = 0; i < 2000; ++i) {
    live.KeyPressed(i % 3 ? VK_UP : VK_RIGHT);
    double heading = 0.0;
    live.GetHeading(heading);
    live.Velocity();
  }
  positions.join();
  double north = 0.0, east = 0.0;
  live.GetOffset(north, east);
  EXPECT_GT(north * north + east * east, 0.0);
}

// A clock whose first wait fails (as a wait on a handle already closed does); any later wait ends
// as if stopped, so a thread that asks again still ends.
class FailingClock : public CSensorClock {
public:
  DWORD Wait(HANDLE, DWORD) const override { return waits.fetch_add(1) == 0 ? WAIT_FAILED : WAIT_OBJECT_0; }
  mutable std::atomic<long> waits{0};
};

// A failed wait ends the tick thread: asking again would fail again at once, and the thread would
// spin without ever seeing its stop.
TEST(SimulatorThreads, AFailedWaitEndsTheTickThread)
{
  FailingClock clock;
  auto file = MachineFileWith(simtest::Record());
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  CGeoPoint origin = Grid(0.0, 0.0, 0.0);
  {
    TestSimulator sim(L"Body", *file, nullptr, origin, {}, false, {}, {}, seams);
    ASSERT_TRUE(testsupport::WaitFor([&] { return clock.waits.load() > 0; }, 10s, 1ms));
    sim.CloseComms();
  }
  EXPECT_EQ(clock.waits.load(), 1) << "the thread waited again after its wait failed";
}

} // namespace simulator_threads_test
