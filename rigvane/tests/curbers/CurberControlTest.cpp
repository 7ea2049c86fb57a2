// The curber's per-position work beside steering: the heading from its two sensors and the
// reversing decision, the travel speed from the stationing on the test clock and the stop
// decisions for mold and tracks, the one cut/fill of the mold, and the body leg's elevation from
// the mold's slope with the body status an S-Net controller sends on the CAN emulator's link.
#include "rigvane/curbers/Curber.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "rigvane/tests/curbers/FixedSensorCurber.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace curbertest;
using implementtest::SteeringCall;

namespace {

constexpr double kPi = 3.14159265358979323846;

class TestClock : public CSensorClock {
public:
  DWORD TickCount() const override { return tick.load(); }
  std::atomic<DWORD> tick{1000};
};

// The S-Net elevation frames of the mold (left) and the body (right) side.
constexpr DWORD kLeftElevationFrame = 0x517;
constexpr DWORD kRightElevationFrame = 0x518;

class CurberControlFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<SteeredCurber> Build(const CString& sensorType = L"TotalStation", const CString& controlType = L"")
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.sensorType = sensorType;
    spec.controlType = controlType;
    m_file = MakeCurberFile(spec);
    return std::make_unique<SteeredCurber>(*m_file, steeringtest::StraightRoad());
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

} // namespace

TEST_F(CurberControlFixture, TheHeadingFollowsTheSensorLineUnlessTheSensorsStandTooClose)
{
  const auto curber = Build();
  const double baseline = curber->SensorBaselineAngle();
  // At the grid origin the sensors' separations below are exact.
  CGeoPoint front(0.0, 0.0, 100.0);
  curber->front.SetPosition(front);
  struct Case {
    double dNorth, dEast;
    bool changes;
  };
  const Case cases[] = {
      {0.0, 2.0, true},    // body 2 m east of the mold sensor
      {-3.0, 0.0, true},   // 3 m south
      {0.01, 0.0, false},  // exactly 0.01 m apart: kept
      {0.0, 0.005, false},
  };
  double expected = GEO_UNSET;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dNorth);
    curber->body.SetPosition(CGeoPoint(front.Northing() + c.dNorth, front.Easting() + c.dEast, 100.0));
    curber->CalcHeading(0.01);
    if (c.changes)
      expected = geo_normalised_bearing(std::atan2(c.dEast, c.dNorth) - baseline);
    EXPECT_NEAR(curber->Bearing(), expected, 1e-12);
  }
  // Without the body's position nothing changes either.
  curber->body.ClearPosition();
  curber->CalcHeading(0.01);
  EXPECT_NEAR(curber->Bearing(), expected, 1e-12);
}

TEST_F(CurberControlFixture, AHeadingFarFromTheDirectionOfTravelIsReversing)
{
  const auto curber = Build();
  CGeoPoint front(5000.0, 3000.0, 100.0);
  curber->front.SetPosition(front);
  struct Case {
    double travelOffDegrees;
    bool reversing;
  };
  const Case cases[] = {{100.0, true}, {-100.0, true}, {80.0, false}, {0.0, false}, {180.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travelOffDegrees);
    // The heading the sensors give, then a direction of travel that far from it.
    curber->body.SetPosition(CGeoPoint(front.Northing(), front.Easting() + 2.0, 100.0));
    const double heading = geo_normalised_bearing(kPi / 2.0 - curber->SensorBaselineAngle());
    curber->SetTravel(geo_normalised_bearing(heading + c.travelOffDegrees * kPi / 180.0));
    curber->CalcHeading(0.01);
    EXPECT_NEAR(curber->Bearing(), heading, 1e-12);
    EXPECT_EQ(curber->IsReversing(), c.reversing);
  }
}

TEST_F(CurberControlFixture, TheSpeedComesFromStationSamplesOnTheClock)
{
  const auto curber = Build();
  ASSERT_FALSE(curber->MoldpzGPS());
  ASSERT_FALSE(curber->ImplementGPS());
  TestClock clock;
  curber->SetEventClock(&clock);
  struct Step {
    DWORD tick;
    double station;
    int velocities; // velocity calls so far
    double speed;   // the last speed given
  };
  const Step steps[] = {
      {1000, 10.0, 0, 0.0},  // the first sample: none
      {1200, 12.0, 1, 10.0}, // 2 m in 200 ms
      {1290, 13.0, 1, 10.0}, // only 90 ms: none, but the sample is taken
      {1490, 14.0, 2, 7.5},  // 1 m in 200 ms: mean of 10 and 5
      {1690, 0.0, 2, 7.5},   // a station of 0: none
      {1890, 15.0, 2, 7.5},  // the last station was 0: none
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tick);
    clock.tick = s.tick;
    curber->SetStation(s.station);
    curber->CalcControlData();
    const auto calls = curber->tracks.Calls();
    EXPECT_EQ(Count(calls, SteeringCall::Velocity), s.velocities);
    if (s.velocities > 0) {
      EXPECT_DOUBLE_EQ(curber->CurrentSpeed(), s.speed);
    }
  }
  curber->SetEventClock(nullptr);
}

