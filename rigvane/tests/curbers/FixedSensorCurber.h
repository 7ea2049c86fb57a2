// A curber for the steering and control tests: two fixed sensors the test places and validates,
// tracks reporting to a recording controller, a steering road, and the machine values the tests
// set directly (heading, stationing, the path's direction of travel).
#pragma once

#include "dovrel/can/HalvexCAN.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/tests/support/implement/FixedPositionSensor.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "rigvane/curbers/Curber.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace curbertest {

// The body sensor: a fixed sensor that keeps the cuts and design-area answers it is given.
class RecordingBodySensor : public implementtest::FixedPositionSensor {
public:
  void UpdateCut(double cut) override { cuts.push_back(cut); }
  void SetWithinDesignArea(bool within) override { withins.push_back(within); }
  std::vector<double> cuts;
  std::vector<bool> withins;
};

// A curber on two fixed sensors whose tracks report to a recording controller.
class SteeredCurber : public CCurber {
public:
  SteeredCurber(CXMLMachineFile& file, std::unique_ptr<CGeoRoad> steeringRoad)
      : CCurber(L"Curber 2", file), road(std::move(steeringRoad))
  {
    UpdateParametersFromXML(file);
    m_primarySensor = &front;
    m_secondarySensor = &body;
    m_propulsion->SetControlInterface(&tracks);
    SetSteeringSurface(road.get(), false);
  }
  ~SteeredCurber() override
  {
    m_propulsion->SetControlInterface(nullptr);
    SetSteeringSurface(nullptr, false);
    // The fixed sensors go before the curber does.
    m_primarySensor = m_noPositionSensor;
    m_secondarySensor = m_noPositionSensor;
  }
  // Both sensors valid, the mold's sensor at `at` heading `bearing`, then one steering step.
  void SteerAt(const CGeoPoint& at, double bearing = 0.0)
  {
    front.SetValid(true);
    body.SetValid(true);
    SetHeading(bearing);
    Mold()->SetHeading(bearing);
    CGeoPoint position = at;
    Mold()->UpdateTrans(position, CMold::StaticIdentifier(), 0.0, 0.0, false, 0.0, 0.0);
    CalcSteering(position);
  }
  void SetHeading(double bearing)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_heading = bearing;
  }
  void SetStation(double station) { m_station = station; }
  void SetTravel(double bearing) { m_path.SetBearing(bearing); }

  std::unique_ptr<CGeoRoad> road;
  implementtest::FixedPositionSensor front;
  RecordingBodySensor body;
  // The site's leave to control, which the tests give or withhold without the site.
  bool controlConditionNotMet = false;

protected:
  bool CalcControlConditionNotMet() override { return controlConditionNotMet; }

public:
  implementtest::RecordingSteering tracks;
};

// Points a CAN controller the curber made at a test peer's emulator port pair. The port base is
// the CAN family's setting for its own subclasses; a class derived from it reaches it here.
struct EmulatorLink : CHalvexCAN {
  static void Use(CHalvexCAN& can, WORD base)
  {
    can.*(&EmulatorLink::m_emulatorPortBase) = base;
    can.*(&EmulatorLink::m_emulatorReadWaitMs) = 10;
  }
};

// Three tracks, molds "Gutter" (current) and "Barrier".
inline CurberFileSpec TwoMoldSpec()
{
  CurberFileSpec spec;
  XMLCurber record;
  record.CurrentMold = L"Gutter";
  record.Molds[L"Gutter"] = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45);
  record.Molds[L"Barrier"] = Mold(L"Barrier", 0.9, -0.3, 0.0, 1.2, 0.45);
  spec.curber = record;
  return spec;
}

inline int Count(const std::vector<implementtest::SteeringCall>& calls, implementtest::SteeringCall::Kind kind)
{
  return static_cast<int>(
      std::count_if(calls.begin(), calls.end(), [kind](const implementtest::SteeringCall& c) { return c.kind == kind; }));
}

} // namespace curbertest
