// The guidance of the machine base: pose and heading, slopes and steering, points of interest,
// cut/fill and grade offsets, stations and observations, on scripted components and the GNSS
// simulator as the primary sensor.
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rigvanetest;

namespace {

// Computed headings and offsets are compared within kGuidanceTight, since they pass through
// trigonometry. GEO_UNSET and values that must stay untouched are compared exactly, because no
// arithmetic may have reached them.
constexpr double kGuidancePi = 3.14159265358979323846;
constexpr double kGuidanceTight = 1e-9;

// The machine is handed plain addresses of the implement and sensors held here, so these members
// must outlive it. The scripted propulsion and reverse switch stay unattached until a test hands
// them over.
class MachineGuidanceTest : public ::testing::Test {
protected:
  // `file` is declared first because the implement, propulsion, switch and machine are all built
  // from it. The 3.6 is the blade width, which is where the 1.8 to either edge in the tests below
  // comes from.
  MachineGuidanceTest()
      : file(PlainMachineFile()), implement(*file, 3.6), propulsion(*file), reverse(*file),
        machine(std::make_unique<GuidanceMachine>(L"Test", *file))
  {
    machine->SetImplementForTest(&implement);
    // With the second sensor not installed, a test starts as a single-sensor machine; the
    // twin-sensor test turns it on for itself.
    secondary.installed = false;
    machine->SetPrimary(&primary);
    machine->SetSecondary(&secondary);
  }
  // Destroys the machine while the scripted parts it points to are still alive.
  ~MachineGuidanceTest() override { machine.reset(); }

  std::unique_ptr<CXMLMachineFile> file;
  GuidanceImplement implement;
  ScriptedPositionSensor primary{0}, secondary{0};
  ScriptedPropulsion propulsion;
  ScriptedReverseSwitch reverse;
  std::unique_ptr<GuidanceMachine> machine;
};

// ---- Pose and heading ----

TEST_F(MachineGuidanceTest, TwinSensorsGiveTheBaselineAzimuthOnlyWhenFarEnoughApart)
{
  // The limit for a usable baseline lies between 0.005 and 0.02: below it the azimuth between the
  // two sensors is not used and the heading stays as it was.
  struct Case {
    double distance;
    bool headingSet;
  } cases[] = {{0.005, false}, {0.02, true}, {1.5, true}};
  const double azimuth = 0.7;
  const double baselineAngle = kGuidancePi / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Cleared in each pass, so a heading left by the pass before cannot be taken for one computed
    // from this baseline.
    machine->SetHeadingValue(GEO_UNSET);
    machine->SetTwinBaselineAngle(baselineAngle);
    secondary.installed = true;
    primary.position = CGeoPoint(1000.0, 2000.0, 50.0);
    // Points are northing, easting, elevation, and azimuth counts from north, so the cosine goes
    // to the northing and the sine to the easting. The expected heading takes the mounting angle
    // off the azimuth: 0.7 - pi/2 is about -0.871 before it is normalised.
    secondary.position =
        CGeoPoint(1000.0 + c.distance * std::cos(azimuth), 2000.0 + c.distance * std::sin(azimuth), 50.0);
    machine->CalcHeading(0.01);
    if (c.headingSet)
      EXPECT_NEAR(machine->Bearing(), geo_normalised_bearing(azimuth - baselineAngle), 1e-6);
    else
      EXPECT_EQ(machine->Bearing(), GEO_UNSET);
    EXPECT_FALSE(machine->IsReversing());
  }
}

TEST_F(MachineGuidanceTest, ASensorOnARotatingImplementReversesWhenTravelIsFarFromTheBody)
{
  // The body faces 0, so the travel direction is its own angle from the body. 100 degrees is more
  // than a quarter turn away and means reversing, 80 is not, and 260 counts as 100 the other way
  // round. The body heading then becomes 0 + pi, not the direction of travel.
  struct Case {
    double travelDegrees;
    bool reversing;
    double heading;
  } cases[] = {{100.0, true, kGuidancePi}, {80.0, false, 0.0}, {260.0, true, kGuidancePi}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travelDegrees);
    ScriptedPositionSensor onImplement(5);
    onImplement.heading = c.travelDegrees * kGuidancePi / 180.0;
    machine->SetPrimary(&onImplement);
    machine->SetDirection(false);
    implement.rotates = true;
    implement.rotation.reset();
    machine->Path().SetBearing(0.0);
    machine->CalcHeading(0.01);
    EXPECT_EQ(machine->IsReversing(), c.reversing);
    EXPECT_NEAR(machine->Bearing(), c.heading, kGuidanceTight);
    ASSERT_FALSE(implement.setHeadings.empty());
    // The implement is given the sensor's heading as measured: at 100 degrees it gets about 1.745
    // although the body now reads pi.
    EXPECT_NEAR(implement.setHeadings.back(), *onImplement.heading, kGuidanceTight);
    // The sensor of this pass ends with the pass, so the machine must go back to the fixture's
    // sensor before that.
    machine->SetPrimary(&primary);
  }
}

