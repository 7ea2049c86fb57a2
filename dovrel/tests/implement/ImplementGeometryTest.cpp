// The implement's geometry in closed form: the slope conversions between a rotated implement and
// the machine, the frame that UpdateTrans builds (headings, cross and main slope), and the edge
// points each side and antenna choice registers.
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace implementtest;

namespace {


const double kSlopes[] = {-0.35, -0.1, -0.004, 0.0, 0.02, 0.15, 0.4};
// Rotations away from a quarter turn, both ways and beyond it.
const double kRotations[] = {-2.9, -1.2, -0.5, -0.01, 0.3, 1.0, 1.4, 2.5};

CGeoPoint Transformed(CGeo7PTrans& trans, double north, double east, double elev)
{
  CGeoPoint p(north, east, elev);
  p.GridTransform(trans);
  return p;
}

class ImplementGeometry : public ::testing::Test {
protected:
  std::unique_ptr<CXMLMachineFile> file_ = EmptyMachineFile();
};

} // namespace

TEST(SlopeConversion, PerpendicularToTrueIsTheSlopeOfThePlaneAlongTheRotatedDirection)
{
  for (double m : kSlopes)
    for (double p : kSlopes)
      for (double r : kRotations) {
        const double expected = std::atan(std::sin(r) * std::tan(m) + std::cos(r) * std::tan(p));
        EXPECT_NEAR(CImplement::Perp2TrueSlope(p, m, r), expected, kTight) << m << " " << p << " " << r;
      }
}

TEST(SlopeConversion, TrueToPerpendicularInvertsIt)
{
  for (double m : kSlopes)
    for (double t : kSlopes)
      for (double r : kRotations) {
        const double expected = std::atan((std::tan(t) - std::sin(r) * std::tan(m)) / std::cos(r));
        const double perpendicular = CImplement::True2PerpSlope(t, m, r);
        EXPECT_NEAR(perpendicular, expected, kTight) << m << " " << t << " " << r;
        EXPECT_NEAR(CImplement::Perp2TrueSlope(perpendicular, m, r), t, kTight) << m << " " << t << " " << r;
      }
}

TEST(SlopeConversion, NoRotationReturnsTheSlopeUnchanged)
{
  for (double s : {0.3, -0.2, kUnset}) {
    EXPECT_EQ(CImplement::Perp2TrueSlope(s, 0.25, 0.0), s);
    EXPECT_EQ(CImplement::True2PerpSlope(s, 0.25, 0.0), s);
  }
}

TEST(SlopeConversion, AQuarterTurnLeavesNoPlaneAndGivesTheUnsetValueNotANumber)
{
  for (double r : {kPi / 2, -kPi / 2}) {
    const double perpendicular = CImplement::True2PerpSlope(0.05, 0.1, r);
    EXPECT_EQ(perpendicular, kUnset) << r;
    // The other way round the plane exists: along the heading the slope is the main slope.
    EXPECT_NEAR(CImplement::Perp2TrueSlope(0.05, 0.1, r), r > 0 ? 0.1 : -0.1, kTight);
  }
}

TEST(SlopeConversion, SensorAnglesAreBroughtIntoOneTurn)
{
  const struct {
    double in, out;
  } cases[] = {{0.5, 0.5}, {kPi + 0.25, -kPi + 0.25}, {-kPi - 0.25, kPi - 0.25}, {kPi, kPi}, {-kPi, -kPi}};
  for (const auto& c : cases)
    EXPECT_NEAR(CImplement::NormaliseSensorAngle(c.in), c.out, kTight) << c.in;
}

TEST_F(ImplementGeometry, AtHeadingEastAPointAheadLiesEastAndAPointToTheRightLiesSouth)
{
  PlainImplement implement(L"Blade", *file_);
  implement.CalcHeading(kPi / 2);
  CGeoPoint position(100.0, 200.0, 10.0);
  implement.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
  CGeoPoint ahead = Transformed(implement.Trans(), 1.0, 0.0, 0.0);
  EXPECT_NEAR(ahead.Northing(), 100.0, kTight);
  EXPECT_NEAR(ahead.Easting(), 201.0, kTight);
  EXPECT_NEAR(ahead.Elevation(), 10.0, kTight);
  CGeoPoint right = Transformed(implement.Trans(), 0.0, 1.0, 0.0);
  EXPECT_NEAR(right.Northing(), 99.0, kTight);
  EXPECT_NEAR(right.Easting(), 200.0, kTight);
}

