// A controller thread feeding readings and status into a 2D sensor, the machine's event thread
// running thickness control on every wake-up, and the user-interface thread making, handing over
// and deleting the sensor's buttons meanwhile. Run under the thread and address sanitizers, a
// button used after it was freed or a value shared without its lock shows up here.
#include "dovrel/elevation2d/Navitronic2DSensor.h"
#include "dovrel/elevation2d/SonicSensor.h"

#include "dovrel/tests/support/elevation2d/TestElevationInterface.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemvis/Navitronic2DElevationControlButton.h"
#include "tessam/GeoPoint.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using elevation2dtest::kNoValue;
using elevation2dtest::TestElevationInterface;

constexpr auto kPatience = 20s;

template <class Sensor> void RunThreads(SensorMountPoint mount, int rounds)
{
  TestElevationInterface controller;
  Sensor sensor(L"threads", mount);
  implementtest::Design design{0, 0, 100, 100, implementtest::Plane{10.10, 0, 0}};
  implementtest::Design ground{0, 0, 100, 100, implementtest::Plane{10.0, 0, 0}};
  ASSERT_TRUE(design.Ok() && ground.Ok());
  sensor.SetElevationSurface(design.Surface(), false);
  sensor.SetExistingGroundSurface(ground.Surface(), false);
  sensor.SetControlInterface(&controller);
  controller.Attach(&sensor);
  HANDLE machineEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  sensor.SetChangeEvent(machineEvent);

  std::atomic<bool> stop{false};
  std::atomic<long> fed{0};
  std::atomic<long> cycles{0};

  std::thread controllerThread([&] {
    for (long i = 0; !stop.load(); ++i) {
      controller.Feed(mount, 0.001 * static_cast<double>(i % 50));
      sensor.SetPositionValid(i % 3 != 0);
      sensor.SetConnected(i % 7 != 0);
      sensor.SetAuto(i % 2 == 0);
      sensor.UpdateSiteClientActive(i % 2 == 0);
      sensor.UpdateSiteClientConnected(i % 3 == 0);
      sensor.UpdateSiteClientMail(i % 5 == 0);
      sensor.UpdatePosFix(static_cast<unsigned short>(i & 0x1F), i % 2 == 0);
      sensor.Update3DSensorConnection(i % 4 != 0);
      fed.fetch_add(1);
    }
  });
  std::thread machineThread([&] {
    CGeoPoint point(50.0, 50.0, 10.0);
    while (::WaitForSingleObject(machineEvent, INFINITE) == WAIT_OBJECT_0 && !stop.load()) {
      sensor.GetElevation();
      sensor.ElevationOffset(true);
      sensor.SetThicknessElevation(point, 1.0, 0.2, kNoValue);
      sensor.EstimatedThickness();
      cycles.fetch_add(1);
    }
  });

  std::vector<std::unique_ptr<CSensorButton>> handedOver;
  long seen = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round overlaps with readings the controller fed after the previous one.
    ASSERT_TRUE(testsupport::WaitFor([&] { return fed.load() > seen; }, kPatience, 0ms));
    seen = fed.load();
    CSensorButton* shown = sensor.GetButton(nullptr, 1);
    ASSERT_NE(shown, nullptr);
    switch (round % 4) {
    case 0:
      // Handed over, then replaced: the old one is the test's from the next GetButton on.
      EXPECT_EQ(sensor.LockButton(), shown);
      sensor.GetButton(nullptr, 2);
      handedOver.emplace_back(shown);
      break;
    case 1:
      sensor.SetThicknessMode(THICKNESS_ALGORITHM_AVERAGING, ELEVATION_2D_BUTTON_GPS);
      sensor.SetThicknessOffset(0.02 * (round % 3));
      break;
    case 2:
      sensor.SetThicknessMode(THICKNESS_ALGORITHM_2, ELEVATION_2D_BUTTON_2D);
      sensor.SetElevationOffset(0.001 * round, true);
      sensor.SetDisplayElevationOffset(0.01);
      break;
    default:
      sensor.LockButton();
      sensor.DeleteButton();
      handedOver.emplace_back(shown);
      break;
    }
    sensor.SetAveragingDistance(round % 2 ? 4.0 : 9.0);
    if (round % 5 == 0)
      handedOver.clear();
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return cycles.load() > 0; }, kPatience));
  stop.store(true);
  controllerThread.join();
  ::SetEvent(machineEvent);
  machineThread.join();
  sensor.RemoveChangeEvent();
  ::CloseHandle(machineEvent);
  EXPECT_GT(fed.load(), rounds);
  EXPECT_FALSE(controller.Calls().empty());
}