TEST_F(MachineGuidanceTest, AReverseSwitchActsOnlyWhileTheMachineMoves)
{
  machine->SetReverse(&reverse);
  machine->Path().SetBearing(0.4);
  reverse.engaged = true;
  // At a standstill the engaged switch is ignored: the flag stays off and the heading remains the
  // path's 0.4.
  ASSERT_EQ(machine->Path().Velocity(), 0.0);
  machine->CalcHeading(0.01);
  EXPECT_FALSE(machine->IsReversing());
  EXPECT_NEAR(machine->Bearing(), 0.4, kGuidanceTight);

  // Moving, the flag follows the switch.
  MachineClock clock;
  machine->Path().SetClock(&clock);
  // Moves one unit north per 1000 on the test clock until the path reports a velocity. The count
  // of six only bounds the loop; the assertion after it tells whether the machine really got
  // moving.
  for (int i = 0; i < 6 && machine->Path().Velocity() <= 0.0; ++i) {
    CGeoPoint p(100.0 + i, 100.0, 10.0);
    machine->Path().UpdatePosition(p, 0.01);
    clock.Advance(1000);
  }
  ASSERT_GT(machine->Path().Velocity(), 0.0);
  // Read before CalcHeading, because the expected heading is the direction of travel turned by pi.
  const double travelled = machine->Path().Bearing();
  machine->CalcHeading(0.01);
  EXPECT_TRUE(machine->IsReversing());
  EXPECT_NEAR(machine->Bearing(), geo_normalised_bearing(travelled + kGuidancePi), kGuidanceTight);
  reverse.engaged = false;
  machine->CalcHeading(0.01);
  EXPECT_FALSE(machine->IsReversing());
  // The clock is a local of this test and the machine outlives it, so the path has to give it up
  // before the test ends.
  machine->Path().SetClock(nullptr);
  machine->Path().Reset(false, nullptr);
  machine->Path().SetBearing(0.4);
  reverse.engaged = true;

  // Already reversing with the switch engaged: kept, and the heading turns.
  machine->SetDirection(true);
  machine->CalcHeading(0.01);
  EXPECT_TRUE(machine->IsReversing());
  EXPECT_NEAR(machine->Bearing(), 0.4 + kGuidancePi, kGuidanceTight);
}

// A machine whose file names no reverse switch holds the null one, which is not installed: the
// controller's switch box decides then, while the machine moves.
TEST_F(MachineGuidanceTest, WithoutAnInstalledReverseSwitchTheSwitchBoxDecides)
{
  CNoReverseSwitch none(*file);
  TestSwitches switches;
  machine->SetReverse(&none);
  machine->SetSwitches(&switches);
  MachineClock clock;
  machine->Path().SetClock(&clock);
  for (int i = 0; i < 6 && machine->Path().Velocity() <= 0.0; ++i) {
    CGeoPoint p(100.0 + i, 100.0, 10.0);
    machine->Path().UpdatePosition(p, 0.01);
    clock.Advance(1000);
  }
  ASSERT_GT(machine->Path().Velocity(), 0.0);
  // The two calls differ only in their last argument, and the reversing flag follows it in both
  // directions.
  switches.Set(TestSwitches::Reverse, true, false, true);
  machine->CalcHeading(0.01);
  EXPECT_TRUE(machine->IsReversing());
  switches.Set(TestSwitches::Reverse, true, false, false);
  machine->CalcHeading(0.01);
  EXPECT_FALSE(machine->IsReversing());
  // The switch box, the null switch and the clock are locals that end before the fixture's
  // machine, so each is detached here.
  machine->SetSwitches(nullptr);
  machine->SetReverse(nullptr);
  machine->Path().SetClock(nullptr);
}