TEST_F(ImplementGeometry, ACrossSlopeAloneGivesTheEdgeThatGradeFromLeftToRight)
{
  for (double heading : {0.0, 1.1, 4.0})
    for (double c : {-0.2, 0.03, 0.3}) {
      PlainImplement implement(L"Blade", *file_);
      implement.CalcHeading(heading);
      implement.SetDesign(c, 0.0);
      CGeoPoint position(5.0, 5.0, 1.0);
      implement.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
      CGeoLine edge;
      ASSERT_TRUE(implement.Edge(edge, true));
      EXPECT_NEAR(edge.GeoidGrade(), c, kTight) << heading << " " << c;
      EXPECT_NEAR(edge.GridAzimuth(), std::fmod(heading + kPi / 2, 2 * kPi), kTight);
    }
}

TEST_F(ImplementGeometry, AMainSlopeAloneRaisesAPointAheadAtThatGrade)
{
  for (double heading : {0.0, 2.0})
    for (double m : {-0.25, 0.1}) {
      SCOPED_TRACE(::testing::Message() << heading << " " << m);
      PlainImplement blade(L"Blade", *file_);
      blade.CalcHeading(heading);
      blade.SetDesign(0.0, m);
      CGeoPoint position(0.0, 0.0, 0.0);
      blade.UpdateTrans(position, L"", 0.0, 0.0, false, 0.0, 0.0);
      CGeoLine bladeLine(Transformed(blade.Trans(), 0, 0, 0), Transformed(blade.Trans(), 1, 0, 0));
      EXPECT_NEAR(bladeLine.GeoidGrade(), m, kTight);
      EXPECT_NEAR(bladeLine.GridAzimuth(), heading, kTight);

      CExcavatorBucket bucket(L"Bucket", *file_);
      bucket.UpdateTrans(position, L"", m, 0.0, false, heading, 0.0);
      CGeoLine bucketLine(Transformed(bucket.Trans(), 0, 0, 0), Transformed(bucket.Trans(), 1, 0, 0));
      EXPECT_NEAR(bucketLine.GeoidGrade(), m, kTight);
      EXPECT_NEAR(bucketLine.GridAzimuth(), heading, kTight);
    }
}

TEST_F(ImplementGeometry, EdgePointsFollowTheSideAndTheAntennaChoice)
{
  // Width 2, sensor 0.5 above, 0.2 ahead, 0.1 right, wear 0.05.
  const struct {
    bool virtualAntenna, right;
    const wchar_t* primary;
    geo_nee left, middle, rightEdge;
  } cases[] = {
      {false, false, L"Implement Left", {-0.2, -0.1, -0.45}, {-0.2, 0.9, -0.45}, {-0.2, 1.9, -0.45}},
      {false, true, L"Implement Right", {-0.2, -2.1, -0.45}, {-0.2, -1.1, -0.45}, {-0.2, -0.1, -0.45}},
      {true, false, L"Implement Left", {0, -1, 0.05}, {0, 0, 0.05}, {0, 1, 0.05}},
      {true, true, L"Implement Right", {0, -1, 0.05}, {0, 0, 0.05}, {0, 1, 0.05}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.virtualAntenna << " " << c.right);
    PlainImplement implement(L"Blade", *file_);
    implement.SetRightSidePrimary(c.right);
    implement.SetUseVirtualAntenna(c.virtualAntenna);
    implement.SetWidth(2.0);
    implement.SetWearAdjustment(0.05);
    implement.ChangeSensorOffset(0.5, 0.2, 0.1);
    const std::pair<const wchar_t*, geo_nee> expected[] = {
        {CImplement::kLeft, c.left}, {CImplement::kMiddle, c.middle}, {CImplement::kRight, c.rightEdge}};
    for (const auto& [name, at] : expected) {
      CGeoPoint p;
      ASSERT_TRUE(implement.GetPOI(name, p, false)) << name;
      EXPECT_NEAR(p.Northing(), at.north, kTight) << name;
      EXPECT_NEAR(p.Easting(), at.east, kTight) << name;
      EXPECT_NEAR(p.Elevation(), at.elev, kTight) << name;
    }
  }
}

TEST_F(ImplementGeometry, TheFirstPrimaryStaysAndUnknownNamesAreRefused)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(2.0);
  implement.ChangeSensorOffset(0.5, 0.0, 0.0);
  EXPECT_EQ(implement.GetPrimaryPOIName(), CImplement::kLeft);
  EXPECT_EQ(implement.GetPrimaryPOIStringID(), CImplement::kLeftStringId);
  // Registered again with the right side primary: the store keeps the first primary.
  implement.SetRightSidePrimary(true);
  implement.SetupPOIs();
  EXPECT_EQ(implement.GetPrimaryPOIName(), CImplement::kLeft);
  EXPECT_FALSE(implement.SetPrimaryPOI(L"Nowhere"));
  EXPECT_EQ(implement.GetPrimaryPOIName(), CImplement::kLeft);
  EXPECT_TRUE(implement.SetPrimaryPOI(CImplement::kRight));
  std::vector<CString> names;
  EXPECT_EQ(implement.GetPOINames(names), CImplement::kRight);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], CImplement::kLeft);
  EXPECT_EQ(names[1], CImplement::kMiddle);
  EXPECT_EQ(names[2], CImplement::kRight);
}

