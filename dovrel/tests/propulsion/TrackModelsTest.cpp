// The three- and four-leg track models: their legs and leg angles, the angles they keep, their
// outlines, the four-leg steering run against a recording steering controller, and the
// "Propulsion" record of each written, read and written again unchanged.
#include "dovrel/implement/NavigationData.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "dovrel/tests/support/implement/RecordingSteering.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace steeringtest;
using namespace implementtest;

namespace {

// Tolerance for angles and outline corners whose expected value is a closed form of the same few
// numbers. It is tight enough to tell the 1e-6 of the cross-track-only mode from zero.
constexpr double kRight = 1e-12;

// One call of LegAngle and its answer. The fields follow the table's reading order, not the
// argument order: LegAngle takes the angle by reference between the radius and the lateral offset.
struct LegCase {
  const wchar_t* leg;
  double radius, lateral, ahead;
  bool ok;
  double angle;
};

// Runs the cases in order on the one propulsion, so the angles it keeps afterwards come from the
// last cases that set them, and later checks may rely on that order.
void ExpectLegAngles(CPropulsion& p, const std::vector<LegCase>& cases)
{
  for (const LegCase& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.leg).GetString() << " " << c.radius);
    // Seeded with a value no case expects, so a refused leg passes only if LegAngle still
    // overwrites the angle with 0.
    double angle = 9.0;
    EXPECT_EQ(p.LegAngle(c.leg, c.radius, angle, c.lateral, c.ahead), c.ok);
    EXPECT_NEAR(angle, c.angle, kRight);
  }
}

// An implement whose left edge, right edge and point of interest the test places; with no
// transformation its frame is the grid.
class PlacedImplement : public PlainImplement {
public:
  // The point of interest and the left edge are placed independently. With the point at kE0 + 0.3,
  // leftEast at kE0 - 1 and a width of 3, the edges stand at kE0 - 1 and kE0 + 2.
  PlacedImplement(CXMLMachineFile& file, CGeoPoint poi, double leftEast, double width)
      : PlainImplement(L"Placed", file), m_poi(poi), m_leftEast(leftEast), m_width(width)
  {
  }
  bool LeftEdge(CGeoPoint& p, bool, bool) override { return Give(p, m_leftEast); }
  bool RightEdgeFromLeft(CGeoPoint& p, bool) override { return Give(p, m_leftEast + m_width); }
  // The name asked for is ignored, so whichever point a test names to CalcSteering it steers by
  // m_poi.
  bool GetPOI(CString, CGeoPoint& p, bool) override
  {
    p = m_poi;
    return true;
  }
  double Width() const override { return m_width; }

private:
  // Both edges share the northing and elevation of the point of interest and differ from it in
  // easting only, whatever heading the test passes to CalcSteering.
  bool Give(CGeoPoint& p, double east)
  {
    CGeoPoint poi = m_poi;
    p = CGeoPoint(poi.Northing(), east, poi.Elevation());
    return true;
  }
  CGeoPoint m_poi;
  double m_leftEast, m_width;
};

// The record has to be in the file before a track is constructed from it, because the constructor
// is where the track takes its legs from.
std::unique_ptr<CXMLMachineFile> FileWith(const XMLPropulsion& record)
{
  auto file = MachineFileWith(L"");
  file->CreateRecord(record);
  return file;
}

} // namespace