TEST_F(MachineGuidanceTest, PlacingTheMachineTurnsTheImplementByItsRotationAndSetsTheBodyFrame)
{
  CGeoPoint at(500.0, 300.0, 20.0);
  // The fourth argument arrives as RotY unchanged, while the fifth arrives as RotX with its sign
  // turned: -0.01 becomes 0.01. The frame's X is east and its Y north, so the shifts are the
  // easting 300 and the northing 500, the reverse of the point's own order.
  machine->UpdatePosition(at, 1.0, 0.5, 0.02, -0.01);
  ASSERT_FALSE(implement.setHeadings.empty());
  EXPECT_NEAR(implement.setHeadings.front(), 0.5, kGuidanceTight);
  EXPECT_NEAR(machine->Bearing(), 1.0, kGuidanceTight);
  EXPECT_NEAR(machine->Body().RotZ(), 1.0, kGuidanceTight);
  EXPECT_NEAR(machine->Body().RotX(), 0.01, kGuidanceTight);
  EXPECT_NEAR(machine->Body().RotY(), 0.02, kGuidanceTight);
  EXPECT_NEAR(machine->Body().ShiftX(), 300.0, kGuidanceTight);
  EXPECT_NEAR(machine->Body().ShiftY(), 500.0, kGuidanceTight);
  // The primary sensor is told of the new position, and exactly once per placement.
  ASSERT_EQ(primary.newPositions.size(), 1u);
  EXPECT_NEAR(primary.newPositions[0].Northing(), 500.0, kGuidanceTight);

  // A reader on another thread gets the position and the heading turned while reversing.
  machine->Path().SetBearing(1.0);
  // The path keeps the plain bearing 1.0; pi is added on reading because the machine is reversing.
  machine->SetDirection(true);
  CGeoPoint position;
  double bearing = 0.0;
  machine->GetPositionAndBearing(position, bearing);
  EXPECT_NEAR(position.Easting(), 300.0, kGuidanceTight);
  EXPECT_NEAR(bearing, 1.0 + kGuidancePi, kGuidanceTight);
}

TEST_F(MachineGuidanceTest, ThePositionReaderAndThePoseWriterShareThePositionSafely)
{
  // No values are compared here. The reader asks without pause while the other thread places the
  // machine and recomputes its heading 200 times, so a fault in the sharing would show as a crash,
  // a hang or a thread sanitizer report.
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    CGeoPoint p;
    double bearing = 0.0;
    while (!stop.load())
      machine->GetPositionAndBearing(p, bearing);
  });
  for (int i = 0; i < 200; ++i) {
    CGeoPoint at(500.0 + i, 300.0, 20.0);
    primary.position = at;
    machine->UpdatePosition(at, 1.0, 0.0, 0.0, 0.0);
    machine->CalcHeading(0.01);
  }
  // The flag must be set before the join, or the reader would never leave its loop. The join must
  // come before the end of the test, since the thread uses `stop` and the machine by reference.
  stop.store(true);
  reader.join();
  SUCCEED();
}

// ---- Slopes and steering ----

TEST_F(MachineGuidanceTest, SlopeConversionsKeepTheSlopeWithoutRotationAndFollowTheMainSlopeAcross)
{
  // Without rotation the slope must come back bit for bit, hence the exact comparison. A quarter
  // turn away only the main slope counts: each of the four slopes gives 0.1.
  for (double slope : {-0.2, 0.0, 0.05, 0.3}) {
    EXPECT_EQ(machine->Perp2TrueSlope(slope, 0.1, 0.0), slope);
    EXPECT_EQ(machine->True2PerpSlope(slope, 0.1, 0.0), slope);
    EXPECT_NEAR(machine->Perp2TrueSlope(slope, 0.1, kGuidancePi / 2), 0.1, 1e-9);
  }
}

