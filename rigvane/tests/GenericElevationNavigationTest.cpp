// The design navigation of a generic elevation machine end to end: the machine driven by its GNSS
// simulator northwards along a straight road over a TIN design, each pass handing its position,
// propulsion model, bearing and elevation iterator to its front navigation data; the station rises
// with the travel while the offset stays where the machine runs.
#include "rigvane/machine/GenericElevation.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

using namespace rigvanetest;

namespace genericelevationnavigationtest {
namespace {

std::unique_ptr<CXMLMachineFile> NavigatedMachineFile()
{
  MachineFileSpec spec;
  spec.header.Name = L"Grader 8";
  spec.header.Type = CGenericElevation::StaticIdentifier();
  auto file = MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CGenericElevation::kReceiverName, 13));
  return file;
}

// A straight road 400 long northwards from (950, 1998.5): the machine runs 1.5 to its right.
std::unique_ptr<CGeoRoad> NorthRoad()
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"North");
  road->SetPOBInfo(0.0, 950.0, 1998.5, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 400.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  return road;
}

// The grader whose passes the test can hold: an armed pass waits in its position hook (inside
// the event-processing lock) until released; the test's own navigation runs between passes.
class HeldGrader : public CGenericElevation {
public:
  using CGenericElevation::CGenericElevation;
  ~HeldGrader() override { ShutDownEventThread(false); }

  template <class F> void BetweenPasses(F&& f)
  {
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    f();
  }
  void ArmHold() { armed.store(true); }
  bool AwaitHeld()
  {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [&] { return held; });
  }
  void Release()
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  }

protected:
  void OnPositionSensorChange() override
  {
    CGenericElevation::OnPositionSensorChange();
    if (!armed.exchange(false))
      return;
    std::unique_lock<std::mutex> lock(mutex);
    held = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  }

private:
  std::atomic<bool> armed{false};
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
};

} // namespace

TEST(GenericElevationNavigation, EachPassGivesARisingStationAtTheOffsetTheMachineRuns)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = NavigatedMachineFile();
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0, [](double, double) { return 30.0; });
  CGeoSurface design(tin, geosurf_TIN);
  auto road = NorthRoad();
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  HeldGrader machine(L"Grader 8", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  machine.SetElevationSurface(&design, false);
  machine.Propulsion()->SetStationingSurface(road.get(), false);
  machine.SetSteeringSurface(road.get(), false);
  simulator->SetSteadyElevation(true);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimulatorVelocity(0.5);
  CNavigationData& navigation = *machine.GetNavigationDataFront();
  navigation.SetNavigationMethod(NAVIGATION_METHOD_STEERING);

  machine.Attach(window);
  machine.OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));
  std::vector<double> stations;
  for (int pass = 0; pass < 4; ++pass) {
    ASSERT_TRUE(clock.Cycle());
    CGeoPoint driven;
    ASSERT_TRUE(simulator->GetPosition(driven));
    CGeoPoint position;
    double bearing = 0.0;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          machine.GetPositionAndBearing(position, bearing);
          return position.Northing() == driven.Northing() && position.Easting() == driven.Easting();
        },
        std::chrono::seconds(20)));
    // The passes steer along the same road iterators: the test's navigation runs between two.
    CNavigationDetails d;
    machine.BetweenPasses([&] {
      navigation.CalculateNavigationVariables(position, machine.Propulsion(), machine.Bearing(),
                                              machine.PrimaryElevationIterator(), false);
      navigation.GetNavigationDetails(d);
    });
    EXPECT_NEAR(d.Offset, 1.5, 1e-6) << pass;
    EXPECT_NEAR(d.Station, position.Northing() - 950.0, 1e-6) << pass;
    stations.push_back(d.Station);
  }
  machine.CloseComms();
  for (std::size_t i = 1; i < stations.size(); ++i)
    EXPECT_GT(stations[i], stations[i - 1]) << i;
  machine.Propulsion()->SetStationingSurface(nullptr, false);
  machine.SetSteeringSurface(nullptr, false);
  machine.SetElevationSurface(nullptr, false);
}

// A new steering road waits for the pass in progress: the pass steers along the iterators that
// setting the road resets.
TEST(GenericElevationNavigation, ANewSteeringRoadWaitsForThePassInProgress)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  auto file = NavigatedMachineFile();
  auto road = NorthRoad();
  dovreltest::SteppedClock clock;
  MachineWindows windows;
  CWnd* window = windows.Make();
  HeldGrader machine(L"Grader 8", *file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  machine.SetSteeringSurface(road.get(), false);
  auto* simulator = dynamic_cast<CGPSSimulator*>(machine.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  machine.Attach(window);
  machine.OpenComms();
  ASSERT_TRUE(clock.AwaitWaits(1));

  machine.ArmHold();
  ASSERT_TRUE(clock.Cycle());
  ASSERT_TRUE(machine.AwaitHeld());
  auto cleared = std::async(std::launch::async, [&] { machine.SetSteeringSurface(nullptr, false); });
  // While the pass is held the setter cannot have reset the road it steers along.
  EXPECT_EQ(cleared.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(machine.PrimarySteeringIterator()->Surface(), road.get());
  machine.Release();
  cleared.get();
  EXPECT_EQ(machine.PrimarySteeringIterator()->Surface(), nullptr);
  machine.CloseComms();
}

} // namespace genericelevationnavigationtest
