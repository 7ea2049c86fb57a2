// The trencher's control cycle on sensors the test drives: the heading turned round and the
// two-antenna correction, reversing by the travelled path, the body slopes from the body sensor
// or from the design, the pose and body frame, elevation control, the steering of the tracks
// against the propulsion's own cross-track answers, and the position check and observations
// made with the control loop held.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "rigvane/trenchers/TrencherModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

using namespace trenchertest;
using implementtest::RecordingSteering;
using implementtest::SteeringCall;

namespace {

// Headings in these tests are in radians, so half of this is a right angle and twice this is the
// full circle.
constexpr double kHalfTurn = std::numbers::pi;
// The radius is set to this before the propulsion is asked for its cross-tracks, and a radius
// still exactly equal to it afterwards stands for a straight line. The comparisons use ==, so the
// value must match to the last bit.
constexpr double kNoRadius = 2e100;

// The cases set this layout against a default Layout, which they treat as mounted on the boom.
// With the input left at None a case decides for itself whether the chain gets orientation
// sources.
Layout OnBody(const wchar_t* input = L"None")
{
  Layout layout = Mount(L"Body", L"Body");
  layout.sensorInput = input;
  return layout;
}

// A simulated orientation source held at its slopes.
SimulatedOrientation* Held(double main, double cross)
{
  // The caller gets a bare owning pointer. It has to be passed on to a chain, as HoldBodyAndBoom
  // does, because nothing in this helper frees it.
  auto* sensor = new SimulatedOrientation;
  sensor->EnterSimulationMode(true);
  sensor->SetSimulatedMainSlope(main);
  sensor->SetSimulatedCrossSlope(cross);
  return sensor;
}

// Gives the trencher's chain a body and a boom source; the chain owns them from now.
void HoldBodyAndBoom(CTrencher& trencher, SimulatedOrientation* body, SimulatedOrientation* boom)
{
  // A failed ASSERT returns from this helper only, not from the test that called it, and it
  // compiles here only because the helper returns void.
  ASSERT_TRUE(trencher.Chain()->SetBodyOrientationSensor(body));
  ASSERT_TRUE(trencher.Chain()->SetBoomOrientationSensor(boom));
}

void ExpectNear(CGeoPoint actual, CGeoPoint expected, double tolerance = 1e-9)
{
  // Each axis is compared by itself, so a failure names the axis that is off. The tolerance
  // therefore bounds each coordinate and not the distance between the points.
  EXPECT_NEAR(actual.Northing(), expected.Northing(), tolerance);
  EXPECT_NEAR(actual.Easting(), expected.Easting(), tolerance);
  EXPECT_NEAR(actual.Elevation(), expected.Elevation(), tolerance);
}

} // namespace

// ---- heading ----