TEST_F(MachineGuidanceTest, TheCrossTrackChangesSignOnlyWhenTheMachineFacesAgainstTheAlignment)
{
  // The sign turns strictly between 90 and 270 degrees from the alignment's azimuth. 269 gives
  // -0.4, while 90 and 270 themselves, square to the alignment, keep 0.4.
  struct Case {
    double relativeDegrees;
    double expected;
  } cases[] = {{170.0, -0.4}, {90.0, 0.4}, {270.0, 0.4}, {0.0, 0.4}, {190.0, -0.4}, {269.0, -0.4}};
  machine->SetPropulsion(&propulsion);
  propulsion.alignment = 0.4;
  propulsion.azimuth = 0.3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relativeDegrees);
    const double heading = geo_normalised_bearing(0.3 + c.relativeDegrees * kGuidancePi / 180.0);
    machine->SetHeadingValue(heading);
    // The implement gets the same heading as the body, so the front and body cross tracks are
    // expected to agree.
    implement.SetHeading(heading);
    CGeoPoint here;
    machine->CalcSteering(here);
    EXPECT_NEAR(machine->BodyCrossTrack(), c.expected, kGuidanceTight);
    EXPECT_NEAR(machine->FrontCrossTrack(), c.expected, kGuidanceTight);
    EXPECT_EQ(machine->Stationing(), 12.0);
  }
}

TEST_F(MachineGuidanceTest, WithoutASteeringAlignmentStationAndCrossTrackAreUnset)
{
  // The propulsion is attached but no alignment is given to it. The results must be GEO_UNSET and
  // not 0, which would read as being exactly on the line.
  machine->SetPropulsion(&propulsion);
  CGeoPoint here;
  machine->CalcSteering(here);
  EXPECT_EQ(machine->Stationing(), GEO_UNSET);
  EXPECT_EQ(machine->BodyCrossTrack(), GEO_UNSET);
  EXPECT_EQ(machine->FrontCrossTrack(), GEO_UNSET);
}

TEST_F(MachineGuidanceTest, TheCrossSlopeComesFromTheImplementWhenNoBodySensorIsInUse)
{
  implement.crossSlope = 0.03;
  CGeoPoint at(10.0, 20.0, 5.0);
  machine->CalcMainCrossSlope(at);
  EXPECT_NEAR(machine->CrossSlope(), 0.03, kGuidanceTight);
  EXPECT_NEAR(machine->Body().RotY(), 0.03, kGuidanceTight);
  EXPECT_NEAR(machine->Body().ShiftX(), 20.0, kGuidanceTight);
}

TEST_F(MachineGuidanceTest, ControlDataAreSentUnlessTheControlSystemSendsThemItself)
{
  // The first system sends its data itself, so the machine computes, reports success and sends
  // nothing. With the other system it sends once, and when the computation fails it reports false
  // and sends nothing.
  struct Case {
    const wchar_t* system;
    bool computes;
    bool result;
    int sent;
  } cases[] = {{L"Quolvern", true, true, 0}, {L"Orvan Squared", true, true, 1}, {L"Orvan Squared", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // The implement is shared by all passes, so its counters start again from zero in each.
    implement.computed = implement.sent = 0;
    implement.computes = c.computes;
    machine->SetControlSystem(c.system);
    EXPECT_EQ(machine->BaseCalcControlData(), c.result);
    EXPECT_EQ(implement.computed, 1);
    EXPECT_EQ(implement.sent, c.sent);
  }
}

// ---- Points of interest ----

TEST_F(MachineGuidanceTest, ABodyPointIsGivenInTheBodyFrameOrInGridCoordinates)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 2.0, 0.0));
  CGeoPoint at(100.0, 200.0, 10.0);
  machine->UpdatePosition(at, kGuidancePi / 2, 0.0, 0.0, 0.0);
  CGeoPoint local, grid;
  ASSERT_TRUE(machine->GetPointOfInterest(L"", L"Cab", local, false));
  EXPECT_NEAR(local.Northing(), 1.0, kGuidanceTight);
  EXPECT_NEAR(local.Easting(), 2.0, kGuidanceTight);
  ASSERT_TRUE(machine->GetPointOfInterest(L"", L"Cab", grid, true));
  CGeoPoint expected(1.0, 2.0, 0.0);
  expected.GridTransform(machine->Body());
  EXPECT_NEAR(grid.Northing(), expected.Northing(), kGuidanceTight);
  EXPECT_NEAR(grid.Easting(), expected.Easting(), kGuidanceTight);
  // Turning keeps a point's distance from the machine, here the square root of 1 + 4, about 2.24.
  // More than 2 therefore shows that the offset really was added to the machine's position.
  EXPECT_GT(std::hypot(grid.Northing() - 100.0, grid.Easting() - 200.0), 2.0);

  // No such body point: false and the point untouched; the primary lookup falls back.
  CGeoPoint untouched(7.0, 7.0, 7.0);
  EXPECT_FALSE(machine->GetPointOfInterest(L"", L"Hood", untouched, false));
  EXPECT_EQ(untouched.Northing(), 7.0);
  machine->SetSelection(1, L"", L"Hood");
  EXPECT_TRUE(machine->PrimaryPointOfInterest(untouched, false));
}