// With the default legs the angle is atan(ahead / reduced radius): the right leg, 3 ahead and 3
// right, gives 3 / (20 - 3) at radius 20 and 3 / (20 + 3), negated, at -20. The ahead argument
// adds to the leg, 6 + 0.5, and a zero radius yields a quarter turn instead of a failed division.
TEST(TrackModels, ThreeTrackLegAngles)
{
  auto file = MachineFileWith(L"");
  C3Track track(*file);
  const double k = 2.0 * std::tan(std::asin(2.0 / 20.0)); // the bend of a steer point 2 ahead
  ExpectLegAngles(track, {
                             {L"Left Leg", 20.0, 0.0, 0.0, false, 0.0},
                             {C3Track::kRightLeg, kStraight, 0.0, 0.0, true, 0.0},
                             {C3Track::kRightLeg, 20.0, 0.0, 0.0, true, std::atan(3.0 / 17.0)},
                             {C3Track::kRightLeg, -20.0, 0.0, 0.0, true, -std::atan(3.0 / 23.0)},
                             {C3Track::kFrontLeftLeg, 20.0, 1.0, 0.5, true, std::atan(6.5 / 19.0)},
                             {C3Track::kRearLeftLeg, 0.0, 0.0, 1.0, true, implementtest::kPi / 2},
                         });
  // From here the steer offset ahead shortens the front left leg from 6 to 4, while the additional
  // offset of 0.5 and the bend k, about 0.201, come off the radius: 4 / 19.299. At radius 1.5 the
  // asin of 2 / 1.5 has no value, so only the 0.5 is taken off.
  track.SetSteerOffsetAhead(2.0);
  track.SetAdditionalSteerOffset(0.5);
  ExpectLegAngles(track, {
                             {C3Track::kFrontLeftLeg, 20.0, 0.0, 0.0, true, std::atan(4.0 / (20.0 - 0.5 - k))},
                             // A radius tighter than the steer offset ahead: no bend, never NaN.
                             {C3Track::kFrontLeftLeg, 1.5, 0.0, 0.0, true, std::atan(4.0 / 1.0)},
                         });
  EXPECT_EQ(track.Identifier(), CString(L"3Track"));
  EXPECT_EQ(track.StringID(), 15667u);
  EXPECT_EQ(track.SoftWand(), 6.0); // the front left leg's ahead offset
  EXPECT_EQ(track.RearSoftWand(), 0.0);
}

// The track remembers angles between calls. The two left legs can be asked one after the other
// without disturbing each other, but asking for the right leg clears the front left angle, so the
// order of these calls is part of what is tested.
TEST(TrackModels, ThreeTrackKeepsOneOfTheOpposedAnglesAndCrossTrackOnlyKeepsTheSign)
{
  auto file = MachineFileWith(L"");
  C3Track track(*file);
  double angle = 0.0;
  track.LegAngle(C3Track::kFrontLeftLeg, 20.0, angle, 0.0, 0.0);
  track.LegAngle(C3Track::kRearLeftLeg, 20.0, angle, 0.0, 0.0);
  EXPECT_NEAR(track.FrontLeftAngle(), std::atan(6.0 / 20.0), kRight);
  EXPECT_EQ(track.RightAngle(), 0.0);
  track.LegAngle(C3Track::kRightLeg, 20.0, angle, 0.0, 0.0);
  EXPECT_NEAR(track.RightAngle(), std::atan(3.0 / 17.0), kRight);
  EXPECT_EQ(track.FrontLeftAngle(), 0.0); // the right leg's angle zeroes the kept front-left one
  EXPECT_EQ(track.RearLeftAngle(), 0.0);  // atan(0 / 20)

  // In this mode the returned angle carries only the direction of the curve, as plus or minus
  // 1e-6, and a straight still gives exactly no angle.
  track.SetCrossTrackOnly(true);
  ExpectLegAngles(track, {
                             {C3Track::kRightLeg, 20.0, 0.0, 0.0, true, 1e-6},
                             {C3Track::kRightLeg, -20.0, 0.0, 0.0, true, -1e-6},
                             {C3Track::kRightLeg, kStraight, 0.0, 0.0, true, 0.0},
                         });
}