TEST_F(CurberControlFixture, TheWindowKeepsTheLastTenSamples)
{
  const auto curber = Build();
  TestClock clock;
  curber->SetEventClock(&clock);
  // Eleven samples of 1 m in 100 ms, then one of 2 m: the first sample drops out.
  double station = 1.0;
  curber->SetStation(station);
  curber->CalcControlData();
  for (int i = 0; i < 10; ++i) {
    clock.tick += 100;
    station += 1.0;
    curber->SetStation(station);
    curber->CalcControlData();
  }
  EXPECT_DOUBLE_EQ(curber->CurrentSpeed(), 10.0);
  clock.tick += 100;
  station += 2.0;
  curber->SetStation(station);
  curber->CalcControlData();
  EXPECT_DOUBLE_EQ(curber->CurrentSpeed(), (9 * 10.0 + 20.0) / 10.0);
  curber->SetEventClock(nullptr);
}

TEST_F(CurberControlFixture, StandingStillStopsTheTracksWhenTheOptionIsOn)
{
  for (bool option : {true, false}) {
    SCOPED_TRACE(option);
    const auto curber = Build();
    curber->SetSteering0WhenVelocity0(option);
    TestClock clock;
    curber->SetEventClock(&clock);
    // 0.001 m in 200 ms: 0.005 m/s.
    curber->SetStation(100.0);
    curber->CalcControlData();
    clock.tick += 200;
    curber->SetStation(100.001);
    curber->CalcControlData();
    EXPECT_NEAR(curber->CurrentSpeed(), 0.005, 1e-9);
    const auto calls = curber->tracks.Calls();
    ASSERT_EQ(Count(calls, SteeringCall::Stopped), 1);
    const auto stopped = std::find_if(calls.begin(), calls.end(),
                                      [](const SteeringCall& c) { return c.kind == SteeringCall::Stopped; });
    EXPECT_EQ(stopped->value, option ? 1.0 : 0.0);
    curber->SetEventClock(nullptr);
  }
}

TEST_F(CurberControlFixture, BothSidesGiveTheMoldsOneCutFill)
{
  const auto curber = Build();
  EXPECT_EQ(curber->LeftCutFill(), curber->Mold()->GetLastCalcDz());
  EXPECT_EQ(curber->RightCutFill(), curber->LeftCutFill());
}