TEST_F(MachineGuidanceTest, SelectionsChangeOnlyForKnownPointsAndUnknownKindsUseTheControlSlot)
{
  machine->SetPrimaryPOI(POI_TYPE_GUIDANCE, CImplement::kLeft, L"Blade");
  EXPECT_EQ(machine->Selection(1), (PointOfInterestName{L"Blade", CImplement::kLeft}));
  machine->SetPrimaryPOI(POI_TYPE_GUIDANCE, L"Ripper Tip", L"Blade");
  EXPECT_EQ(machine->Selection(1), (PointOfInterestName{L"Blade", CImplement::kLeft}));
  // No body point called Cab was added in this test, so this name is unknown as well and the
  // earlier selection stands.
  machine->SetPrimaryPOI(POI_TYPE_GUIDANCE, L"Cab", L"");
  EXPECT_EQ(machine->Selection(1), (PointOfInterestName{L"Blade", CImplement::kLeft}));
  // Slot 0 is the control selection and slot 1 the guidance one. A kind outside the known ones is
  // stored in slot 0.
  machine->SetPrimaryPOI(static_cast<PointOfInterestType>(7), CImplement::kRight, L"Blade");
  EXPECT_EQ(machine->Selection(0), (PointOfInterestName{L"Blade", CImplement::kRight}));

  CGeoPoint untouched(7.0, 8.0, 9.0);
  // Reading differs from storing: an unknown kind does not fall back to slot 0 but leaves the
  // caller's point as it was.
  machine->PrimaryPointOfInterest(static_cast<PointOfInterestType>(7), untouched, false);
  EXPECT_EQ(untouched.Northing(), 7.0);
  EXPECT_EQ(untouched.Easting(), 8.0);
}

TEST_F(MachineGuidanceTest, TheRightEdgeAsControlPointMovesTheElevationControlOffset)
{
  // The offset is the edge's distance from the blade's middle, 3.6 / 2 = 1.8, positive to the
  // right and negative to the left.
  machine->SetRightEdgeAsPrimary(POI_TYPE_CONTROL);
  EXPECT_NEAR(implement.elevControlOffset, 1.8, kGuidanceTight);
  EXPECT_EQ(machine->Selection(0), (PointOfInterestName{L"Blade", CImplement::kRight}));
  machine->SetLeftEdgeAsPrimary(POI_TYPE_CONTROL);
  EXPECT_NEAR(implement.elevControlOffset, -1.8, kGuidanceTight);
  // Other kinds leave the offset alone.
  implement.elevControlOffset = GEO_UNSET;
  machine->SetMidEdgeAsPrimary(POI_TYPE_GUIDANCE);
  EXPECT_EQ(implement.elevControlOffset, GEO_UNSET);
  EXPECT_EQ(machine->Selection(1), (PointOfInterestName{L"Blade", CImplement::kMiddle}));
}

TEST_F(MachineGuidanceTest, SelectableNamesListTheImplementThenTheBodyAndMapTheCrossedEdges)
{
  machine->AddBodyPOI(L"Cab", CGeoPoint(1.0, 2.0, 0.0));
  struct Case {
    const wchar_t* stored;
    const wchar_t* returned;
  } cases[] = {{L"Right from Left", CImplement::kRight},
               {L"Left from Right", CImplement::kLeft},
               {CImplement::kMiddle, CImplement::kMiddle}};
  for (const Case& c : cases) {
    machine->SetSelection(1, L"Blade", c.stored);
    // The list starts with a stale entry to show that the names replace its content instead of
    // being added to it.
    std::vector<PointOfInterestName> list{{L"stale", L"stale"}};
    EXPECT_EQ(machine->GetPOINames(POI_TYPE_GUIDANCE, list).poiName, CString(c.returned));
    ASSERT_FALSE(list.empty());
    // Body points carry an empty implement name, which tells them apart from points on the blade.
    EXPECT_EQ(list.back(), (PointOfInterestName{L"", L"Cab"}));
    EXPECT_EQ(list.front().implementName, CString(L"Blade"));
    EXPECT_EQ(std::count(list.begin(), list.end(), PointOfInterestName{L"stale", L"stale"}), 0);
  }
}

