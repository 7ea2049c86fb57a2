// The steering geometry of the propulsion base on straight, arc and spiral roads read from their
// RD3 images: front, middle and rear cross-track with the soft wands, the steering azimuth at the
// control or the steer point, the smoothing of the look-ahead lengths and of the control point
// near a curve, the radius at the next transition and at the soft wand, the leg-angle ramps into
// and out of a curve, the transition-length adjustment, the steering road shared by every
// propulsion, and the offsets changed by another thread while steering runs.
#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <thread>

using namespace steeringtest;
using implementtest::EmptyMachineFile;

namespace {

using implementtest::kPi;
constexpr double kClose = 1e-6;

// The error DoubleCrossTrack gives at a look-ahead point `length` along a heading turned by
// `turn` from a straight alignment: the chord between the point and where it would lie on the
// alignment, plus the skew, signed by the side the heading turns to and combined with the
// control point's error e0.
double ChordError(double e0, double length, double turn, double skew)
{
  double error = 2.0 * std::fabs(length) * std::sin(std::fabs(turn) / 2) + skew;
  const double relative = std::fmod(turn + 2 * kPi, 2 * kPi);
  if (relative < kPi)
    error = -error;
  return length >= 0.0 ? e0 - error : error + e0;
}

struct Outputs {
  double front = -7, middle = -7, rear = -7, frontStation = -7, middleStation = -7, rearStation = -7, radius = -7;
  bool ok = false;
};

Outputs Steer(CPropulsion& p, CGeoPoint at, double heading, bool frontAndRear, double frontScale = 1.0)
{
  Outputs o;
  o.ok = p.DoubleCrossTrack(at, heading, o.front, o.middle, o.rear, o.frontStation, o.middleStation,
                            o.rearStation, o.radius, frontScale, 1.0, 1.0, 1.0, frontAndRear);
  return o;
}

class SteeringGeometry : public ::testing::Test {
protected:
  void SetUp() override
  {
    CPropulsion::ForgetLastSteeringRoad();
    file = EmptyMachineFile();
    straight = StraightRoad();
    arc = ArcRoad();
    spiral = SpiralRoad();
    ASSERT_TRUE(straight && arc && spiral);
  }
  void TearDown() override { CPropulsion::ForgetLastSteeringRoad(); }