TEST(TrencherControl, TheHeadingIsTheSensorsTurnedRound)
{
  // An empty sensor value means that the sensor gives no heading, which is not the same as a
  // heading of zero.
  struct Case {
    const char* what;
    std::optional<double> sensor;
    double path;
    double expected;
  };
  // A sensor heading of 0.3 gives 0.3 + 3.1416 = 3.4416. One of 5.0 gives 8.1416, which is past
  // the full circle and must come back as 1.8584.
  const Case cases[] = {
      {"sensor heading", 0.3, 2.0, 0.3 + kHalfTurn},
      {"past north", 5.0, 2.0, 5.0 + kHalfTurn - 2 * kHalfTurn},
      {"no sensor heading: the path's", std::nullopt, 2.0, 2.0 + kHalfTurn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the trencher, which is given its address, so that it is destroyed after it.
    DrivenSensor sensor;
    Built b = BuildDriven(OnBody());
    b.trencher->Drive(&sensor);
    sensor.heading = c.sensor;
    // The path has a bearing in all three cases. In the first two it would give 5.1416, so the
    // expected values also show that a sensor heading goes before the path's.
    b.trencher->Path().SetBearing(c.path);
    b.trencher->CalcHeading(0.1);
    EXPECT_NEAR(b.trencher->Bearing(), c.expected, 1e-12);
    double attachment = 0.0;
    // The attachment has to carry the same turned heading as the machine, since its points are
    // placed by it.
    ASSERT_TRUE(b.trencher->Attachment()->GetHeading(attachment));
    EXPECT_NEAR(attachment, c.expected, 1e-12);
  }
}

// The machine is reversing when its heading is more than a right angle from the path. A sensor at
// 1.6708 gives a heading of 4.8124, which is 1.4708 from north and so forward; one at 1.4708 gives
// 4.6124, which is 1.6708 from north and so reversing.
TEST(TrencherControl, ReversingIsToldByTheTravelledPathOnlyWhenAskedTo)
{
  // In mode 2 the flag starts as the opposite of what is expected, so a cycle that leaves it alone
  // fails. In mode 0 it starts as expected and must survive, even where the heading says
  // otherwise.
  struct Case {
    double sensor;
    int mode;
    bool before, expected;
  };
  // The path runs north; the machine heading is the sensor's turned round.
  const Case cases[] = {
      {0.0, 2, false, true},          // heading south against a path north
      {kHalfTurn, 2, true, false},          // heading north along it
      {kHalfTurn / 2 + 0.1, 2, true, false}, // just under a right angle away
      {kHalfTurn / 2 - 0.1, 2, false, true}, // just over
      {0.0, 0, false, false},         // the flag is not the trencher's to set
      {kHalfTurn, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sensor << " mode " << c.mode);
    DrivenSensor sensor;
    Built b = BuildDriven(OnBody());
    b.trencher->Drive(&sensor);
    sensor.heading = c.sensor;
    b.trencher->Path().SetBearing(0.0);
    // The flag is set before the mode and the cycle, so what is read at the end is either this
    // value kept or the cycle's own decision.
    b.trencher->SetDirection(c.before);
    b.trencher->SetReverseDetectionMode(c.mode);
    b.trencher->CalcHeading(0.1);
    EXPECT_EQ(b.trencher->IsReversing(), c.expected);
  }
}

// The correction is minus the arcsine of the difference of the right offsets over the antennas'
// distance. Offsets 0.5 and -0.5 with antennas 2.0 apart give -asin(1.0 / 2.0) = -0.5236. Offsets
// 1.5 and -1.5 would give 3.0 / 2.0, which has no arcsine, so the previous correction stays.
TEST(TrencherControl, TwoAntennasAcrossTheMachineCorrectTheHeading)
{
  struct Case {
    const char* what;
    double mainRight, auxRight;
    double apart; // the antennas' distance east
    bool auxValid = true, auxPosition = true;
    double expected; // from a previous correction of 0.125
  };
  const Case cases[] = {
      {"offsets one metre apart, antennas two", 0.5, -0.5, 2.0, true, true, -std::asin(0.5)},
      {"the other way", -0.25, 0.5, 1.5, true, true, -std::asin(-0.5)},
      {"equal offsets right keep the correction", 0.5, 0.5, 2.0, true, true, 0.125},
      {"antennas within a centimetre keep it", 0.5, -0.5, 0.005, true, true, 0.125},
      {"offsets wider than the antennas keep it", 1.5, -1.5, 2.0, true, true, 0.125},
      {"auxiliary data invalid", 0.5, -0.5, 2.0, false, true, 0.125},
      {"no auxiliary position", 0.5, -0.5, 2.0, true, false, 0.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout = Mount(L"Body and Boom", L"Body and Boom");
    layout.sensorInput = L"None";
    layout.mainOffsetRight = c.mainRight;
    layout.auxOffsetRight = c.auxRight;
    DrivenSensor main, aux;
    Built b = BuildDriven(layout);
    b.trencher->Drive(&main, &aux);
    main.SetPosition(CGeoPoint(1000.0, 2000.0, 100.0));
    // Without this call the auxiliary sensor has no position at all, which is a different case
    // from having one with invalid data.
    if (c.auxPosition)
      aux.SetPosition(CGeoPoint(1000.0, 2000.0 + c.apart, 100.0));
    aux.SetValid(c.auxValid);
    // The previous correction is not zero, so that keeping it can be told from resetting it. It
    // must be in place before CalcHeading, which either replaces it or leaves it.
    b.trencher->TwinAngle() = 0.125;
    b.trencher->CalcHeading(0.1);
    EXPECT_NEAR(b.trencher->TwinAngle(), c.expected, 1e-12);
  }
}

// ---- slopes and pose ----

TEST(TrencherControl, BodySlopesComeFromTheBodySensorElseFromTheDesign)
{
  // The design rises 2 % to the north and 5 % to the east; the slopes are angles.
  implementtest::Design design(900.0, 1900.0, 1100.0, 2100.0, implementtest::Plane{50.0, 0.02, 0.05});
  ASSERT_TRUE(design.Ok());
  // The cross slope is positive where the ground rises to the right of the heading. Heading north,
  // right is east and the cross slope is +atan(0.05); heading east, right is south, where the
  // design falls, so it is -atan(0.02).
  struct Case {
    const char* what;
    Layout layout;
    bool bodySensor, online;
    double heading;
    double main, cross;
  };
  const Case cases[] = {
      {"the body sensor online", OnBody(), true, true, 0.0, 0.03, -0.04},
      {"the body sensor offline: the design along north", OnBody(), true, false, 0.0, std::atan(0.02),
       std::atan(0.05)},
      {"no body sensor: the design along east", OnBody(), false, false, kHalfTurn / 2, std::atan(0.05),
       -std::atan(0.02)},
      {"on the boom: level whatever the design", Layout{}, false, false, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrivenSensor sensor;
    // The design reaches the trencher through the sensor's surface iterator, so a case without an
    // online body sensor still has slopes to read.
    sensor.Iterator().Set(design.Surface());
    Built b = BuildDriven(c.layout);
    b.trencher->Drive(&sensor);
    if (c.bodySensor) {
      // These slopes differ from the design's in size and sign, so the result shows which source
      // was used. An offline sensor still holds them, and they must then be ignored.
      SimulatedOrientation* body = Held(0.03, -0.04);
      body->SetOnline(c.online);
      HoldBodyAndBoom(*b.trencher, body, Held(0.1, 0.0));
    }
    // The heading comes before the slopes, because the design's slopes are taken along and across
    // it.
    b.trencher->SetHeading(c.heading);
    CGeoPoint antenna(1000.0, 2000.0, 60.0);
    b.trencher->CalcMainCrossSlope(antenna);
    EXPECT_NEAR(b.trencher->MainSlope(), c.main, 1e-9);
    EXPECT_NEAR(b.trencher->CrossSlope(), c.cross, 1e-9);
  }
}

TEST(TrencherControl, ThePoseSetsTheBodyFrameAtThePivotAndTellsTheSensorOfItsSecondaries)
{
  // The primary sensor should hear 1 only when body and boom are both online and 0 when either is
  // missing. The value -1 stands for no message at all, which is what the boom mount expects.
  struct Case {
    const char* what;
    Layout layout;
    bool sources, bodyOnline, boomOnline;
    int told; // what the primary sensor hears of its secondaries
  };
  const Case cases[] = {
      {"body: both online", OnBody(), true, true, true, 1},
      {"body: the boom offline", OnBody(), true, true, false, 0},
      {"body: no sources", OnBody(), false, false, false, 0},
      {"boom: never told", Layout{}, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrivenSensor sensor;
    Built b = BuildDriven(c.layout);
    b.trencher->Drive(&sensor);
    if (c.sources) {
      SimulatedOrientation* body = Held(0.0, 0.0);
      SimulatedOrientation* boom = Held(-0.2, 0.0);
      body->SetOnline(c.bodyOnline);
      boom->SetOnline(c.boomOnline);
      HoldBodyAndBoom(*b.trencher, body, boom);
    }
    // A heading other than zero makes the rotation visible: a body frame left unturned would fail
    // the check of its rotation below.
    b.trencher->SetHeading(0.4);
    CGeoPoint antenna(1000.0, 2000.0, 60.0);
    // This call poses the machine. The body frame, the chain's points and the attachment's contact
    // point read below all depend on it having run.
    b.trencher->CalcMainCrossSlope(antenna);
    EXPECT_EQ(sensor.secondariesOnline, c.told);

    // The body frame's origin is the boom pivot in the grid, on the machine heading.
    CGeoPoint pivot;
    ASSERT_TRUE(b.trencher->Chain()->GetPOI(pivot, POIs().BoomPivot, ImplementComponent::FRAME_GRID));
    // The zero point of the body frame, carried into the grid by the body transform, has to land
    // on the boom pivot.
    CGeoPoint origin(0.0, 0.0, 0.0);
    origin.GridTransform(b.trencher->Body());
    ExpectNear(origin, pivot);
    EXPECT_NEAR(b.trencher->Body().RotZ(), 0.4, 1e-12);

    // The arm points are the chain's and the attachment's.
    CGeoPoint boomPivot, attach, contact, expectedAttach, expectedContact;
    b.trencher->GetArmPoints(boomPivot, attach, contact);
    b.trencher->Chain()->GetPOI(expectedAttach, POIs().ImplementAttachPoint, ImplementComponent::FRAME_GRID);
    b.trencher->Attachment()->GetContactPoint(expectedContact);
    ExpectNear(boomPivot, pivot);
    ExpectNear(attach, expectedAttach);
    ExpectNear(contact, expectedContact);
  }
}

// ---- elevation control ----

TEST(TrencherControl, ABoomMountedTrencherControlsOnlyWithItsBoomSourceOnline)
{
  // The design is level, so the two cases differ in their mount and sources and not in the ground
  // under them.
  implementtest::Design design(900.0, 1900.0, 1100.0, 2100.0, implementtest::Plane{50.0, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  struct Case {
    const char* what;
    Layout layout;
    bool boomOnline;
    bool expected;
  };
  const Case cases[] = {
      {"boom mount, boom offline", Layout{}, false, false},
      {"body mount, no sources: the design alone", OnBody(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrivenSensor sensor;
    sensor.Iterator().Set(design.Surface());
    Built b = BuildDriven(c.layout);
    b.trencher->Drive(&sensor);
    // A chain can be without a boom source, as in the body case here, and then there is nothing to
    // switch on or off.
    if (OrientationSensor* boom = b.trencher->Chain()->GetBoomOrientation())
      boom->SetOnline(c.boomOnline);
    b.trencher->SetHeading(0.0);
    CGeoPoint antenna(1000.0, 2000.0, 55.0);
    // The pose is made first, as control data are worked out for the machine where it stands.
    b.trencher->CalcMainCrossSlope(antenna);
    EXPECT_EQ(b.trencher->CalcControlData(), c.expected);
  }
}

// ---- steering ----

TEST(TrencherControl, ABoomMountedTrencherSteersStraight)
{
  DrivenSensor sensor;
  Built b = BuildDriven(Layout{});
  b.trencher->Drive(&sensor);
  RecordingSteering steering;
  b.trencher->Tracks()->SetControlInterface(&steering);
  // The body cross-track is kept to show that steering straight sends zeros to the tracks without
  // writing a new value into the trencher.
  const double before = b.trencher->BodyCrossTrack();
  CGeoPoint antenna(1000.0, 2000.0, 60.0);
  b.trencher->CalcSteering(antenna);
  const std::vector<SteeringCall> calls = steering.Calls();
  ASSERT_EQ(calls.size(), 4u);
  // The expected order is the radii cleared, two cross-tracks of zero, then the send. The count is
  // asserted first so that the indexing below stays in range.
  EXPECT_EQ(calls[0], (SteeringCall{SteeringCall::Radii, -1, 0.0, 0.0}));
  for (int i : {1, 2}) {
    EXPECT_EQ(calls[i].kind, SteeringCall::CrossTrack);
    EXPECT_EQ(calls[i].value, 0.0);
  }
  EXPECT_EQ(calls[3].kind, SteeringCall::Send);
  EXPECT_EQ(b.trencher->BodyCrossTrack(), before);
  // The recorder is declared after the trencher and so is destroyed before it. Taking it off here
  // keeps the tracks from holding a pointer to a dead object.
  b.trencher->Tracks()->SetControlInterface(nullptr);
}

// The surface is set and the antenna stands 0.4 off the line at station 30, so the invalid data
// are the one reason left for sending nothing. The steering station must stay at 0 and not become
// 30.
TEST(TrencherControl, InvalidPositionDataSteerNothing)
{
  DrivenSensor sensor;
  sensor.SetValid(false);
  const auto road = steeringtest::StraightRoad();
  Built b = BuildDriven(OnBody());
  b.trencher->Drive(&sensor);
  b.trencher->Tracks()->SetSteeringSurface(road.get(), false);
  RecordingSteering steering;
  b.trencher->Tracks()->SetControlInterface(&steering);
  CGeoPoint antenna = steeringtest::OnLead(30.0, 0.4);
  b.trencher->CalcSteering(antenna);
  EXPECT_TRUE(steering.Calls().empty());
  EXPECT_EQ(b.trencher->SteeringStation(), 0.0);
  b.trencher->Tracks()->SetControlInterface(nullptr);
}

// Expected values come from a second propulsion set up like the trencher's own and asked directly.
// The trencher must report those cross-tracks plus the curve correction, so a change to the
// propulsion's own arithmetic moves both sides together.
TEST(TrencherControl, SteeringAddsTheCurveCorrectionToThePropulsionsCrossTracks)
{
  struct Case {
    const char* what;
    bool arc;
    double station, offset;
    CString model;
    double softWand;
  };
  const Case cases[] = {
      {"straight, right of the line", false, 30.0, 0.4, L"", 0.0},
      {"straight, left of the line, a soft wand", false, 40.0, -0.25, L"", 2.0},
      {"on the right arc", true, 120.0, 0.3, L"", 0.0},
      {"on the arc with the model that steers by the wand's end", true, 125.0, -0.2,
       Tesmec885RSConfiguration::StaticIdentifier(), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto road = c.arc ? steeringtest::ArcRoad() : steeringtest::StraightRoad();
    Layout layout = OnBody();
    layout.model = c.model;
    DrivenSensor sensor;
    Built b = BuildDriven(layout);
    b.trencher->Drive(&sensor);
    C2Track& tracks = *b.trencher->Tracks();
    tracks.SetSteeringSurface(road.get(), false);
    tracks.SetSoftWand(c.softWand);
    RecordingSteering steering;
    tracks.SetControlInterface(&steering);

    // The machine is put along the line: on the arc it takes the azimuth at its station, on the
    // straight it heads north.
    const double heading = c.arc ? steeringtest::ArcAzimuth(c.station) : 0.0;
    CGeoPoint antenna = c.arc ? steeringtest::OnArc(c.station, c.offset) : steeringtest::OnLead(c.station, c.offset);
    b.trencher->SetHeading(heading);
    // The steering point and the chain's lengths used for the reference below are read from the
    // posed machine, so the pose has to come first.
    b.trencher->CalcMainCrossSlope(antenna);

    // The reference: a propulsion of the same file asked alone, at the attachment's steering point.
    C2Track reference(*b.file);
    // Whatever bears on the answer has to match the trencher's tracks: the leg positions, the
    // surface and the soft wand. A setting added to one and not to the other would make the
    // comparison fail.
    reference.SetAllowAlignmentSteering(false);
    reference.SetCrossTrackOnly(true);
    reference.SetLegAhead(C2Track::kLeftLeg, tracks.LeftLeg().ahead);
    reference.SetLegAhead(C2Track::kRightLeg, tracks.RightLeg().ahead);
    reference.SetSteeringSurface(road.get(), false);
    reference.SetSoftWand(c.softWand);
    CGeoPoint steer;
    ASSERT_TRUE(b.trencher->Attachment()->GetPOI(L"Implement Middle", steer, true));
    const double length = b.trencher->Chain()->Length(), plan = b.trencher->Chain()->PlanLength();
    // The two ratios scale the soft wand by the chain's length and plan length, one outside and
    // one inside a radius. The model that steers by the wand's end takes 1.0 for both.
    double ratio = CTrencher::SoftWandRatio(reference.SoftWand(), length, plan);
    double radiusRatio = CTrencher::SoftWandRatio(reference.SoftWandInRadius(), length, plan);
    if (!c.model.IsEmpty())
      ratio = radiusRatio = 1.0;
    double front = 0.0, body = 0.0, station = 0.0, rear = 0.0, radius = kNoRadius;
    ASSERT_TRUE(reference.CrossTrack(steer, heading, front, body, station, rear, radius, ratio, radiusRatio));
    // This guards the cases themselves: an arc case that met no curve would have no correction to
    // test.
    EXPECT_EQ(radius == kNoRadius, !c.arc);
    // A negative radius picks the right leg as the inside one. On the straight the large positive
    // value picks the left, which does not matter because the correction is then exactly zero.
    const C2Track::Leg inside = radius < 0.0 ? tracks.RightLeg() : tracks.LeftLeg();
    const double correction = CTrencher::CurveCorrection(radius, inside.ahead, inside.right,
                                                         tracks.AdditionalSteerOffset(), plan, tracks.TrackLength());
    EXPECT_EQ(correction == 0.0, !c.arc);

    b.trencher->CalcSteering(antenna);
    EXPECT_NEAR(b.trencher->FrontCrossTrack(), front + correction, 1e-9);
    EXPECT_NEAR(b.trencher->BodyCrossTrack(), body + correction, 1e-9);
    EXPECT_NEAR(b.trencher->Stationing(), station, 1e-9);
    EXPECT_NEAR(b.trencher->SteeringStation(), station, 1e-9);
    EXPECT_EQ(b.trencher->BodyCrossTrackText(), CTrencher::CrossTrackText(body + correction));

    // The value starts at 9.0 so that the zero expected from the front data shows that it was
    // really written.
    double s = 0.0, x = 0.0, v = 9.0;
    bool stored = false;
    b.trencher->GetNavigationDataFront()->Get(s, x, v, stored);
    EXPECT_TRUE(stored);
    EXPECT_NEAR(s, station, 1e-9);
    // The navigation data keep the propulsion's own cross-track without the curve correction,
    // unlike FrontCrossTrack above.
    EXPECT_NEAR(x, front, 1e-9);
    EXPECT_EQ(v, 0.0);
    b.trencher->RearNavigation().Get(s, x, v, stored);
    EXPECT_TRUE(stored);
    EXPECT_NEAR(s, rear, 1e-9);
    EXPECT_NEAR(x, body, 1e-9);
    // On a straight line the rear data store a radius of 0 and not the huge value that the
    // propulsion's answer holds.
    EXPECT_NEAR(v, c.arc ? radius : 0.0, 1e-9);

    // The tracks get the corrected errors and no radii, then the send.
    const std::vector<SteeringCall> calls = steering.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], (SteeringCall{SteeringCall::Radii, -1, 0.0, 0.0}));
    EXPECT_EQ(calls[1].kind, SteeringCall::CrossTrack);
    // The body error is sent before the front one, and both carry the correction.
    EXPECT_NEAR(calls[1].value, correction + body, 1e-9);
    EXPECT_EQ(calls[2].kind, SteeringCall::CrossTrack);
    EXPECT_NEAR(calls[2].value, correction + front, 1e-9);
    EXPECT_EQ(calls[3].kind, SteeringCall::Send);
    tracks.SetControlInterface(nullptr);
  }
}

// ---- position checks and observations ----

TEST(TrencherControl, APositionCheckPosesTheMachineWithTheControlLoopHeld)
{
  DrivenSensor sensor;
  Built b = BuildDriven(OnBody());
  b.trencher->Drive(&sensor);
  b.trencher->SetHeading(1.0);
  const CString implement = b.trencher->Attachment()->Identifier();
  CGeoPoint checked(1000.0, 2000.0, 60.0);
  // The point goes in as the antenna's position and comes back as the named point of the
  // implement, so it is overwritten by the call.
  ASSERT_TRUE(b.trencher->PositionCheck(checked, implement, L"Implement Left"));
  // The record has one entry for a pose, true if the loop was held at that moment. Comparing the
  // whole vector also proves that the machine was posed just once.
  EXPECT_EQ(b.trencher->heldDuringPose, std::vector<bool>{true});
  EXPECT_FALSE(b.trencher->ControlLoopInhibited());

  // The same pose made directly gives the same point of interest.
  CGeoPoint antenna(1000.0, 2000.0, 60.0), expected;
  b.trencher->CalcMainCrossSlope(antenna);
  ASSERT_TRUE(b.trencher->GetPointOfInterest(implement, L"Implement Left", expected, true));
  ExpectNear(checked, expected);
  // The result must lie more than 0.1 away in plan from the point passed in, so a check that
  // returned its input unchanged would fail.
  EXPECT_GT(std::hypot(checked.Northing() - 1000.0, checked.Easting() - 2000.0), 0.1);

  // In its own frame the attachment answers for its points.
  CGeoPoint own, attachments;
  ASSERT_TRUE(b.trencher->GetPointOfInterest(implement, L"Implement Left", own, false));
  ASSERT_TRUE(b.trencher->Attachment()->GetPOI(L"Implement Left", attachments, false));
  ExpectNear(own, attachments);
}

// A pose is expected only when the observation is carried. Otherwise the record stays empty, and
// the control loop must be free again in every case.
TEST(TrencherControl, AnObservationCarriedToThePointOfInterestEndsAtTheMiddleEdge)
{
  struct Case {
    const char* what;
    bool measures, carried;
    bool answer, posed;
  };
  const Case cases[] = {
      {"carried: the middle edge of the machine posed there", true, true, true, true},
      {"not carried: the machine base keeps the sensor's point", true, false, true, false},
      {"the sensor fails", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrivenSensor sensor;
    const CGeoPoint measured(1010.0, 2020.0, 61.0);
    // A sensor left without an observed point is the failing one, so the call answers false and
    // there is no point to compare.
    if (c.measures)
      sensor.observed = measured;
    Built b = BuildDriven(OnBody());
    b.trencher->Drive(&sensor);
    b.trencher->SetHeading(0.5);
    SensorObservation observation;
    observation.moveToPrimaryPOI = c.carried;
    EXPECT_EQ(b.trencher->MakeObservation(observation), c.answer);
    EXPECT_EQ(b.trencher->heldDuringPose, c.posed ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_FALSE(b.trencher->ControlLoopInhibited());
    if (!c.answer)
      continue;
    CGeoPoint expected = measured;
    if (c.carried) {
      // The pose takes a copy, so that the measured point stays as it was for the comparison.
      CGeoPoint antenna = measured;
      b.trencher->CalcMainCrossSlope(antenna);
      ASSERT_TRUE(b.trencher->Attachment()->MidEdge(expected, true));
      EXPECT_GT(std::hypot(expected.Northing() - 1010.0, expected.Easting() - 2020.0), 0.1);
    }
    ExpectNear(observation.point, expected);
  }
}