// A controller whose every set-point call waits until its own thread has fed the sensor a
// reading: a sensor that called it with the sensor's lock held would never see that reading.
class FeedingController : public TestElevationInterface {
public:
  explicit FeedingController(C2DElevationSensor& sensor) : m_sensor(sensor) {}
  bool SetElevationOffset(SensorMountPoint mount, double offset, bool flag) override
  {
    FeedFromAnotherThread();
    return TestElevationInterface::SetElevationOffset(mount, offset, flag);
  }
  bool SetElevationOffsetDirect(SensorMountPoint mount, double value) override
  {
    FeedFromAnotherThread();
    return TestElevationInterface::SetElevationOffsetDirect(mount, value);
  }
  bool DoMatch(SensorMountPoint mount) override
  {
    FeedFromAnotherThread();
    return TestElevationInterface::DoMatch(mount);
  }
  bool OffsetSetPoint(SensorMountPoint mount, double delta) override
  {
    FeedFromAnotherThread();
    return TestElevationInterface::OffsetSetPoint(mount, delta);
  }
  // Joins the feeding threads; a stuck one ends once the sensor's call has returned.
  void Finish()
  {
    for (std::thread& t : m_feeders)
      t.join();
    m_feeders.clear();
  }
  ~FeedingController() override { Finish(); }
  std::atomic<int> fed{0};
  int stuck = 0;

private:
  void FeedFromAnotherThread()
  {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    m_feeders.emplace_back([this, done] {
      m_sensor.NewElevation(0.01 * ++fed);
      m_sensor.GetElevation();
      m_sensor.UpdateSiteClientActive(true);
      done->set_value();
    });
    if (ready.wait_for(kPatience) != std::future_status::ready)
      ++stuck;
  }
  C2DElevationSensor& m_sensor;
  std::vector<std::thread> m_feeders;
};

TEST(StatusButtonThreads, ControllerIsCalledWithTheSensorsLockReleased)
{
  CSonicSensor sensor(L"s", SMP_IMPLEMENT_LEFT);
  FeedingController controller(sensor);
  sensor.SetControlInterface(&controller);
  sensor.GetButton(nullptr, 1);
  sensor.SetElevationOffset(0.2, true);
  sensor.SetElevationOffset(0.3, true);
  sensor.SetElevationOffsetDirect(0.1);
  sensor.SetElevationOnGrade(0.4);
  sensor.DoMatch();
  sensor.CalcThicknessCalibrationParameters(0.0, 0.05);
  sensor.SetStandalone(true);
  sensor.SetElevationOffset(0.5, true);
  controller.Finish();
  EXPECT_EQ(controller.stuck, 0);
  EXPECT_GE(controller.fed.load(), 8);
}

TEST(StatusButtonThreads, SonicButtonsSwapWhileReadingsArrive)
{
  RunThreads<CSonicSensor>(SMP_IMPLEMENT_LEFT, 200);
}

TEST(StatusButtonThreads, NavitronicButtonsSwapWhileReadingsArrive)
{
  RunThreads<CNavitronic2DSensor>(SMP_IMPLEMENT_RIGHT, 200);
}

} // namespace