  // A four-track propulsion (steering azimuth at the control point) on `road` with the soft wands.
  std::unique_ptr<C4Track> Track(CGeoRoad* road, double front, double rear, double inRadius = 3.0)
  {
    auto track = std::make_unique<C4Track>(*file);
    track->SetSteeringSurface(road, false);
    track->SetSoftWand(front);
    track->SetRearSoftWand(rear);
    track->SetSoftWandInRadius(inRadius);
    track->SetRearSoftWandInRadius(inRadius);
    return track;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoRoad> straight, arc, spiral;
};

} // namespace

TEST_F(SteeringGeometry, FrontAndRearErrorsOnAStraightFollowTheHeadingGeometry)
{
  struct Case {
    double offset, turn, skew, front, rear;
    bool frontAndRear, crossTrackOnly;
  } cases[] = {
      {0.4, 0.0, 0.0, 5.0, 2.0, true, false},   {0.4, 0.1, 0.0, 5.0, 2.0, true, false},
      {-0.3, -0.2, 0.05, 6.0, 3.0, true, false}, {0.2, 0.15, 0.02, 5.0, -2.5, true, false},
      {0.2, 0.15, 0.02, 5.0, 2.0, false, false}, {0.4, 0.1, 0.03, 5.0, 2.0, true, true},
      {-0.6, -0.05, 0.0, 4.0, 1.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.turn << " " << c.frontAndRear << c.crossTrackOnly);
    auto track = Track(straight.get(), c.front, c.rear);
    track->SetSteeringSkew(c.skew);
    if (c.crossTrackOnly)
      track->SetCrossTrackOnly(true);
    const Outputs o = Steer(*track, OnLead(50.0, c.offset), c.turn, c.frontAndRear);
    ASSERT_TRUE(o.ok);
    EXPECT_NEAR(o.frontStation, 50.0 + c.front * std::cos(c.turn), kClose);
    if (c.crossTrackOnly) {
      EXPECT_NEAR(o.front, c.offset + c.front * std::sin(c.turn) + c.skew, kClose);
    } else {
      EXPECT_NEAR(o.front, ChordError(c.offset, c.front, c.turn, c.skew), kClose);
    }
    if (!c.frontAndRear) {
      EXPECT_NEAR(o.rear, c.offset, kClose);
      EXPECT_NEAR(o.rearStation, 50.0, kClose);
      EXPECT_EQ(o.middle, -7); // single mode leaves the middle outputs alone
      EXPECT_EQ(o.middleStation, -7);
      continue;
    }
    EXPECT_NEAR(o.middle, c.offset, kClose);
    EXPECT_NEAR(o.middleStation, 50.0, kClose);
    EXPECT_NEAR(o.rearStation, 50.0 + c.rear * std::cos(c.turn), kClose);
    if (c.crossTrackOnly)
      EXPECT_NEAR(o.rear, c.offset + c.rear * std::sin(c.turn) - c.skew, kClose);
    else
      EXPECT_NEAR(o.rear, ChordError(c.offset, c.rear, c.turn, c.skew), kClose);
    EXPECT_EQ(o.radius, kStraight);
    EXPECT_NEAR(track->StationCL(), 50.0, kClose);
  }
}

TEST_F(SteeringGeometry, AgainstTheStationingTheErrorsAndTheAzimuthTurnRound)
{
  auto track = Track(straight.get(), 5.0, 2.0);
  const Outputs o = Steer(*track, OnLead(50.0, 0.4), kPi, true);
  ASSERT_TRUE(o.ok);
  EXPECT_TRUE(track->TravellingAgainstStationing());
  EXPECT_NEAR(o.middle, -0.4, kClose);
  EXPECT_NEAR(o.front, -0.4, kClose);
  EXPECT_NEAR(o.frontStation, 45.0, kClose);
  EXPECT_NEAR(track->AzimuthCL(), kPi, kClose);
  EXPECT_NEAR(track->FrontAzimuth(), kPi, kClose);
}

TEST_F(SteeringGeometry, CrossTrackIsTheSingleModeWithTheRearAsReference)
{
  auto track = Track(straight.get(), 5.0, 2.0);
  track->SetRearSoftWand(-3.0);
  double front = 0, reference = 0, frontStation = 0, referenceStation = 0, radius = 0;
  CGeoPoint at = OnLead(80.0, -0.25);
  ASSERT_TRUE(track->CrossTrack(at, 0.1, front, reference, frontStation, referenceStation, radius, 2.0, 1.0));
  const Outputs single = Steer(*track, at, 0.1, false, 2.0);
  EXPECT_EQ(front, single.front);
  EXPECT_EQ(reference, single.rear);
  EXPECT_EQ(frontStation, single.frontStation);
  EXPECT_EQ(referenceStation, single.rearStation);
  EXPECT_NEAR(reference, -0.25, kClose);
  EXPECT_NEAR(referenceStation, 80.0, kClose);
  EXPECT_NEAR(frontStation, 80.0 + 10.0 * std::cos(0.1), kClose); // the front scale doubles the wand
}

TEST_F(SteeringGeometry, WithoutAStationEveryOutputIsZeroAndTheWandsLieAlongTheHeading)
{
  struct Case {
    CGeoRoad* road;
    double station;
    bool extrapolate;
    bool ok;
  } cases[] = {
      {nullptr, 50.0, false, false},
      {straight.get(), 200.0, false, false}, // at the road's end without extrapolation
      {straight.get(), 260.0, false, false},
      {straight.get(), 199.0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    auto track = Track(c.road, -4.0, -3.0);
    const Outputs o = Steer(*track, OnLead(c.station, 0.5), 0.0, true);
    EXPECT_EQ(o.ok, c.ok);
    if (c.ok)
      continue;
    for (double v : {o.front, o.middle, o.rear, o.frontStation, o.middleStation, o.rearStation, o.radius})
      EXPECT_EQ(v, 0.0);
    if (c.road) { // the failure path places the look-ahead points from the given point
      CGeoPoint front = track->FrontSoftWandPoint(), rear = track->RearSoftWandPoint();
      EXPECT_NEAR(front.Northing(), kN0 + c.station - 4.0, kClose);
      EXPECT_NEAR(rear.Northing(), kN0 + c.station - 3.0, kClose);
    }
  }
}

TEST_F(SteeringGeometry, ANegativeSoftWandLooksBehindTheRearOneOnlyInFrontAndRearMode)
{
  struct Case {
    bool frontAndRear;
    double frontAt, rearAt; // northing from the control point
  } cases[] = {{true, -4.0, -3.0}, {false, -4.0, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frontAndRear);
    auto track = Track(straight.get(), -4.0, -3.0);
    ASSERT_TRUE(Steer(*track, OnLead(60.0, 0.0), 0.0, c.frontAndRear).ok);
    CGeoPoint front = track->FrontSoftWandPoint(), rear = track->RearSoftWandPoint();
    EXPECT_NEAR(front.Northing() - (kN0 + 60.0), c.frontAt, kClose);
    EXPECT_NEAR(rear.Northing() - (kN0 + 60.0), c.rearAt, kClose);
  }
}

TEST_F(SteeringGeometry, OnAnArcTheRadiusIsThatOfTheSteeringLine)
{
  struct Case {
    double offset, additional, radius, middle;
  } cases[] = {{0.5, 0.0, kRadius, 0.5}, {0.5, 1.0, kRadius - 1.0, -0.5}, {-2.0, -1.5, kRadius + 1.5, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.additional);
    auto track = Track(arc.get(), 5.0, 2.0);
    track->SetAdditionalSteerOffset(c.additional);
    const Outputs o = Steer(*track, OnArc(130.0, c.offset), ArcAzimuth(130.0), true);
    ASSERT_TRUE(o.ok);
    EXPECT_NEAR(o.radius, c.radius, 1e-6);
    EXPECT_NEAR(o.middle, c.middle, 1e-6);
    EXPECT_NEAR(o.middleStation, 130.0, 1e-6);
    EXPECT_EQ(track->CurrentHorizontalElement(), 1);
  }
}

TEST_F(SteeringGeometry, TheSteeringAzimuthIsTakenAtTheControlPointUnlessATwoTrackLooksAhead)
{
  // The azimuth of the arc at the foot of a point: the direction from the arc's centre.
  auto footAzimuth = [](CGeoPoint p) {
    return std::atan2(p.Northing() - (kN0 + kLead), -(p.Easting() - (kE0 + kRadius)));
  };
  const double heading = ArcAzimuth(120.0);
  CGeoPoint at = OnArc(120.0, 0.0);
  CGeoPoint ahead(at.Northing() + 5.0 * std::cos(heading), at.Easting() + 5.0 * std::sin(heading), 100.0);
  struct Case {
    bool twoTrack;
    double offsetAhead, azimuth;
  } cases[] = {
      {false, 5.0, ArcAzimuth(120.0)}, // a four-track takes it at the control point
      {true, 0.0, ArcAzimuth(120.0)},  // an offset ahead of 0 too
      {true, 5.0, footAzimuth(ahead)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.twoTrack << " " << c.offsetAhead);
    std::unique_ptr<CPropulsion> p;
    if (c.twoTrack)
      p = std::make_unique<C2Track>(*file);
    else
      p = std::make_unique<C4Track>(*file);
    p->SetSteeringSurface(arc.get(), false);
    p->SetSteerOffsetAhead(c.offsetAhead);
    ASSERT_TRUE(Steer(*p, at, heading, true).ok);
    EXPECT_NEAR(p->AzimuthCL(), c.azimuth, 1e-6);
  }
}

TEST_F(SteeringGeometry, TheRadiusAtTheNextTransitionIsNeverTheNegativeStraight)
{
  struct Case {
    CGeoRoad* road;
    CGeoPoint at;
    double heading, expected;
  } cases[] = {
      {arc.get(), OnLead(95.0, 0.0), 0.0, kRadius},   // the arc 5 m ahead
      {arc.get(), OnLead(95.0, 0.0), kPi, -kRadius},  // the arc behind, seen the other way
      {straight.get(), OnLead(95.0, 0.0), kPi, kStraight},
      {straight.get(), OnLead(5.0, 0.0), 0.0, kStraight},
      {arc.get(), OnArc(130.0, 0.0), ArcAzimuth(130.0), kStraight}, // in a curve it stays straight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto track = Track(c.road, 5.0, 2.0);
    // The first run records the station at the soft wand that the second one measures from.
    Steer(*track, c.at, c.heading, true);
    ASSERT_TRUE(Steer(*track, c.at, c.heading, true).ok);
    EXPECT_EQ(track->RadiusAtTransition(), c.expected);
  }
}

TEST_F(SteeringGeometry, TheRadiusAtTheSoftWandReadsTheSpiralAhead)
{
  struct Case {
    double station, wand, radius;
  } cases[] = {
      {95.0, 15.0, kSpiralRadius * kSpiralLength / 10.0},
      {90.0, 30.0, kSpiralRadius * kSpiralLength / 20.0},
      {50.0, 10.0, kStraight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    auto track = Track(spiral.get(), 5.0, 2.0, c.wand);
    ASSERT_TRUE(Steer(*track, OnLead(c.station, 0.0), 0.0, true).ok);
    EXPECT_NEAR(track->RadiusAtSoftwand() / c.radius, 1.0, 1e-6);
    EXPECT_EQ(track->StationAtSoftwand(), c.station);
  }
}

TEST_F(SteeringGeometry, TheFrontSoftWandShortensBeforeACurve)
{
  // Straight 6, in curves 3, a smoothing zone from 10 m: the wand reaches at most to the curve,
  // and closer than the difference of the two it takes the curve's value.
  struct Case {
    double station, length;
  } cases[] = {{80.0, 6.0}, {90.0, 6.0}, {95.0, 5.0}, {96.5, 3.5}, {98.0, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    auto track = Track(arc.get(), 6.0, 0.0);
    track->SetControlPointStart(10.0);
    track->SetControlPointLength(20.0);
    ASSERT_TRUE(Steer(*track, OnLead(c.station, 0.0), 0.0, true).ok);
    CGeoPoint front = track->FrontSoftWandPoint();
    EXPECT_NEAR(front.Northing() - (kN0 + c.station), c.length, kClose);
  }
}

TEST_F(SteeringGeometry, TheControlPointMovesAheadNoFurtherThanTheCurve)
{
  struct Case {
    double zoneStart, station, move;
  } cases[] = {{10.0, 80.0, 4.0}, {10.0, 97.5, 2.5}, {0.0, 97.5, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    auto track = Track(arc.get(), 0.0, 0.0);
    track->SetMoveControlPoint(4.0);
    track->SetControlPointStart(c.zoneStart);
    ASSERT_TRUE(Steer(*track, OnLead(c.station, 0.0), 0.0, true).ok);
    CGeoPoint control = track->ControlPoint();
    EXPECT_NEAR(control.Northing() - (kN0 + c.station), c.move, kClose);
  }
}

TEST_F(SteeringGeometry, LegAnglesRampIntoACurveByTheSquareAndOutByTheLogarithm)
{
  // A two-track's left leg (1.5 ahead) on the arc of 50: entry and exit lengths 2, ratio 1.
  const double alpha = std::atan(1.5 / kRadius);
  struct Case {
    double station;
    double correction;
  } cases[] = {
      {97.5, 0.0},
      {98.0, 0.0},
      {98.5, std::pow(0.5 / 2, 2) * alpha},
      {99.0, std::pow(1.0 / 2, 2) * alpha},
      {99.9, std::pow(1.9 / 2, 2) * alpha},
      {157.5, 0.0},
      {158.5, -std::log10(9 * 0.5 / 2 + 1) * alpha},
      {159.0, -std::log10(9 * 1.0 / 2 + 1) * alpha},
      {159.9, -std::log10(9 * 1.9 / 2 + 1) * alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    C2Track track(*file);
    track.SetSteeringSurface(arc.get(), false);
    track.SetSoftWandInRadius(3.0);
    const bool onArc = c.station > kLead;
    CGeoPoint at = onArc ? OnArc(c.station, 0.0) : OnLead(c.station, 0.0);
    const Outputs o = Steer(track, at, onArc ? ArcAzimuth(c.station) : 0.0, true);
    ASSERT_TRUE(o.ok);
    EXPECT_NEAR(track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, o.radius, 0.0, 0.0), c.correction, 1e-9);
    EXPECT_EQ(track.InTransition(), (c.station >= 98.0 && c.station < 100.0) || c.station >= 158.0);
  }
}

TEST_F(SteeringGeometry, BetweenTwoCurvesTheLegAngleMovesLinearlyToTheNextCurvesAngle)
{
  // The left leg (1.5 ahead) nearing the end of the arc of 50 that runs on into one of 100: over
  // half an entry length (2) before the boundary the correction grows linearly, h / L of the
  // change from this curve's angle to the next one's, h = L/2 - the distance to the boundary.
  auto compound = CompoundRoad();
  ASSERT_TRUE(compound);
  const double change = std::atan(1.5 / kSecondRadius) - std::atan(1.5 / kRadius);
  struct Case {
    double station;
    double correction;
  } cases[] = {
      {158.5, 0.0}, // 1.5 before: beyond half the entry length
      {159.0, 0.0}, // at half of it
      {159.5, 0.25 * change},
      {159.9, 0.45 * change},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    C2Track track(*file);
    track.SetSteeringSurface(compound.get(), false);
    track.SetSoftWandInRadius(3.0);
    const Outputs o = Steer(track, OnArc(c.station, 0.0), ArcAzimuth(c.station), true);
    ASSERT_TRUE(o.ok);
    ASSERT_NEAR(o.radius, kRadius, 1e-6);
    EXPECT_NEAR(track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, o.radius, 0.0, 0.0), c.correction, 1e-9);
    EXPECT_TRUE(track.InTransition());
  }
}

TEST_F(SteeringGeometry, WithoutASoftWandInRadiusNoStationIsKeptForTheTransitions)
{
  // Inside the entry ramp (99 m, arc from 100) with a soft wand in radius the ramp applies; the
  // same track then steered at 50 m without one, or in cross-track-only mode, has no station at
  // the soft wand: the transition operations find no distances rather than the old ones.
  struct Case {
    double inRadius;
    bool crossTrackOnly;
  } cases[] = {{0.0, false}, {-1.0, false}, {3.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inRadius << " " << c.crossTrackOnly);
    C2Track track(*file);
    track.SetSteeringSurface(arc.get(), false);
    track.SetSoftWandInRadius(3.0);
    ASSERT_TRUE(Steer(track, OnLead(99.0, 0.0), 0.0, true).ok);
    ASSERT_NE(track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, kStraight, 0.0, 0.0), 0.0);

    track.SetSoftWandInRadius(c.inRadius);
    track.SetCrossTrackOnly(c.crossTrackOnly);
    ASSERT_TRUE(Steer(track, OnLead(50.0, 0.0), 0.0, true).ok);
    EXPECT_EQ(track.StationAtSoftwand(), CPropulsion::kUnset);
    double toEnd = -7, fromStart = -7;
    track.CalcElementDistances(toEnd, fromStart);
    EXPECT_EQ(toEnd, -7);
    EXPECT_EQ(fromStart, -7);
    track.SetCrossTrackOnly(false);
    EXPECT_EQ(track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, kStraight, 0.0, 0.0), 0.0);
    EXPECT_FALSE(track.InTransition());
    // A failed calculation keeps none either.
    track.SetSoftWandInRadius(3.0);
    ASSERT_TRUE(Steer(track, OnLead(99.0, 0.0), 0.0, true).ok);
    ASSERT_FALSE(Steer(track, OnLead(-50.0, 0.0), 0.0, true).ok);
    EXPECT_EQ(track.StationAtSoftwand(), CPropulsion::kUnset);
  }
}

TEST_F(SteeringGeometry, ATransitionOfNoLengthKeepsTheLastRampFactor)
{
  C2Track track(*file);
  track.SetSteeringSurface(arc.get(), false);
  track.SetSoftWandInRadius(3.0);
  ASSERT_TRUE(Steer(track, OnLead(99.0, 0.0), 0.0, true).ok);
  track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, kStraight, 0.0, 0.0);
  const double kept = track.TransitionFactor();
  ASSERT_NEAR(kept, 0.25, 1e-12);
  track.SetTransitionEntryMaxLength(0.0);
  track.SetTransitionExitMaxLength(0.0);
  // At the boundary itself the zone of no length holds the machine: 0/0 would be the ramp.
  const Outputs o = Steer(track, OnLead(kLead, 0.0), 0.0, true);
  ASSERT_TRUE(o.ok);
  const double correction = track.RadiusLegAngleCorrectionScaled(C2Track::kLeftLeg, o.radius, 0.0, 0.0);
  EXPECT_TRUE(std::isfinite(correction));
  EXPECT_EQ(track.TransitionFactor(), kept);
}

TEST_F(SteeringGeometry, TheEntryMaximumSetsBothLengthsAndTheAdjustmentOnlyTheCurrent)
{
  C4Track track(*file);
  track.SetSteeringSurface(arc.get(), false);
  track.SetSoftWandInRadius(3.0);
  track.SetTransitionEntryMaxLength(12.0);
  track.SetTransitionExitMaxLength(12.0);
  EXPECT_EQ(track.TransitionEntryMaxLength(), 12.0);
  EXPECT_EQ(track.TransitionEntryCurrentLength(), 12.0);
  EXPECT_EQ(track.TransitionExitCurrentLength(), 12.0);
  ASSERT_TRUE(Steer(track, OnLead(95.0, 0.0), 0.0, true).ok);

  track.AutoAdjustTransitionLengths(kStraight, 4.0); // not enabled: nothing moves
  EXPECT_EQ(track.TransitionEntryCurrentLength(), 12.0);

  track.SetTransitionAutoAdjustEnabled(true);
  // The arc of 50 ahead: Q = 3 * 50^2 / 4; the entry is held to the leg's reach of 4, the exit to
  // its maximum.
  track.AutoAdjustTransitionLengths(kStraight, 4.0);
  EXPECT_EQ(track.TransitionEntryMaxLength(), 12.0);
  EXPECT_EQ(track.TransitionEntryCurrentLength(), 4.0);
  EXPECT_EQ(track.TransitionExitCurrentLength(), 12.0);
  track.SetTransitionEntryMaxError(0.001); // 0.001 * 1875
  track.SetTransitionExitMaxError(0.001);
  track.AutoAdjustTransitionLengths(kStraight, 4.0);
  EXPECT_NEAR(track.TransitionEntryCurrentLength(), 1.875, 1e-12);
  EXPECT_NEAR(track.TransitionExitCurrentLength(), 1.875, 1e-12);

  // A leg at the steer offset ahead gives nothing to divide by: the lengths stay.
  track.SetSteerOffsetAhead(4.0);
  track.AutoAdjustTransitionLengths(kStraight, 4.0);
  EXPECT_NEAR(track.TransitionEntryCurrentLength(), 1.875, 1e-12);
  EXPECT_NEAR(track.TransitionExitCurrentLength(), 1.875, 1e-12);
  EXPECT_EQ(track.TransitionExitMaxLength(), 12.0);
}

TEST_F(SteeringGeometry, APropulsionRebuiltOnTheSameRoadKeepsItsRoadFeature)
{
  const CPropulsion::RoadFeature edge{L"Edge", 2, 2, 25};
  C4Track first(*file);
  first.SetSteeringSurface(arc.get(), false); // a new road: the centre line
  first.SetRoadFeature(edge);
  first.SetSteeringSurface(arc.get(), false); // the same road keeps the choice
  EXPECT_EQ(first.GetRoadFeature().name, CString(L"Edge"));

  // The machine rebuilt from its file is given the road the old one steered by.
  C4Track rebuilt(*file);
  rebuilt.SetRoadFeature(edge);
  rebuilt.SetSteeringSurface(arc.get(), false);
  EXPECT_EQ(rebuilt.GetRoadFeature().name, CString(L"Edge"));
  rebuilt.SetSteeringSurface(straight.get(), false);
  EXPECT_EQ(rebuilt.GetRoadFeature().name, CString(CPropulsion::kCentreLineName));

  // Once the designs are dropped, any road is a change.
  CPropulsion::ForgetLastSteeringRoad();
  C4Track fresh(*file);
  fresh.SetRoadFeature(edge);
  fresh.SetSteeringSurface(arc.get(), false);
  EXPECT_EQ(fresh.GetRoadFeature().type, CPropulsion::kCentreLineType);
}

TEST_F(SteeringGeometry, AnotherRoadBuiltWhereAFreedOneLayIsADifferentRoad)
{
  std::vector<std::uint8_t> arcImage, straightImage;
  ASSERT_TRUE(arc->WriteToMemory(arcImage) && straight->WriteToMemory(straightImage));
  alignas(CGeoRoad) unsigned char place[sizeof(CGeoRoad)];
  auto readAt = [&](const std::vector<std::uint8_t>& image) {
    auto* road = new (place) CGeoRoad();
    georoad_Error error{};
    EXPECT_TRUE(road->ReadFromMemory(image.data(), image.size(), &error));
    return road;
  };
  const CPropulsion::RoadFeature edge{L"Edge", 2, 2, 25};
  CGeoRoad* first = readAt(arcImage);
  {
    C4Track old(*file);
    old.SetSteeringSurface(first, false);
  }
  first->~CGeoRoad();
  // The same design read again at the same place is the same road; another design is not.
  const struct {
    const std::vector<std::uint8_t>* image;
    bool keeps;
  } cases[] = {{&arcImage, true}, {&straightImage, false}};
  for (const auto& c : cases) {
    CGeoRoad* road = readAt(*c.image);
    ASSERT_EQ(static_cast<void*>(road), static_cast<void*>(first));
    C4Track rebuilt(*file);
    rebuilt.SetRoadFeature(edge);
    rebuilt.SetSteeringSurface(road, false);
    EXPECT_EQ(rebuilt.GetRoadFeature().name, c.keeps ? CString(L"Edge") : CString(CPropulsion::kCentreLineName));
    rebuilt.SetSteeringSurface(nullptr, false);
    road->~CGeoRoad();
  }
}

TEST_F(SteeringGeometry, OffsetsChangedWhileSteeringAreReadWhole)
{
  // Cross-track only on the straight: the front and rear errors are measured at their own points
  // with the additional steer offset taken off again, and the skew added ahead and taken off
  // behind. Read once per pass, the additional offset cancels: front - middle and middle - rear
  // are the skew whatever the other thread writes; read again at each use, they would jump by
  // the 1 m it flips between.
  constexpr double kSkew = 0.25;
  auto track = Track(straight.get(), 5.0, 2.0);
  track->SetCrossTrackOnly(true);
  track->SetSteeringSkew(kSkew);
  std::atomic<bool> stop{false};
  std::atomic<int> changes{0};
  std::thread ui([&] {
    for (int i = 0; !stop.load(); ++i) {
      track->SetAdditionalSteerOffset((i % 2) ? 1.0 : 0.0);
      changes.fetch_add(1);
    }
  });
  for (int i = 0; i < 400 || changes.load() < 10; ++i) {
    const Outputs o = Steer(*track, OnLead(50.0, 0.5), 0.0, true);
    ASSERT_TRUE(o.ok);
    const bool shifted = std::fabs(o.middle + 0.5) < 1e-9;
    EXPECT_TRUE(shifted || std::fabs(o.middle - 0.5) < 1e-9) << o.middle;
    EXPECT_NEAR(o.front - o.middle, kSkew, 1e-9) << o.middle;
    EXPECT_NEAR(o.middle - o.rear, kSkew, 1e-9) << o.middle;
  }
  stop = true;
  ui.join();
  // Outside the race the same holds for each value alone.
  for (double additional : {0.0, 1.0}) {
    track->SetAdditionalSteerOffset(additional);
    const Outputs o = Steer(*track, OnLead(50.0, 0.5), 0.0, true);
    ASSERT_TRUE(o.ok);
    EXPECT_NEAR(o.middle, 0.5 - additional, 1e-9);
    EXPECT_NEAR(o.front, 0.5 - additional + kSkew, 1e-9);
    EXPECT_NEAR(o.rear, 0.5 - additional - kSkew, 1e-9);
  }
}

// Two machines steering on two threads share the last steering road: each change is made whole
// under its lock (run under the thread sanitizer too), and afterwards the rule still holds.
TEST_F(SteeringGeometry, TwoMachinesChangingRoadsOnTwoThreadsShareTheLastRoad)
{
  // Built here: the machine file is read on one thread; each machine has roads of its own, so
  // that the last steering road is all the two threads share.
  auto otherArc = ArcRoad(), otherStraight = StraightRoad();
  ASSERT_TRUE(otherArc && otherStraight);
  C4Track one(*file), other(*file);
  auto drive = [&](C4Track& track, CGeoRoad* a, CGeoRoad* b) {
    for (int i = 0; i < 200; ++i) {
      track.SetSteeringSurface(i % 2 == 0 ? a : b, false);
      track.SetRoadFeature({L"Edge", 2, 2, 25});
      (void)track.GetRoadFeature();
    }
  };
  std::thread first(drive, std::ref(one), arc.get(), straight.get());
  std::thread second(drive, std::ref(other), otherStraight.get(), otherArc.get());
  first.join();
  second.join();
  C4Track after(*file);
  after.SetSteeringSurface(arc.get(), false);
  after.SetRoadFeature({L"Edge", 2, 2, 25});
  after.SetSteeringSurface(arc.get(), false);
  EXPECT_EQ(after.GetRoadFeature().name, CString(L"Edge"));
  after.SetSteeringSurface(straight.get(), false);
  EXPECT_EQ(after.GetRoadFeature().name, CString(CPropulsion::kCentreLineName));
}

TEST_F(SteeringGeometry, TheDistanceToTheTransitionRunsInTheDirectionOfTravel)
{
  struct Case {
    CGeoPoint at;
    double heading, radius, distance;
  } cases[] = {
      {OnLead(95.0, 0.0), 0.0, kStraight, 5.0},
      {OnLead(95.0, 0.0), kPi, kStraight, 95.0},
      {OnArc(130.0, 0.0), ArcAzimuth(130.0), kRadius, 30.0},
      {OnArc(140.0, 0.0), ArcAzimuth(140.0) + kPi, -kRadius, 40.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    auto track = Track(arc.get(), 5.0, 2.0);
    ASSERT_TRUE(Steer(*track, c.at, c.heading, true).ok);
    double radius = 0.0, distance = 0.0;
    CGeoPoint at = c.at;
    track->RadiusDistanceToTransition(at, radius, distance);
    EXPECT_NEAR(radius, c.radius, 1e-6);
    EXPECT_NEAR(distance, c.distance, 1e-6);
  }
  C4Track roadless(*file);
  double radius = 7.0, distance = 7.0;
  CGeoPoint at = OnLead(95.0, 0.0);
  roadless.RadiusDistanceToTransition(at, radius, distance);
  EXPECT_EQ(radius, 7.0);
  EXPECT_EQ(distance, 7.0);
}
