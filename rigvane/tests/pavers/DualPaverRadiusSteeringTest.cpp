// The dual paver's steering run: the radius offsets of radius steering, the front-and-rear radii
// turned with the paving direction, the Gomaco G+ curvature of a straight, the stationing sent
// to the steering controller and the inserter driven from the steering step, along straight and
// curved roads read back from their RD3 images.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace pavertest;
using steeringtest::kStraight;

TEST(DualPaverRadiusSteering, RadiusOffsetsAreTheRadiusLessOffsetAndEdgeWithItsSign)
{
  struct Case {
    double radius, steer, edge, offset;
  };
  const Case cases[] = {
      {kStraight, 0.5, 1.0, 0.0},
      {50.0, 0.0, 0.0, 50.0},
      {50.0, 0.5, 1.5, 48.0},
      {-50.0, 0.5, 1.5, -52.0},
      // An edge past the radius keeps the radius's sign.
      {1.0, 0.0, 3.0, 2.0},
      {-1.0, 0.0, -3.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    EXPECT_DOUBLE_EQ(CDualPaver::RadiusOffset(c.radius, c.steer, c.edge), c.offset);
  }
}

TEST(DualPaverRadiusSteering, FrontRearRadiiTurnWithThePavingDirection)
{
  constexpr double U = 2e-308;
  struct Case {
    const char* label;
    double sf, rf, sr, rr, steer;
    double front, rear;
  };
  const Case cases[] = {
      {"with the stationing", 10.0, 40.0, 12.0, 50.0, 0.5, 39.5, 49.5},
      {"against the stationing", 12.0, 40.0, 10.0, 50.0, 0.5, -39.5, -49.5},
      {"equal stations", 10.0, 40.0, 10.0, 50.0, 0.0, 40.0, 50.0},
      {"straight", 10.0, kStraight, 12.0, kStraight, 0.5, 0.0, 0.0},
      {"rear radius unset: the front radius as read", 10.0, 40.0, 12.0, U, 0.5, 40.0, 0.0},
      {"rear station unset", 10.0, 40.0, U, 50.0, 0.5, 39.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    double front = -1.0, rear = -1.0;
    CDualPaver::FrontRearRadii(c.sf, c.rf, c.sr, c.rr, c.steer, front, rear);
    EXPECT_DOUBLE_EQ(front, c.front);
    EXPECT_DOUBLE_EQ(rear, c.rear);
  }
}

TEST(DualPaverRadiusSteering, AStraightGoesToTheCurvatureFrameAsItsLimit)
{
  EXPECT_DOUBLE_EQ(CDualPaver::CurvatureRadius(kStraight), -327.68);
  EXPECT_DOUBLE_EQ(CDualPaver::CurvatureRadius(-50.0), -50.0);
}

// A "Dual Sensors" Gomaco G+ paver on two receivers the test places, with a recording
// controller and two-track, steering along a road.
struct SteeringPaver {
  explicit SteeringPaver(std::unique_ptr<CGeoRoad> steeringRoad, CString controlType = L"Gomaco G+",
                         CString propulsion = L"2Track")
      : road(std::move(steeringRoad))
  {
    PaverFileSpec spec;
    spec.controlType = controlType;
    spec.propulsion = propulsion;
    spec.receivers = {{L"Left GPS"}, {L"Right GPS"}};
    made = MakePaverFromFile(spec);
    paver().UseFixedReceivers(*made.file);
    if (propulsion == L"2Track")
      track = paver().UseRecordingTwoTrack(*made.file);
    if (controlType == L"Gomaco G+")
      gplus = paver().UseRecordingGPlus(*made.file);
    else if (controlType == L"Wirtgen SP")
      sp = paver().UseRecordingController<RecordingWirtgenSP>(*made.file);
    paver().SetSteeringSurface(road.get(), false);
    paver().bearing = 0.0;
  }
  TestPaver& paver() { return *made.paver; }
  // Both receivers valid, the screed's left side at `left` (its right side at `right` when
  // given), then one steering step.
  void SteerAt(const CGeoPoint& left, double bearing = 0.0, const CGeoPoint* right = nullptr)
  {
    paver().bearing = bearing;
    // The screed turns with the machine's heading (the machine's heading pass sets it).
    paver().Screed()->SetHeading(bearing);
    paver().fixedPrimary->position = left;
    if (right)
      paver().fixedSecondary->position = *right;
    paver().fixedPrimary->valid = true;
    paver().fixedSecondary->valid = true;
    CGeoPoint point = left;
    paver().CalcMainCrossSlope(point);
    paver().CalcSteering(point);
  }
  std::unique_ptr<CGeoRoad> road;
  MadePaver made;
  RecordingTwoTrack* track = nullptr;
  RecordingGPlus* gplus = nullptr;
  RecordingWirtgenSP* sp = nullptr;
};

TEST(DualPaverRadiusSteering, AStraightRoadGivesNoRadiusOffsetsAndTheStraightCurvature)
{
  SteeringPaver s(steeringtest::StraightRoad());
  ASSERT_NE(s.road, nullptr);
  s.SteerAt(steeringtest::OnLead(50.0, -1.5));
  ASSERT_EQ(s.track->radiiCalls, 1);
  EXPECT_DOUBLE_EQ(s.track->radii[1], 0.0);
  EXPECT_DOUBLE_EQ(s.track->radii[3], 0.0);
  EXPECT_EQ(s.track->steerRadius, kStraight);
  ASSERT_EQ(s.gplus->curvatures.size(), 2u);
  EXPECT_EQ(s.gplus->curvatures[0].position, 5);
  EXPECT_DOUBLE_EQ(s.gplus->curvatures[0].radius, -327.68);
  EXPECT_EQ(s.gplus->curvatures[1].position, 4);
  EXPECT_DOUBLE_EQ(s.gplus->curvatures[1].radius, -327.68);
  // The machine's stationing goes to the controller's position 5.
  ASSERT_FALSE(s.gplus->stations.empty());
  EXPECT_EQ(s.gplus->stations.back().first, 5);
  EXPECT_DOUBLE_EQ(s.gplus->stations.back().second, s.paver().Stationing());
}

TEST(DualPaverRadiusSteering, OnAnArcTheOffsetsAreTheRoadRadiusLessTheSteerOffsetAndTheBodyEdges)
{
  for (double steer : {0.0, 0.25}) {
    SCOPED_TRACE(steer);
    SteeringPaver s(steeringtest::ArcRoad());
    ASSERT_NE(s.road, nullptr);
    s.track->SetAdditionalSteerOffset(steer);
    const double station = steeringtest::kLead + 30.0;
    s.SteerAt(steeringtest::OnArc(station, -1.5), steeringtest::ArcAzimuth(station));
    ASSERT_EQ(s.track->radiiCalls, 1);
    const double r = steeringtest::kRadius;
    EXPECT_NEAR(s.track->steerRadius, r, 1e-9);
    // Front: less the rear edge; rear: less the front edge (the two-track's reach).
    EXPECT_NEAR(s.track->radii[1], r - steer - s.paver().ScreedRearOffset(), 1e-9);
    EXPECT_NEAR(s.track->radii[3], r - steer - s.paver().ScreedFrontOffset(), 1e-9);
    EXPECT_GT(s.paver().ScreedFrontOffset(), 0.0);
  }
}

TEST(DualPaverRadiusSteering, PowerPaverRadiiTurnWhenPavingAgainstTheStationing)
{
  struct Case {
    const char* label;
    double leftOffset; // the left side's offset from the centre line (the right one's is minus it)
    double turn;       // added to the alignment's azimuth
    double sign;
  };
  const double pi = std::acos(-1.0);
  const Case cases[] = {{"with", -1.5, 0.0, 1.0}, {"against", 1.5, pi, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SteeringPaver s(steeringtest::ArcRoad(), L"Power Paver");
    s.paver().Screed()->SetLength(2.0);
    const double station = steeringtest::kLead + 30.0;
    const CGeoPoint right = steeringtest::OnArc(station, -c.leftOffset);
    s.SteerAt(steeringtest::OnArc(station, c.leftOffset), steeringtest::ArcAzimuth(station) + c.turn, &right);
    ASSERT_EQ(s.track->radiiCalls, 1);
    EXPECT_NEAR(s.track->radii[1], c.sign * steeringtest::kRadius, 1e-6);
    EXPECT_NEAR(s.track->radii[3], c.sign * steeringtest::kRadius, 1e-6);
  }
}

TEST(DualPaverRadiusSteering, TheSteeringStepDrivesTheInserter)
{
  SteeringPaver s(steeringtest::StraightRoad());
  s.paver().SetInsertPoints({{10.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}});
  // The first step at 25 passes two points but only finds its place.
  for (double station : {25.0, 26.0, 31.0, 32.0, 41.0})
    s.SteerAt(steeringtest::OnLead(station, -1.5));
  EXPECT_EQ(s.gplus->bars_, (std::vector<int>{3, 4}));
  EXPECT_NEAR(s.paver().DistanceToNextInsert(), 2e-308, 0.0);
}

// The bars reach the machine controller's end of the CAN emulator's link: one insert-bars frame
// (0x18FF4308) for each bar passed, its code in the first byte, in the order passed.
TEST(DualPaverRadiusSteering, TheInsertBarFramesGoOutOnTheEmulatorsLink)
{
  // The controller's clock (it outlives the controller) runs on a second between steps (a paver
  // takes far longer between bars): its frame rate limits hold nothing back.
  PaverClock clock;
  SteeringPaver s(steeringtest::StraightRoad());
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  s.gplus->UsePortBase(bus.PortBase());
  s.gplus->SetClock(clock);
  ASSERT_TRUE(s.gplus->OpenComms());
  s.paver().SetInsertPoints({{10.0, 1}, {20.0, 2}, {30.0, 3}, {40.0, 4}});
  for (double station : {25.0, 26.0, 31.0, 32.0, 41.0}) {
    clock.tick += 1000;
    s.SteerAt(steeringtest::OnLead(station, -1.5));
  }
  std::vector<int> codes;
  for (const tagCAN_PACKET& frame : bus.Drain())
    if ((frame.id & 0x1FFFFFFF) == 0x18FF4308)
      codes.push_back(frame.data[0]);
  s.gplus->CloseComms();
  EXPECT_EQ(s.gplus->bars_, (std::vector<int>{3, 4}));
  EXPECT_EQ(codes, (std::vector<int>{3, 4}));
}

TEST(DualPaverRadiusSteering, WithoutARoadTheSteeringStops)
{
  SteeringPaver s(nullptr);
  s.SteerAt(steeringtest::OnLead(50.0, -1.5));
  EXPECT_EQ(s.gplus->steeringStops, 1);
  EXPECT_EQ(s.track->radiiCalls, 0);
}

TEST(DualPaverRadiusSteering, WirtgenSPRadiiAndStationsTurnWhenPavingAgainstTheStationing)
{
  // The screed's mid edge on the centre line at station 130 of the arc, the point 2 m (the
  // screed's length) ahead of it on the tangent.
  const double pi = std::acos(-1.0);
  const double r = steeringtest::kRadius;
  const double ahead = r * std::atan(2.0 / r);
  struct Case {
    const char* label;
    double leftOffset, turn, sign;
  };
  const Case cases[] = {{"with", -1.5, 0.0, 1.0}, {"against", 1.5, pi, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SteeringPaver s(steeringtest::ArcRoad(), L"Wirtgen SP", L"4Track");
    ASSERT_NE(s.sp, nullptr);
    s.paver().Screed()->SetLength(2.0);
    s.paver().CurrentPropulsion()->SetAdditionalSteerOffset(0.25);
    const double station = steeringtest::kLead + 30.0;
    const CGeoPoint right = steeringtest::OnArc(station, -c.leftOffset);
    s.SteerAt(steeringtest::OnArc(station, c.leftOffset), steeringtest::ArcAzimuth(station) + c.turn, &right);
    EXPECT_EQ(s.sp->identifications, 1);
    ASSERT_EQ(s.sp->radii.size(), 2u);
    ASSERT_EQ(s.sp->stations.size(), 2u);
    EXPECT_EQ(s.sp->radii[0].first, 4);
    EXPECT_NEAR(s.sp->radii[0].second, c.sign * (r - 0.25), 1e-6);
    EXPECT_EQ(s.sp->stations[0].first, 4);
    EXPECT_NEAR(s.sp->stations[0].second, station + c.sign * ahead, 1e-6);
    EXPECT_EQ(s.sp->radii[1].first, 5);
    EXPECT_NEAR(s.sp->radii[1].second, c.sign * (r - 0.25), 1e-6);
    EXPECT_EQ(s.sp->stations[1].first, 5);
    EXPECT_NEAR(s.sp->stations[1].second, station, 1e-6);
    EXPECT_TRUE(s.sp->elevations.empty());
  }
}

TEST(DualPaverRadiusSteering, WirtgenSPWithoutBothPositionsHoldsTheElevations)
{
  SteeringPaver s(steeringtest::ArcRoad(), L"Wirtgen SP", L"4Track");
  s.paver().fixedSecondary->valid = false;
  s.paver().fixedPrimary->valid = true;
  CGeoPoint point = steeringtest::OnArc(130.0, -1.5);
  s.paver().CalcSteering(point);
  EXPECT_TRUE(s.sp->radii.empty());
  EXPECT_EQ(s.sp->elevations, (std::vector<std::pair<int, double>>{{0, 0.0}, {1, 0.0}, {3, 0.0}, {4, 0.0}}));
  EXPECT_EQ(s.sp->elevationSends, 1);
}

// Position passes on the machine's event thread along a straight road over a level design: the
// steering step reaches the Gomaco G+ with the straight's curvature, the machine's stationing and
// the design under the screed's primary point, and the controller's curvature frames go out on
// the CAN emulator's link carrying the straight's limit.
TEST(DualPaverRadiusSteering, PositionPassesOnTheEventThreadSteerTheGomacoGPlus)
{
  SteeringPaver s(steeringtest::StraightRoad());
  auto* plane = new CGeoPlane;
  plane->SetSlopingPlane(geo_nee{steeringtest::kN0, steeringtest::kE0, 100.0}, 0.0, 0.0, 0.0);
  CGeoSurface design(plane, geosurf_Plane);
  TestPaver& paver = s.paver();
  paver.SetElevationSurface(&design, false);
  // The design the Gomaco G+ is sent is the propulsion's own.
  paver.CurrentPropulsion()->SetElevationSurface(&design, false);
  paver.fixedPrimary->position = steeringtest::OnLead(50.0, -1.5);
  paver.fixedSecondary->position = steeringtest::OnLead(50.0, 1.5);
  paver.fixedPrimary->valid = true;
  paver.fixedSecondary->valid = true;
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  s.gplus->UsePortBase(bus.PortBase());
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  paver.SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(paver.OpenComms() || paver.EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return paver.EventThreadRunning(); }, std::chrono::seconds(30)));
  ::SetEvent(paver.PositionEvent());
  const bool steered = testsupport::WaitFor([&] { return s.gplus->curvatureSends.load() >= 2; }, std::chrono::seconds(30));
  paver.ShutDownEventThread(false);
  paver.CloseComms();
  paver.SetElevationSurface(nullptr, false);
  paver.CurrentPropulsion()->SetElevationSurface(nullptr, false);
  ASSERT_TRUE(steered);
  EXPECT_EQ(s.gplus->curvatures[0].position, 5);
  EXPECT_DOUBLE_EQ(s.gplus->curvatures[0].radius, -327.68);
  EXPECT_EQ(s.gplus->curvatures[1].position, 4);
  EXPECT_DOUBLE_EQ(s.gplus->curvatures[1].radius, -327.68);
  ASSERT_FALSE(s.gplus->stations.empty());
  EXPECT_EQ(s.gplus->stations.front().first, 5);
  EXPECT_NEAR(s.gplus->stations.front().second, 50.0, 1e-6);
  ASSERT_FALSE(s.gplus->designs.empty());
  EXPECT_EQ(s.gplus->designs.front().first, 5);
  EXPECT_NEAR(s.gplus->designs.front().second, 100.0, 1e-9);
  // The front (0x519) and rear (0x518) curvature frames: the first curvature in hundredths, its
  // limit -32767 for a straight, low byte first.
  int curvatureFrames = 0;
  for (const tagCAN_PACKET& frame : bus.Drain()) {
    if ((frame.id & 0xFFF) != 0x518 && (frame.id & 0xFFF) != 0x519)
      continue;
    ++curvatureFrames;
    EXPECT_EQ(frame.data[4], 0x01);
    EXPECT_EQ(frame.data[5], 0x80);
  }
  EXPECT_GE(curvatureFrames, 2);
}

} // namespace
