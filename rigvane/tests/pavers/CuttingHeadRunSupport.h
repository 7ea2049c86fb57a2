// What the milling machine's and the trimmer's runs share: a clock on which the simulated
// receivers never tick by themselves (the test moves them), the machine with its controller
// swapped for one on the test's CAN emulator port pair and every steering pass recorded, the
// places on the straight-then-arc road, and the start, stop and drive of a run along it.
#pragma once

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <type_traits>

namespace cuttingheadrun {

// A wait of the simulators' tick length ends only when its event (the simulator's stop) is
// signalled; any other wait ends at once.
class HeldTickClock : public CSensorClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD ms) const override
  {
    return ::WaitForSingleObject(event, ms == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                       : WAIT_TIMEOUT;
  }
};

// What one steering pass saw: the head's steering point (grid), its lateral place in the head
// (from the head's left edge) and the machine's heading.
struct SteeringPass {
  int count = 0;
  CGeoPoint point{0.0, 0.0, 0.0};
  double fromLeftEdge = 0.0;
  double heading = 0.0;
};

// The machine `Machine` (a dual paver on a cutting head) whose controller the test places and
// whose steering passes it reads.
template <class Machine> class RunMachine : public Machine {
public:
  using Machine::Machine;

  // Puts `controller` (the test's, on its own emulator ports) in the place of the paver's
  // controller, in every interface place the paver gave the old one, which goes; the machine
  // owns the new one.
  template <class Controller> Controller* UseController(Controller* controller)
  {
    CImplementControlInterface* old = this->m_paverController;
    for (CControlInterface*& listed : this->m_controlInterfaces)
      if (listed == old)
        listed = controller;
    const auto replace = [&](auto*& place) {
      using Interface = std::remove_reference_t<decltype(*place)>;
      if (place && place == dynamic_cast<Interface*>(old))
        place = dynamic_cast<Interface*>(static_cast<CImplementControlInterface*>(controller));
    };
    replace(this->m_steeringControl);
    replace(this->m_slopeControl);
    replace(this->m_valveControl);
    replace(this->m_switchStates);
    this->m_paverController = controller;
    this->m_controllerSlopeChannels.clear();
    this->m_propulsion->SetControlInterface(this->m_steeringControl);
    this->m_implement->SetControlInterface(controller);
    for (CPositionSensor* sensor : {this->m_primarySensor, this->m_secondarySensor})
      if (sensor)
        sensor->SetValveControlInterface(this->m_valveControl);
    delete old;
    this->SetupScreed();
    return controller;
  }
  using Machine::SetSimulatorActive;
  CPositionSensor* Primary() const { return this->m_primarySensor; }
  CPositionSensor* Secondary() const { return this->m_secondarySensor; }
  CPropulsion* CurrentPropulsion() const { return this->m_propulsion; }

  void CalcSteering(CGeoPoint& point) override
  {
    Machine::CalcSteering(point);
    SteeringPass pass;
    CImplement* head = this->m_implement;
    if (head) {
      head->GetPOI(head->GetPrimaryPOIName(), pass.point, true);
      CGeoPoint left;
      head->LeftEdge(left, false, false);
      geo_nee local{pass.point.Northing(), pass.point.Easting(), pass.point.Elevation()};
      head->Trans().Untransform(local);
      pass.fromLeftEdge = local.east - left.Easting();
    }
    pass.heading = this->Bearing();
    std::lock_guard hold(m_passLock);
    pass.count = m_last.count + 1;
    m_last = pass;
  }
  SteeringPass LastPass()
  {
    std::lock_guard hold(m_passLock);
    return m_last;
  }

private:
  std::mutex m_passLock;
  SteeringPass m_last;
};

// Drives the two linked receiver simulators: the primary to `left` with the simulated heading,
// then the one linked to it exactly to `right`.
inline void PlaceReceivers(CPositionSensor* primary, CPositionSensor* secondary, CGeoPoint left, CGeoPoint right,
                           double heading)
{
  auto* first = dynamic_cast<CGPSSimulator*>(primary);
  auto* second = dynamic_cast<CGPSSimulator*>(secondary);
  if (!first || !second)
    return;
  first->SetSimHeading(heading);
  first->ChangeSimulatorPos(left);
  second->ChangeSimulatorPos(right);
}

// A place on the road: on the straight lead or on the arc, at a station, with the head's steering
// point `error` right of the centre line and the machine heading along the road.
struct Place {
  const char* label;
  bool onArc;
  double station, error;
};

inline CGeoPoint OnRoad(const Place& place, double offset)
{
  return place.onArc ? steeringtest::OnArc(place.station, offset) : steeringtest::OnLead(place.station, offset);
}

inline double RoadAzimuth(const Place& place)
{
  return place.onArc ? steeringtest::ArcAzimuth(place.station) : 0.0;
}

// Starts `machine`'s simulated receivers on `held` (they move only when the test moves them),
// steers it along the straight-then-arc road (kept in `road`) and waits for its event thread.
// Run it under ASSERT_NO_FATAL_FAILURE.
template <class Machine>
void StartOnArcRoad(Machine& machine, const HeldTickClock& held, std::unique_ptr<CGeoRoad>& road)
{
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = HeldTickClock::kTickMs;
  seams.Random = [] { return 0; };
  machine.SetSimulatorSeams(seams);
  ASSERT_TRUE(machine.StartSimulator());
  ASSERT_NE(dynamic_cast<CGPSSimulator*>(machine.Primary()), nullptr);
  machine.SetSimulatorActive(true);
  road = steeringtest::ArcRoad();
  ASSERT_NE(road, nullptr);
  machine.SetSteeringSurface(road.get(), false);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  machine.SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(machine.OpenComms() || machine.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.EventThreadRunning(); }, std::chrono::seconds(30)));
}

// Undoes StartOnArcRoad: the event thread, the comms, the road and the simulator go.
template <class Machine> void StopRun(Machine& machine)
{
  machine.ShutDownEventThread(false);
  machine.CloseComms();
  machine.SetSteeringSurface(nullptr, false);
  machine.StopSimulator();
}

// Places the receivers (`headWidth` apart) so that the head's steering point (`fromLeftEdge`
// from the head's left side) stands at the place, and waits until three passes have steered
// there; the last of them.
template <class Machine>
SteeringPass DriveTo(Machine& machine, const Place& place, double fromLeftEdge, double headWidth)
{
  const double left = place.error - fromLeftEdge;
  const CGeoPoint l = OnRoad(place, left), r = OnRoad(place, left + headWidth);
  const int start = machine.LastPass().count;
  const bool steered = testsupport::WaitFor([&] {
    PlaceReceivers(machine.Primary(), machine.Secondary(), l, r, RoadAzimuth(place));
    return machine.LastPass().count >= start + 3;
  }, std::chrono::seconds(20));
  EXPECT_TRUE(steered);
  return machine.LastPass();
}

} // namespace cuttingheadrun