// A leg name of the 2-track model is refused here, with the angle set to 0. The settings made
// further down accumulate on the one track, so the later cases depend on the earlier setters.
TEST(TrackModels, FourTrackLegAngles)
{
  auto file = MachineFileWith(L"");
  C4Track track(*file);
  ExpectLegAngles(track, {
                             {C2Track::kLeftLeg, 30.0, 0.0, 0.0, false, 0.0},
                             {C4Track::kFrontLeftLeg, kStraight, 0.0, 0.0, true, 0.0},
                             {C4Track::kFrontLeftLeg, 30.0, 0.0, 0.0, true, std::atan(4.0 / 30.0)},
                             {C4Track::kFrontRightLeg, 30.0, 0.0, 0.0, true, std::atan(4.0 / 33.0)},
                             // Turning left along the stationing the leg runs inside the curve.
                             {C4Track::kFrontRightLeg, -30.0, 0.0, 0.0, true, -std::atan(4.0 / 27.0)},
                             {C4Track::kFrontRightLeg, 30.0, -1.0, 0.0, true, std::atan(4.0 / 32.0)},
                             {C4Track::kRearRightLeg, 30.0, 0.0, 0.0, true, 0.0},
                         });
  // The kept front angle is that of the last front leg asked, radius 30 with lateral -1, which
  // gives 30 + 3 - 1 = 32. The rear right leg asked after it leaves that value alone.
  EXPECT_NEAR(track.FrontLegAngle(), std::atan(4.0 / 32.0), kRight);
  EXPECT_EQ(track.RearLegAngle(), 0.0);

  // With the steer offset of 2 and an ahead argument of 1 the leg's 4 becomes 4 - 2 + 1 = 3, and
  // k, about 0.134, comes off the radius.
  const double k = 2.0 * std::tan(std::asin(2.0 / 30.0));
  track.SetSteerOffsetAhead(2.0);
  ExpectLegAngles(track, {{C4Track::kFrontLeftLeg, 30.0, 0.0, 1.0, true, std::atan(3.0 / (30.0 - k))}});
  // The flag drops the steer offset, its bend k and the ahead argument together, which brings back
  // the plain 4 / 30.
  track.SetIgnoreOffsetAheadForLegAngle(true);
  ExpectLegAngles(track, {{C4Track::kFrontLeftLeg, 30.0, 0.0, 1.0, true, std::atan(4.0 / 30.0)}});
  // The ignore flag is still set, so the kept angle checked below has 4 over 30 although only
  // -1e-6 is returned.
  track.SetCrossTrackOnly(true);
  ExpectLegAngles(track, {{C4Track::kFrontLeftLeg, -30.0, 0.0, 0.0, true, -1e-6}});
  EXPECT_NEAR(track.FrontLegAngle(), -std::atan(4.0 / 30.0), kRight); // the turning angle is kept
  EXPECT_EQ(track.SoftWand(), 4.0);
  EXPECT_EQ(track.RearSoftWand(), 0.0);
  EXPECT_EQ(track.Identifier(), CString(L"4Track"));
  EXPECT_EQ(track.StringID(), 15668u);
}

TEST(TrackModels, AFileNamesSomeLegsAndTheOthersKeepTheirDefaults)
{
  // Each offset is a name, the distance ahead and the distance right. "Nose" matches no leg and
  // changes none of the values checked; "Rear Right Leg" reaches the four-leg track but leaves the
  // three-leg track's single right leg at its default 3 and 3.
  XMLPropulsion record;
  record.Offsets = {XMLOffset2D{L"Front Left Leg", 7.0, 0.5}, XMLOffset2D{L"Nose", 1.0, 1.0},
                    XMLOffset2D{L"Rear Right Leg", -1.0, 3.5}};
  auto file = FileWith(record);
  C3Track three(*file);
  C4Track four(*file);
  EXPECT_EQ(three.FrontLeftLeg().ahead, 7.0);
  EXPECT_EQ(three.RightLeg().ahead, 3.0);
  EXPECT_EQ(three.RightLeg().right, 3.0);
  EXPECT_EQ(three.RearLeftLeg().ahead, 0.0);
  EXPECT_EQ(four.FrontLeftLeg().right, 0.5);
  EXPECT_EQ(four.RearRightLeg().ahead, -1.0);
  EXPECT_EQ(four.FrontRightLeg().ahead, 4.0);
  EXPECT_EQ(four.FrontRightLeg().right, 3.0);
  EXPECT_EQ(four.RearLeftLeg().ahead, 0.0);
  EXPECT_EQ(four.SoftWand(), 7.0);        // the default soft wands follow the legs read
  EXPECT_EQ(four.RearSoftWand(), 0.0);    // the rear left leg's ahead
}