TEST_F(ImplementGeometry, LorquinOffsetsMoveOnlyTheRegisteredPoints)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(2.0);
  implement.ChangeSensorOffset(0.5, 0.0, 0.0);
  implement.SetLorquinOffsets(0.3, 0.2);
  double above = 0, ahead = 0, right = 0;
  implement.GetSensorOffset(above, ahead, right);
  EXPECT_EQ(above, 0.5);
  EXPECT_EQ(ahead, 0.0);
  EXPECT_EQ(right, 0.0);
  CGeoPoint left;
  ASSERT_TRUE(implement.GetPOI(CImplement::kLeft, left, false));
  EXPECT_NEAR(left.Northing(), -0.3, kTight);
  EXPECT_NEAR(left.Easting(), -0.2, kTight);
}

TEST_F(ImplementGeometry, TheControlOffsetIsClampedToTheImplement)
{
  const struct {
    double offset, clamped;
  } cases[] = {{1.0, 1.0}, {1.001, 1.0}, {-1.0, -1.0}, {-3.0, -1.0}, {0.4, 0.4}};
  for (const auto& c : cases) {
    PlainImplement implement(L"Blade", *file_);
    implement.SetWidth(2.0);
    implement.SetElevControlOffsetFromMidPoint(c.offset);
    implement.CalcReferencePoint();
    EXPECT_EQ(implement.ElevControlOffsetFromMidPoint(), c.clamped) << c.offset;
  }
}

TEST_F(ImplementGeometry, EdgesFromTheOtherSideAreAWidthAway)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(3.0);
  implement.ChangeSensorOffset(0.5, 0.0, 0.0);
  CGeoPoint fromRight, fromLeft;
  ASSERT_TRUE(implement.LeftEdge(fromRight, false, true));
  EXPECT_NEAR(fromRight.Easting(), 0.0, kTight); // right edge at 3, less the width
  ASSERT_TRUE(implement.RightEdge(fromLeft, false, true));
  EXPECT_NEAR(fromLeft.Easting(), 3.0, kTight); // left edge at 0, plus the width
  // Neither "Left from Right" nor "Right from Left" is registered by the base.
  CGeoPoint none;
  EXPECT_FALSE(implement.LeftEdgeFromRight(none, false));
  EXPECT_FALSE(implement.RightEdgeFromLeft(none, false));
}

// An edge worked out from the other one lies where the implement's own edge is, whichever edge
// carries the sensor.
TEST_F(ImplementGeometry, AnEdgeFromTheOtherSideIsTheImplementsOwnEdge)
{
  for (const bool rightPrimary : {false, true}) {
    SCOPED_TRACE(rightPrimary ? "sensor on the right edge" : "sensor on the left edge");
    PlainImplement implement(L"Blade", *file_);
    implement.SetRightSidePrimary(rightPrimary);
    implement.SetWidth(2.5);
    implement.ChangeSensorOffset(1.2, 0.4, 0.3);
    CGeoPoint left, right, leftFromRight, rightFromLeft;
    ASSERT_TRUE(implement.LeftEdge(left, false, false));
    ASSERT_TRUE(implement.RightEdge(right, false, false));
    ASSERT_NEAR(right.Easting() - left.Easting(), 2.5, kTight);
    ASSERT_TRUE(implement.LeftEdge(leftFromRight, false, true));
    ASSERT_TRUE(implement.RightEdge(rightFromLeft, false, true));
    const auto expectAt = [](const char* name, CGeoPoint got, CGeoPoint own) {
      EXPECT_NEAR(got.Northing(), own.Northing(), kTight) << name;
      EXPECT_NEAR(got.Easting(), own.Easting(), kTight) << name;
      EXPECT_NEAR(got.Elevation(), own.Elevation(), kTight) << name;
    };
    expectAt("left", leftFromRight, left);
    expectAt("right", rightFromLeft, right);
  }
}

TEST_F(ImplementGeometry, AnEdgeLineIsSetEvenWhenAnEdgeIsMissing)
{
  PlainImplement implement(L"Blade", *file_);
  implement.SetWidth(2.0);
  implement.ChangeSensorOffset(0.5, 0.0, 0.0);
  implement.RemovePOI(CImplement::kRight); // not a persisted name: stays
  CGeoLine line;
  EXPECT_TRUE(implement.Edge(line, false));
  CGeoPoint moved(7.0, 7.0, 7.0);
  implement.AddPOI(L"Extra", moved, true);
  implement.RemovePOI(L"Extra");
  CGeoPoint gone;
  EXPECT_FALSE(implement.GetPOI(L"Extra", gone, false));
}