TEST_F(MachineGuidanceTest, BothEdgesAreAcceptedOnlyForTheTopographicSelection)
{
  // The two names that stand for both edges pass only with kind 3 and an empty implement name.
  // Other names must exist: the blade's right edge passes, the same edge on an unknown implement
  // does not, and neither does Cab, which was not added here.
  struct Case {
    int type;
    const wchar_t* implementName;
    const wchar_t* poiName;
    bool accepted;
  } cases[] = {{3, L"", L"Left Right Sonic Edge", true},   {2, L"", L"Left Right Sonic Edge", false},
               {3, L"", L"Left and Right Edge", true},     {3, L"Blade", L"Left and Right Edge", false},
               {1, L"Blade", CImplement::kRight, true},    {1, L"Dozer", CImplement::kRight, false},
               {0, L"", L"Cab", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.poiName);
    EXPECT_EQ(machine->POICheck(static_cast<PointOfInterestType>(c.type), c.implementName, c.poiName), c.accepted);
  }
  EXPECT_EQ(machine->DefaultPOIName(), (PointOfInterestName{L"Blade", CImplement::kMiddle}));
}

// ---- Cut/fill and grade offsets ----

TEST_F(MachineGuidanceTest, ThreeDimensionalSlopeSidesGiveHalfTheWidthAlongTheSlope)
{
  // Half the width is 1.5 and the slope is 0.02 off the fixed 0, so the sides differ from the
  // design by 1.5 * tan(0.02), about 0.030, with opposite signs.
  implement.SetWidth(3.0);
  implement.crossSlope = 0.02;
  implement.fixedInUse = true;
  implement.fixedCrossSlope = 0.0;
  machine->slope3DLeft = true;
  EXPECT_NEAR(machine->LeftCutFill(), 1.5 * std::tan(0.02), kGuidanceTight);
  EXPECT_NEAR(machine->RightCutFill(), -1.5 * std::tan(0.02), kGuidanceTight);
  // Not fixed: against the raw body cross slope the machine handed over, none before.
  implement.fixedInUse = false;
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
  CGeoPoint at(1.0, 2.0, 3.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.01, 0.0);
  // The implement's 0.02 less the body's 0.01 leaves 0.01. The angles are subtracted before the
  // tangent is taken; subtracting the tangents would miss this tolerance.
  EXPECT_NEAR(machine->LeftCutFill(), 1.5 * std::tan(0.01), kGuidanceTight);
}

TEST_F(MachineGuidanceTest, TheCrossSlopeElevationCombinationTakesTheLeftSideFromThePosition)
{
  implement.crossSlope = 0.02;
  implement.fixedInUse = true;
  implement.leftDeviation = 0.123;
  machine->slope3DLeft = true;
  machine->SetCombination(13006);
  // 3D position, fixed cross slope, left is the primary side: the implement's own deviation.
  EXPECT_NEAR(machine->LeftCutFill(), 0.123, kGuidanceTight);
  // The deviation of 0.123 is still there, but it rests on the primary position and is withheld
  // once that is invalid.
  primary.valid = false;
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
}

TEST_F(MachineGuidanceTest, AtTheEdgeTheDistanceToTheSurfaceIsSignedByItsDirection)
{
  machine->SetCutFillOffset(0.0);
  // The line runs one unit across and one down or up, so its length is the square root of 2.
  // Ending at 9, below the edge's 10, gives a negative value; ending at 11 gives a positive one.
  struct Case {
    double endElevation;
    double expected;
  } cases[] = {{9.0, -std::sqrt(2.0)}, {11.0, std::sqrt(2.0)}};
  for (const Case& c : cases) {
    implement.leftToSurface = CGeoLine(CGeoPoint(0.0, 0.0, 10.0), CGeoPoint(0.0, 1.0, c.endElevation));
    EXPECT_NEAR(machine->LeftCutFill(), c.expected, 1e-9);
  }
  // Off the design surface along the blade there is no value.
  machine->SetCutFillOffset(0.5);
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
}