TEST(TrackModels, FourTrackOutlines)
{
  auto file = MachineFileWith(L"");
  C4Track track(*file);
  // The vector starts with a point in it to show that a refused part empties the caller's vector
  // instead of leaving old points there.
  std::vector<CGeoPoint> part{CGeoPoint()};
  EXPECT_FALSE(track.PlanPart(0, part));
  EXPECT_TRUE(part.empty());
  CGeoPoint left(10.0, 20.0, 1.0), right(10.0, 20.5, 1.0);
  // Separate copies go into SetAdditionalOffsets, so left and right are certain to hold their
  // original values when RotateTracks takes them below.
  CGeoPoint moldLeft = left, moldRight = right;
  track.SetAdditionalOffsets(0.25, -0.1, moldLeft, moldRight, 0.0);

  // Corner 0 of each rectangle is half its size, 0.5 by 0.15, behind and left of the leg. The left
  // legs are measured from the left point and the right legs from the right point; part 1 starts
  // at 10 + 4 + 0.25 - 0.5 = 13.75 north and 20.5 + 3 - 0.1 - 0.15 = 23.25 east.
  struct Corner {
    int part;
    double north, east;
  } corners[] = {
      {0, 10.0 + 4.0 + 0.25 - 0.5, 20.0 - 0.1 - 0.15}, // front left about the left point
      {1, 10.0 + 4.0 + 0.25 - 0.5, 20.5 + 3.0 - 0.1 - 0.15},
      {2, 10.0 + 0.25 - 0.5, 20.0 - 0.1 - 0.15},
      {3, 10.0 + 0.25 - 0.5, 20.5 + 3.0 - 0.1 - 0.15},
  };
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.part);
    ASSERT_TRUE(track.PlanPart(c.part, part));
    ASSERT_EQ(part.size(), 4u);
    EXPECT_NEAR(part[0].Northing(), c.north, kRight);
    EXPECT_NEAR(part[0].Easting(), c.east, kRight);
    // Corner 2 is diagonally opposite corner 0, so the difference gives the whole length and
    // width.
    EXPECT_NEAR(part[2].Northing() - part[0].Northing(), 1.0, kRight);
    EXPECT_NEAR(part[2].Easting() - part[0].Easting(), 0.3, kRight);
    EXPECT_EQ(part[0].Elevation(), 1.0);
  }
  // The profile leaves out the additional 0.25 ahead that the plan outlines include: its ground
  // run is from 14.5 to 13.5, centred on 14.
  ASSERT_TRUE(track.ProfilePart(0, part));
  ASSERT_EQ(part.size(), 14u);
  EXPECT_NEAR(part[0].Northing(), 10.0 + 4.0 + 0.5, kRight); // 1.0 of ground centred on the front leg
  EXPECT_NEAR(part[1].Northing(), 10.0 + 4.0 - 0.5, kRight);
  ASSERT_TRUE(track.ProfilePart(1, part));
  EXPECT_NEAR(part[0].Northing(), 10.0 + 0.5, kRight);
  for (int index : {4, -1}) {
    EXPECT_FALSE(track.PlanPart(index, part));
    EXPECT_TRUE(part.empty());
  }
  EXPECT_FALSE(track.ProfilePart(2, part));
  EXPECT_EQ(track.NumberOfPlanParts(), 4);
  EXPECT_EQ(track.NumberOfProfileParts(), 2);
  EXPECT_TRUE(track.AzimuthAtCrossTrackPoint());

  // Turned by the leg angles, each rectangle keeps its centre.
  track.RotateTracks(0.2, -0.1, left, right);
  // Part 1 is a front track, so it turns by the first angle, 0.2. The mean of its four corners is
  // the centre, which must stay at 14.25 north and 23.4 east.
  ASSERT_TRUE(track.PlanPart(1, part));
  ASSERT_EQ(part.size(), 4u);
  double n = 0.0, e = 0.0;
  for (CGeoPoint& p : part)
    n += p.Northing() / 4, e += p.Easting() / 4;
  EXPECT_NEAR(n, 10.0 + 4.0 + 0.25, 1e-3);
  EXPECT_NEAR(e, 20.5 + 3.0 - 0.1, 1e-3);
  // 0.522 is the half diagonal, the root of 0.5² + 0.15², and 3.433 is pi + atan(0.15 / 0.5), the
  // direction from centre to corner 0 before turning. Both are rounded, hence the wider tolerance.
  EXPECT_NEAR(part[0].Northing() - n, 0.522 * std::cos(0.2 + 3.433), 1e-3);
  // The turned outline lies at elevation 0, unlike the unturned one, which took the 1.0 of the
  // edge points.
  EXPECT_EQ(part[0].Elevation(), 0.0);
}