TEST_F(CurberControlFixture, TheBodyEventSetsTheSecondarySensorsCutOnlyForTheCurbersOwnEvent)
{
  struct Case {
    const char* label;
    bool ownEvent;
    bool conditionNotMet;
    bool bodyValid;
    std::size_t cuts;
  };
  const Case cases[] = {
      {"the curber's event, outside the design", true, false, true, 1},
      {"another event", false, false, true, 0},
      {"no leave to control", true, true, true, 0},
      {"no valid body position", true, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto curber = Build(L"pzGPS");
    curber->controlConditionNotMet = c.conditionNotMet;
    curber->front.SetPosition(CGeoPoint(5000.0, 3000.0, 100.0));
    curber->front.SetValid(true);
    curber->body.SetPosition(CGeoPoint(4997.0, 3000.5, 100.0));
    curber->body.SetValid(c.bodyValid);
    curber->EventOccurred(c.ownEvent ? curber->CurberEvent() : curber->PositionEvent());
    ASSERT_EQ(curber->body.cuts.size(), c.cuts);
    if (c.cuts) {
      // No design under the mold: the cut is unset and the sensor is outside the design area.
      EXPECT_EQ(curber->body.cuts[0], GEO_UNSET);
      ASSERT_EQ(curber->body.withins.size(), 1u);
      EXPECT_FALSE(curber->body.withins[0]);
    }
  }
}

TEST_F(CurberControlFixture, WithMoldAndBodyReceiversTheLegFollowsTheMoldsSlopeAndTheSNetGetsTheBodyStatus)
{
  struct Case {
    const char* label;
    bool locked;
  };
  const Case cases[] = {{"slope locked", true}, {"slope carried ahead to the design", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The mold's main-slope sensor outlives the curber that reads it.
    CSlopeSensor slope(L"Mold main slope", SLOPE_AXIS_MAIN);
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{5000.0, 3000.0, 100.3}, 0.0, 0.0, 0.0);
    CGeoSurface design(plane, geosurf_Plane);
    const auto curber = Build(L"pzGPS+GPS", L"VAra");
    // The receivers report no speed: the mold would stop the controller's elevations.
    curber->SetElevation0WhenVelocity0(false);
    ASSERT_TRUE(curber->MoldpzGPS());
    ASSERT_TRUE(curber->BodyGPS());
    auto* snet = dynamic_cast<CSNet*>(curber->Controller());
    ASSERT_NE(snet, nullptr);
    dovreltest::ControllerBusPeer bus;
    ASSERT_TRUE(bus.Bound());
    EmulatorLink::Use(*snet, bus.PortBase());
    ASSERT_TRUE(snet->OpenComms());

    curber->Mold()->SetMainSlopeSensor(&slope);
    curber->MoldpzGPS()->SetElevationSurface(&design, false);
    const double measured = 0.05;
    slope.NewSlope(measured);
    slope.SetLockedSlope(c.locked, 0.02);
    // The mold receiver has a fixed solution (bit 4); the body receiver gives no position.
    curber->MoldpzGPS()->SetPosFix(0x12);
    const double bearing = 0.3;
    curber->SetHeading(bearing);
    curber->Mold()->SetHeading(bearing);
    CGeoPoint position(5000.0, 3000.0, 100.0);
    curber->Mold()->UpdateTrans(position, CMold::StaticIdentifier(), 0.0, 0.0, false, 0.0, 0.0);
    const double length = curber->Mold()->Length();
    ASSERT_GT(length, 0.0);
    CGeoPoint a;
    curber->Mold()->GetPrimaryPOI(a, true);
    // Locked: the slope error over the mold's length. Else the design 100.3 below the point the
    // measured slope reaches over that length along the heading.
    const double dz = c.locked ? std::tan(0.02 - measured) * length
                               : 100.3 - (a.Elevation() + length * std::tan(measured));
    const double total = curber->BodyGPS()->AdditionalElevationOffset() + dz;

    curber->CalcControlData();
    const std::vector<tagCAN_PACKET> frames = bus.Drain();
    snet->CloseComms();
    curber->MoldpzGPS()->SetElevationSurface(nullptr, false);
    curber->Mold()->SetMainSlopeSensor(nullptr);

    EXPECT_NEAR(curber->Leg()->GetLastCalcDz(), total, 1e-9);
    ASSERT_EQ(curber->body.cuts.size(), 1u);
    EXPECT_NEAR(curber->body.cuts[0], total, 1e-9);
    // The body side's frame: no 3D sensor (the body receiver has no position), so no elevation;
    // the mold receiver's fix says the receiver is on, its satellites are not counted as five.
    std::vector<tagCAN_PACKET> body;
    for (const tagCAN_PACKET& frame : frames)
      if ((frame.id & 0x1FFFFFFF) == kRightElevationFrame)
        body.push_back(frame);
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].data[0], 0);
    EXPECT_EQ(body[0].data[1], 0);
    EXPECT_EQ(body[0].data[6] & 0x02, 0x02);
    EXPECT_EQ(body[0].data[6] & 0x04, 0);
  }
}

TEST_F(CurberControlFixture, OnlyTheControllersThatTakeItGetTheBodyLegFromTheMoldsSlope)
{
  struct Case {
    const wchar_t* controlType;
    const wchar_t* sensorType;
    bool legFromSlope;
  };
  const Case cases[] = {
      {L"VAra", L"pzGPS+GPS", true},
      {L"Power Curber", L"pzGPS+GPS", false}, // not a controller that takes it
      {L"VAra", L"pzGPS", false},             // no body receiver
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    CSlopeSensor slope(L"Mold main slope", SLOPE_AXIS_MAIN);
    const auto curber = Build(c.sensorType, c.controlType);
    curber->Mold()->SetMainSlopeSensor(&slope);
    slope.NewSlope(0.05);
    slope.SetLockedSlope(true, 0.0);
    curber->CalcControlData();
    curber->Mold()->SetMainSlopeSensor(nullptr);
    EXPECT_EQ(curber->body.cuts.size(), c.legFromSlope ? 1u : 0u);
    if (c.legFromSlope) {
      EXPECT_NEAR(curber->Leg()->GetLastCalcDz(),
                  curber->BodyGPS()->AdditionalElevationOffset() + std::tan(-0.05) * curber->Mold()->Length(), 1e-9);
    }
  }
}