TEST_F(MachineGuidanceTest, AlongTheBladeTheCutFillIsTheDesignAboveThePointOnTheTIN)
{
  // A design rising 0.01 m per metre east over [0, 100] x [0, 100].
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 0.0, 0.0, 100.0, 100.0, [](double, double east) { return 10.0 + 0.01 * east; });
  CGeoSurface design(tin, geosurf_TIN);
  primary.SetElevationSurface(&design, false);
  machine->SetCutFillOffset(0.5);
  // At 50 the left edge is at 48.2 and the point 0.5 further in at 48.7, where the design is
  // 10.487, so the result is 0.987. At 101.6 the edge, 99.8, is still over the surface, but the
  // point at 100.3 is past its end at 100 and has no value.
  struct Case {
    double east;     // of the machine, facing north with the 3.6 m blade across
    double expected; // design minus the blade point 0.5 m in from the left edge
  } cases[] = {{50.0, 10.0 + 0.01 * (50.0 - 1.8 + 0.5) - 9.5}, {20.0, 10.0 + 0.01 * (20.0 - 1.3) - 9.5},
               {101.6, GEO_UNSET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.east);
    CGeoPoint at(50.0, c.east, 9.5);
    machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
    if (c.expected == GEO_UNSET)
      EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
    else
      EXPECT_NEAR(machine->LeftCutFill(), c.expected, 1e-6);
  }
  // The surface is a local while the sensor belongs to the fixture, so the sensor must let go of
  // it here.
  primary.SetElevationSurface(nullptr, false);
}

TEST_F(MachineGuidanceTest, ALeftElevationSensorGivesItsReadingOnlyWhileItsPositionIsValid)
{
  ScriptedElevationSensor left(static_cast<SensorMountPoint>(5));
  machine->ElevationSensors2D().push_back(&left);
  machine->elevation2DLeft = true;
  EXPECT_NEAR(machine->LeftCutFill(), 0.25, kGuidanceTight);
  EXPECT_NEAR(machine->LeftGradeElevationOffset(), 0.07, kGuidanceTight);
  left.valid = false;
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
  // The flag for a left elevation sensor is still set, but with no sensor in the list there is
  // nothing to read and the value is unset.
  machine->ElevationSensors2D().clear();
  EXPECT_EQ(machine->LeftCutFill(), GEO_UNSET);
}

TEST_F(MachineGuidanceTest, TheGradeOffsetOfASlopeSideDependsOnTheCombination)
{
  // Both sides are marked as slope sides, so only the combination decides which one carries the
  // primary sensor's 0.04; the other gets exactly 0. Changing the combination swaps them.
  primary.additionalOffset = 0.04;
  machine->slopeLeft = true;
  machine->slopeRight = true;
  machine->SetCombination(13005);
  EXPECT_EQ(machine->LeftGradeElevationOffset(), 0.0);
  EXPECT_NEAR(machine->RightGradeElevationOffset(), 0.04, kGuidanceTight);
  machine->SetCombination(13006);
  EXPECT_NEAR(machine->LeftGradeElevationOffset(), 0.04, kGuidanceTight);
  EXPECT_EQ(machine->RightGradeElevationOffset(), 0.0);
}

TEST_F(MachineGuidanceTest, ThePrimaryReceiversOffsetGoesToTheSteeringRoad)
{
  // An implement whose sensors keep an offset each.
  implement.SetSharesElevationOffset(false);
  CXMLMachineFile simulatorFile;
  MachineClock clock;
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    // The receiver lives in a block of its own so that it is gone before the event it was given is
    // closed, and before the clock and file end.
    auto receiver = MakeSimulator(L"GPS", simulatorFile, event, CGeoPoint(5000.0, 3000.0, 100.0), &clock);
    receiver->SetElevationOffset(0.02);
    machine->SetPrimary(receiver.get());
    machine->MatchPSElevationOffsetsOnImplement(receiver.get(), 0.02);
    EXPECT_NEAR(machine->Propulsion()->SteeringSurfaceIterator()->AdditionalOffset(),
                receiver->AdditionalElevationOffset(), kGuidanceTight);
    // Another sensor's offset does not.
    machine->Propulsion()->SteeringSurfaceIterator()->SetAdditionalOffset(0.0);
    machine->MatchPSElevationOffsetsOnImplement(&secondary, 0.5);
    EXPECT_EQ(machine->Propulsion()->SteeringSurfaceIterator()->AdditionalOffset(), 0.0);
    machine->MatchPSElevationOffsetsOnImplement(nullptr, 0.5);
    // Puts the fixture's sensor back before the block ends and destroys the receiver.
    machine->SetPrimary(&primary);
  }
  ::CloseHandle(event);
}