TEST(TrackModels, ThreeTrackDrawsNothing)
{
  auto file = MachineFileWith(L"");
  C3Track track(*file);
  CGeoPoint left, right;
  // Asking for the outlines first shows that the model has no parts even after a drawing request,
  // not merely before one.
  track.CreateDrawingPolys(left, right, 3.0);
  std::vector<CGeoPoint> part;
  EXPECT_EQ(track.NumberOfPlanParts(), 0);
  EXPECT_FALSE(track.PlanPart(0, part));
  EXPECT_FALSE(track.ProfilePart(0, part));
}

class FourTrackSteering : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The last steering road belongs to the class and not to a track, so it is cleared on both
    // sides of each test; the roads themselves are owned by the test bodies and are gone by
    // TearDown.
    CPropulsion::ForgetLastSteeringRoad();
    file = MachineFileWith(L"");
    track = std::make_unique<C4Track>(*file);
    track->SetSoftWand(5.0);
    track->SetRearSoftWand(2.0);
    track->SetSoftWandInRadius(3.0);
    track->SetRearSoftWandInRadius(2.0);
    track->SetControlInterface(&steering);
  }
  void TearDown() override
  {
    // steering is declared after track and so is destroyed before it; disconnecting here keeps the
    // track from holding a pointer to a dead controller.
    track->SetControlInterface(nullptr);
    CPropulsion::ForgetLastSteeringRoad();
  }
  // The front pair's angle, kept by the track and written to the front record; the rear legs
  // stand at the reference.
  void ExpectLegAngles(const C4Track& legs, double frontAngle)
  {
    // Inside the fixture's tests this member hides the free function of the same name, so the case
    // tables of the earlier tests cannot be used there.
    EXPECT_NEAR(legs.FrontLegAngle(), frontAngle, 1e-9);
    EXPECT_NEAR(legs.RearLegAngle(), 0.0, 1e-9);
    double s = 0, x = 0, v = 0;
    bool stored = false;
    front.Get(s, x, v, stored);
    EXPECT_NEAR(v, frontAngle, 1e-9);
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<C4Track> track;
  RecordingSteering steering;
  CNavigationData front, middle, rear;
};

TEST_F(FourTrackSteering, WithoutARoadNothingIsWrittenOrSent)
{
  PlacedImplement implement(*file, OnLead(50.0, 0.3), kE0 - 1.0, 3.0);
  // The implement is valid here, so the refusal comes from the lack of a road; the next call lacks
  // the implement as well.
  EXPECT_FALSE(track->CalcSteering(&implement, L"Implement Left", 0.0, front, middle, rear));
  EXPECT_FALSE(track->CalcSteering(nullptr, L"Implement Left", 0.0, front, middle, rear));
  for (CNavigationData* data : {&front, &middle, &rear}) {
    double s = 1, x = 1, v = 1;
    bool stored = true;
    data->Get(s, x, v, stored);
    EXPECT_FALSE(stored);
    EXPECT_FALSE(data->m_filled);
  }
  EXPECT_TRUE(steering.Calls().empty());
}

TEST_F(FourTrackSteering, OnAStraightTheErrorsGoOutWithLegsSquare)
{
  auto road = StraightRoad();
  ASSERT_TRUE(road);
  track->SetSteeringSurface(road.get(), false);
  PlacedImplement implement(*file, OnLead(50.0, 0.3), kE0 - 1.0, 3.0);
  ASSERT_TRUE(track->CalcSteering(&implement, L"Implement Left", 0.0, front, middle, rear));

  // The wands set at 5 and 2 put the front and rear records at 50 + 5 and 50 + 2. The implement
  // heads along the road, so the 0.3 right of the line is the same at each.
  struct Expect {
    CNavigationData* data;
    double station, error;
  } expected[] = {{&front, 55.0, 0.3}, {&middle, 50.0, 0.3}, {&rear, 52.0, 0.3}};
  for (const Expect& e : expected) {
    double s = 0, x = 0, v = 9;
    bool stored = false;
    e.data->Get(s, x, v, stored);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(e.data->m_filled);
    EXPECT_NEAR(s, e.station, 1e-6);
    EXPECT_NEAR(x, e.error, 1e-6);
    EXPECT_EQ(v, 0.0);
  }
  EXPECT_NEAR(track->StationCL(), 52.0, 1e-6); // the rear station
  // Front goes out before rear, and for each the cross-track error before the leg angle. The
  // middle record is filled but not sent.
  const std::vector<SteeringCall> calls = steering.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, SteeringCall::CrossTrack);
  EXPECT_EQ(calls[0].position, CPropulsion::kFrontPosition);
  EXPECT_NEAR(calls[0].value, 0.3, 1e-6);
  EXPECT_EQ(calls[1], (SteeringCall{SteeringCall::LegAngle, CPropulsion::kFrontPosition, 0.0}));
  EXPECT_EQ(calls[2].position, CPropulsion::kRearPosition);
  EXPECT_EQ(calls[3], (SteeringCall{SteeringCall::LegAngle, CPropulsion::kRearPosition, 0.0}));
}

