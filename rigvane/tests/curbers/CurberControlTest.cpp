// The curber's per-position work beside steering: the heading from its two sensors and the
// reversing decision, the travel speed from the stationing on the test clock and the stop
// decisions for mold and tracks, and the one cut/fill of the mold.
#include "rigvane/curbers/Curber.h"

#include "dovrel/sensor/SensorClock.h"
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

class CurberControlFixture : public rigvanetest::MachineFactoryFixture {
protected:
  std::unique_ptr<SteeredCurber> Build(const CString& sensorType = L"TotalStation")
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.sensorType = sensorType;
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
    if (s.velocities > 0)
      EXPECT_DOUBLE_EQ(curber->CurrentSpeed(), s.speed);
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
