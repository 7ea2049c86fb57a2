// The snow groomer's simulator start (the receiver becomes a GNSS simulator on the test's clock,
// the only position sensor, and the attitude sensors are set up again), and the position passes
// moving the frames while the views draw them (both under the machine lock).
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/SensorClock.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace groomer_simulator_test {

using namespace groomertest;

// A clock whose simulator tick never comes by itself: the simulator's thread waits for its stop.
class StoppedTickClock : public CSensorClock {
public:
  static constexpr DWORD kTick = 913;
  ULONGLONG JavaTime() const override { return 1700000000000ull; }
  DWORD TickCount() const override { return 5000; }
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    const DWORD patience = wait == kTick ? INFINITE : 0;
    return ::WaitForSingleObject(event, patience) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

TEST(SnowGroomerSimulator, TheReceiverBecomesAGNSSSimulatorAndTheOnlyPositionSensor)
{
  StoppedTickClock clock;
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  groomer.SetEventClock(&clock);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = StoppedTickClock::kTick;
  groomer.SetSimulatorSeams(seams);
  ScriptedAttitudeSensor offline;
  offline.online = false;
  groomer.SetAttitudeSensors(&offline, &offline, &offline);
  const CString name = groomer.GNSSSensor()->Name();

  ASSERT_TRUE(groomer.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(groomer.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(groomer.GNSSSensor(), groomer.PrimarySensor());
  ASSERT_EQ(groomer.PositionSensors().size(), 1u);
  EXPECT_EQ(groomer.PositionSensors()[0], groomer.PrimarySensor());
  EXPECT_EQ(simulator->Name(), name);
  // The attitude sensors were set up again for the file's sensor input, which has none.
  EXPECT_EQ(groomer.BodyAttitudeSensor(), nullptr);
  EXPECT_EQ(groomer.BladeAttitudeSensor(), nullptr);
  EXPECT_TRUE(groomer.AllSensorsOnline());
  // The model is unchanged by the swap.
  EXPECT_EQ(groomer.Blade()->Length(), 3.3 - 1.0 - 2.0);
  simulator->CloseComms();
}

TEST(SnowGroomerSimulator, PositionPassesAndTheViewsShareTheFrames)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  ScriptedAttitudeSensor boom, blade;
  groomer.SetAttitudeSensors(nullptr, &boom, &blade);
  constexpr int kPasses = 400;
  std::atomic<bool> done{false};
  std::thread passes([&] {
    for (int i = 0; i < kPasses; ++i) {
      boom.Set(0.001f * static_cast<float>(i % 100), 0.0f);
      blade.Set(-0.002f * static_cast<float>(i % 50), 0.01f);
      CGeoPoint at(1000.0 + 0.01 * i, 2000.0, 30.0);
      groomer.Pose(at, 0.001 * i);
      groomer.CalcMainCrossSlope(at);
    }
    done = true;
  });
  drawtest::PlanView plan;
  plan.north0 = 1000.0;
  plan.east0 = 2000.0;
  plan.scale = 20.0;
  plan.x0 = 100;
  plan.y0 = 100;
  CGeo7PTrans view;
  int frames = 0;
  while (!done.load() || frames == 0) {
    drawtest::Canvas canvas(200, 200, RGB(220, 220, 160));
    groomer.DrawPlanToDC(canvas.Dc(), RGB(220, 220, 160), &drawtest::PlanView::Map, &plan);
    groomer.DrawProfileToDC(canvas.Dc(), RGB(220, 220, 160), view);
    groomer.DrawSectionToDC(canvas.Dc(), RGB(220, 220, 160), view);
    CGeoPoint a, b, c;
    groomer.GetViewPoints(a, b, c);
    ++frames;
  }
  passes.join();
  EXPECT_GT(frames, 0);
  // The last pass left a boom tip that follows its sensor.
  const auto k = groomer.GetKinematics();
  EXPECT_NEAR(k.boomPitch, 0.001f * static_cast<float>((kPasses - 1) % 100), 1e-6);
}

} // namespace groomer_simulator_test