TEST_F(FourTrackSteering, OnAnArcTheLegsTurnForTheRadius)
{
  auto arc = ArcRoad();
  ASSERT_TRUE(arc);
  track->SetSteeringSurface(arc.get(), false);
  // The point of interest 1.0 right of the implement's left edge, on the arc's centre line.
  const double w0 = 1.0;
  struct Case {
    bool leftOnly, centre;
    double frontAngle;
  } cases[] = {
      {false, false, std::atan(4.0 / (kRadius + 3.0 - w0))},                    // the right pair
      {true, false, std::atan(4.0 / (kRadius + w0))},                            // the left pair
      {false, true, (std::atan(4.0 / (kRadius + w0)) + std::atan(4.0 / (kRadius + 3.0 - w0))) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftOnly << c.centre);
    // A new track for each case, so an option switched on in one does not carry into the next.
    C4Track legs(*file);
    legs.SetSteeringSurface(arc.get(), false);
    legs.SetSoftWand(5.0);
    legs.SetSoftWandInRadius(3.0);
    if (c.leftOnly)
      legs.SetUseLeftLegAngleOnly(true);
    if (c.centre)
      legs.SetUseCentreLegAngle(true);
    legs.SetLegImagesRotate(true);
    // Station 130 is 30 from either end of the arc, clear of the transition ramps, so the full
    // curve angle applies.
    CGeoPoint at = OnArc(130.0, 0.0);
    // The heading here is 0.6 rad while the edge lies due west of the point, yet the expected
    // angles use the whole 1.0 between them.
    PlacedImplement implement(*file, at, at.Easting() - w0, 3.0);
    ASSERT_TRUE(legs.CalcSteering(&implement, L"Implement Left", ArcAzimuth(130.0), front, middle, rear));
    ExpectLegAngles(legs, c.frontAngle);
    std::vector<CGeoPoint> part;
    // No outline was requested beforehand, so CalcSteering itself must have built it.
    EXPECT_TRUE(legs.PlanPart(0, part)); // the turned outlines
  }
}

TEST_F(FourTrackSteering, TheLegAngleSentIsTheCurvesAngleWithItsTransitionRampAdded)
{
  // The right pair on the arc road: the front right leg 4 ahead and 3 right, the point of interest
  // 1 right of the left edge, so the arc's angle is atan(4 / 52). Over the 2 m before the arc
  // (entry and exit lengths 2) the ramp brings in (d/L)^2 of it; over the 2 m before its end it
  // takes log10(1 + 9d/L) of it off the arc's own angle again.
  auto arc = ArcRoad();
  ASSERT_TRUE(arc);
  const double alpha = std::atan(4.0 / (kRadius + 3.0 - 1.0));
  // Here d is how far the station is into the 2 m ramp. At 99, d is 1 and a quarter of alpha is
  // due; at 97 the ramp has not begun. At 159 the share left is 1 - log10(5.5), about 0.26, and at
  // d = 2 it would be 1 - log10(10) = 0, so the angle runs out just at the arc's end.
  struct Case {
    double station;
    bool onArc;
    double angle;
  } cases[] = {
      {97.0, false, 0.0},
      {99.0, false, std::pow(1.0 / 2, 2) * alpha},
      {99.5, false, std::pow(1.5 / 2, 2) * alpha},
      {130.0, true, alpha},
      {159.0, true, (1.0 - std::log10(9 * 1.0 / 2 + 1)) * alpha},
      {159.5, true, (1.0 - std::log10(9 * 1.5 / 2 + 1)) * alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    C4Track legs(*file);
    legs.SetSteeringSurface(arc.get(), false);
    legs.SetSoftWand(5.0);
    legs.SetSoftWandInRadius(3.0);
    // A recorder of its own for each case, so the count of four calls belongs to a single run. It
    // dies before legs, which is why it is disconnected below.
    RecordingSteering sent;
    legs.SetControlInterface(&sent);
    CGeoPoint at = c.onArc ? OnArc(c.station, 0.0) : OnLead(c.station, 0.0);
    PlacedImplement implement(*file, at, at.Easting() - 1.0, 3.0);
    ASSERT_TRUE(legs.CalcSteering(&implement, L"Implement Left", c.onArc ? ArcAzimuth(c.station) : 0.0, front,
                                  middle, rear));
    legs.SetControlInterface(nullptr);
    ExpectLegAngles(legs, c.angle);
    const std::vector<SteeringCall> calls = sent.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].kind, SteeringCall::LegAngle);
    EXPECT_EQ(calls[1].position, CPropulsion::kFrontPosition);
    EXPECT_NEAR(calls[1].value, c.angle, 1e-9);
  }
}