// ---- Stations, fast positioning, observations, navigation data ----

TEST_F(MachineGuidanceTest, TheFirstSensorWithAStationAnswersForTheMachine)
{
  EXPECT_FALSE(machine->HasStation());
  EXPECT_FALSE(machine->HasBaseStation());
  CGeoPoint station;
  EXPECT_FALSE(machine->GetStationCoordinates(station));

  // Only the second sensor has a station, so the answers show that the machine looks past a sensor
  // without one.
  ScriptedPositionSensor first, second;
  second.station = CGeoPoint(10.0, 20.0, 30.0);
  second.baseStation = true;
  machine->AddPositionSensor(&first, true);
  machine->AddPositionSensor(&second, false);
  EXPECT_TRUE(machine->HasStation());
  EXPECT_TRUE(machine->HasBaseStation());
  ASSERT_TRUE(machine->GetStationCoordinates(station));
  EXPECT_EQ(station.Easting(), 20.0);

  // The start goes to both sensors, but the second being active is not enough for the machine to
  // count as active; it does once the first is active too.
  machine->StartFastPositioning();
  EXPECT_EQ(first.fastStarts, 1);
  EXPECT_EQ(second.fastStarts, 1);
  second.fastActive = true;
  EXPECT_FALSE(machine->FastPositioningActive());
  first.fastActive = true;
  EXPECT_TRUE(machine->FastPositioningActive());
  machine->SetPrimary(&primary);
}

TEST_F(MachineGuidanceTest, AnObservationMovedToThePrimaryPointAddsItsOffsetOnALevelImplementFacingNorth)
{
  // Facing north, the offset to the right edge lies wholly in the easting: 200 + 1.8 = 201.8. On a
  // level implement the elevation does not change.
  machine->SetSelection(1, L"Blade", CImplement::kRight);
  CGeoPoint observed(100.0, 200.0, 10.0);
  machine->MoveObservationToPrimaryPOI(observed);
  EXPECT_NEAR(observed.Northing(), 100.0, kGuidanceTight);
  EXPECT_NEAR(observed.Easting(), 201.8, kGuidanceTight);
  EXPECT_NEAR(observed.Elevation(), 10.0, kGuidanceTight);

  // Made by the primary sensor, returned as it measured it.
  SensorObservation observation;
  // The primary sensor has no measured point yet, and the machine passes that on as false.
  EXPECT_FALSE(machine->MakeObservation(observation));
  primary.observed = CGeoPoint(5.0, 6.0, 7.0);
  ASSERT_TRUE(machine->MakeObservation(observation));
  EXPECT_EQ(observation.point.Northing(), 5.0);
  EXPECT_EQ(observation.point.Elevation(), 7.0);
}

TEST_F(MachineGuidanceTest, NavigationDataOfTheFrontPointAreReadWithTheirMark)
{
  double station = 0.0, crossTrack = 0.0, value = 0.0;
  // Starts as true, so finding it false shows that the call writes the mark even when it returns
  // false.
  bool flag = true;
  EXPECT_FALSE(machine->GetNavigationDataFront(station, crossTrack, value, flag));
  EXPECT_FALSE(flag);
  machine->FrontNavigation().Set(1.0, 2.0, 3.0);
  machine->FrontNavigation().m_filled = true;
  EXPECT_TRUE(machine->GetNavigationDataFront(station, crossTrack, value, flag));
  EXPECT_TRUE(flag);
  EXPECT_EQ(crossTrack, 2.0);
  // The rear point has its own record, so filling the front one does not make it readable.
  EXPECT_FALSE(machine->GetNavigationDataRear(station, crossTrack, value, flag));
}

} // namespace