TEST_F(FourTrackSteering, ADisconnectedControllerGetsNothing)
{
  auto road = StraightRoad();
  track->SetSteeringSurface(road.get(), false);
  steering.SetState(COMMS_DISCONNECTED);
  PlacedImplement implement(*file, OnLead(50.0, 0.3), kE0 - 1.0, 3.0);
  // A lost connection only stops the sending; the calculation still succeeds.
  EXPECT_TRUE(track->CalcSteering(&implement, L"Implement Left", 0.0, front, middle, rear));
  EXPECT_TRUE(steering.Calls().empty());
  steering.SetState(COMMS_CONNECTED);
  // The arguments pair an error with a radius, front first, but both radii go out in one call and
  // then the rear error before the front one. The exact list also shows that nothing from the
  // disconnected run was held back and sent later.
  EXPECT_TRUE(track->ChangeXTrackRadii(0.1, 20.0, 0.2, 30.0));
  const std::vector<SteeringCall> radii{{SteeringCall::Radii, -1, 20.0, 30.0},
                                        {SteeringCall::CrossTrack, CPropulsion::kRearPosition, 0.2},
                                        {SteeringCall::CrossTrack, CPropulsion::kFrontPosition, 0.1}};
  EXPECT_EQ(steering.Calls(), radii);
}

TEST(TrackModels, EachRecordIsWrittenReadAndWrittenAgainUnchanged)
{
  auto configure = [](CPropulsion& p) {
    p.SetSteeringSkew(0.05);
    p.SetAdditionalSteerOffset(-0.25);
    p.SetSteerOffsetAhead(1.5);
    p.SetSoftWand(4.25);
    p.SetRearSoftWandInRadius(-1.5);
    p.SetTransitionEntryMaxLength(7.5);
    p.SetTransitionExitRatio(0.25);
    p.SetTransitionExitMaxError(0.125);
    p.SetHeadingOverride(HEADING_OVERRIDE_FIXED_AZIMUTH, 0.75);
    p.SetRoadFeature({L"Back of curb", 3, 1, 25});
  };
  auto text = [](CXMLMachineFile& f) { return f.WriteToStringW(true); };
  // Takes a factory because each model is built twice, once on an empty file and once on the file
  // read back.
  auto roundTrip = [&](auto make) {
    auto first = MachineFileWith(L"");
    auto written = make(*first);
    configure(*written);
    written->BuildXML(*first);
    const CString once = text(*first);
    CXMLMachineFile second;
    ASSERT_TRUE(second.ReadFromString(once));
    XMLMachine header;
    second.ExtractHeader(header, 0);
    // This track is not configured, so its settings can only have come from the text. It writes
    // into the file it was read from, and equal text shows that the record is replaced and not
    // added a second time.
    auto read = make(second);
    read->BuildXML(second);
    EXPECT_EQ(text(second), once);
    // Only the maximum entry length was set, and the current length starts out equal to it after
    // reading.
    EXPECT_EQ(read->TransitionEntryCurrentLength(), 7.5);
    EXPECT_EQ(read->GetRoadFeature().name, CString(L"Back of curb"));
  };
  roundTrip([](CXMLMachineFile& f) { return std::make_unique<C3Track>(f); });
  roundTrip([](CXMLMachineFile& f) { return std::make_unique<C4Track>(f); });
  roundTrip([](CXMLMachineFile& f) { return std::make_unique<C2Track>(f); });
}
