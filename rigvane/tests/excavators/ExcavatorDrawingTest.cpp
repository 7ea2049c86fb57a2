// The excavator's outlines and its views' drawing rules: the plan body and arm widths from the
// boom length, the bucket outline's frame and mirror, the section faces by edge bearing and roll,
// the cutting-edge squares and when a tilting bucket goes behind the arm.
#include "rigvane/excavators/ExcavatorOutlines.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/excavators/ExcavatorCabTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDrawTestPi = 3.14159265358979323846;
constexpr double kDrawTestDegree = kDrawTestPi / 180.0;

struct Extent {
  double minNorth = 1e300, maxNorth = -1e300, minEast = 1e300, maxEast = -1e300;
};

Extent ExtentOf(std::vector<CGeoPoint>& points)
{
  Extent e;
  for (CGeoPoint& p : points) {
    e.minNorth = std::min(e.minNorth, p.Northing());
    e.maxNorth = std::max(e.maxNorth, p.Northing());
    e.minEast = std::min(e.minEast, p.Easting());
    e.maxEast = std::max(e.maxEast, p.Easting());
  }
  return e;
}

TEST(ExcavatorOutlines, SixMetreBoomGivesPlanBodyAndBoomWidths)
{
  ExcavatorOutlineDimensions d;
  d.boomLength = 6.0;
  d.pivotNorth = 0.5; // the body follows the pivot
  d.pivotEast = -0.2;
  std::vector<CGeoPoint> body;
  ExcavatorPlanBodyOutline(d, body);
  ASSERT_EQ(body.size(), 4u);
  const Extent b = ExtentOf(body);
  EXPECT_NEAR(b.maxNorth - b.minNorth, 4.2, 1e-12);
  EXPECT_NEAR(b.maxNorth, 0.5 + 1.8, 1e-12);
  EXPECT_NEAR(b.minNorth, 0.5 - 2.4, 1e-12);
  EXPECT_NEAR(b.maxEast - b.minEast, 3.78, 1e-12);
  EXPECT_NEAR((b.maxEast + b.minEast) / 2.0, -0.2, 1e-12);

  std::vector<CGeoPoint> cab;
  ExcavatorPlanCabOutline(d, cab);
  const Extent c = ExtentOf(cab);
  EXPECT_NEAR(c.minEast, -0.2 - 0.315 * 6.0, 1e-12); // on the left of the body
  EXPECT_NEAR(c.maxEast, -0.2 - 0.105 * 6.0, 1e-12);

  // The plan boom: 0.15 L wide about the pivot-to-stick line, whichever way the line runs.
  std::vector<CGeoPoint> boom;
  ExcavatorPlanArmRectangle(CGeoPoint(0.5, -0.2, 0.0), CGeoPoint(6.2, -0.2, 1.0), 0.15 * d.boomLength, boom);
  ASSERT_EQ(boom.size(), 4u);
  EXPECT_NEAR(boom[3].Easting() - boom[0].Easting(), 0.9, 1e-12);
  EXPECT_NEAR(boom[2].Easting() - boom[1].Easting(), 0.9, 1e-12);
  EXPECT_DOUBLE_EQ(boom[1].Northing(), 6.2);
  EXPECT_DOUBLE_EQ(boom[1].Elevation(), 1.0);
}

TEST(ExcavatorOutlines, SegmentOutlinesScaleWithTheirLengths)
{
  std::vector<CGeoPoint> boom, split, secondary, stick;
  ExcavatorBoomOutline(5.0, false, boom);
  ExcavatorBoomOutline(5.0, true, split);
  ExcavatorSecondaryBoomOutline(2.0, 5.0, secondary);
  ExcavatorStickOutline(3.0, stick);
  ASSERT_EQ(boom.size(), 9u);
  ASSERT_EQ(split.size(), 4u);
  ASSERT_EQ(secondary.size(), 4u);
  ASSERT_EQ(stick.size(), 4u);
  EXPECT_NEAR(boom[4].Northing(), 1.017 * 5.0, 1e-12); // the nose just past the stick pivot
  EXPECT_NEAR(boom[1].Elevation(), 0.25 * 5.0, 1e-12);
  EXPECT_NEAR(split[1].Northing(), 1.08 * 5.0, 1e-12);
  EXPECT_NEAR(secondary[1].Northing(), 1.05 * 2.0, 1e-12); // along by its own length,
  EXPECT_NEAR(secondary[1].Elevation(), 0.06 * 5.0, 1e-12); // across by the boom's
  EXPECT_NEAR(stick[0].Northing(), -0.15 * 3.0, 1e-12);
  for (auto* outline : {&boom, &split, &secondary, &stick})
    for (CGeoPoint& p : *outline)
      EXPECT_EQ(p.Easting(), 0.0);
}

TEST(ExcavatorOutlines, TrackOutlineRunsRoundBothEnds)
{
  ExcavatorOutlineDimensions d;
  d.boomLength = 5.0;
  d.secondaryBoomLength = 1.0;
  d.pivotHeight = 1.5;
  d.pivotElevation = 2.0;
  std::vector<CGeoPoint> track;
  ExcavatorTrackOutline(d, track);
  ASSERT_EQ(track.size(), 17u);
  const double rho = 0.05 * 6.0, ground = 0.5, front = 0.875, rear = front - 3.5;
  EXPECT_NEAR(track[0].Northing(), front, 1e-12);
  EXPECT_NEAR(track[0].Elevation(), ground, 1e-12);
  EXPECT_NEAR(track[1].Northing(), rear, 1e-12);
  EXPECT_NEAR(track[7].Northing(), rear, 1e-12); // the rear half circle's top
  EXPECT_NEAR(track[7].Elevation(), ground + 2.0 * rho, 1e-12);
  EXPECT_NEAR(track[4].Northing(), rear - rho, 1e-12); // its furthest point back
  EXPECT_NEAR(track[8].Elevation(), ground + 2.5 * rho, 1e-12);
  EXPECT_NEAR(track[16].Northing(), front, 1e-12); // back on the ground at the front
  EXPECT_NEAR(track[16].Elevation(), ground, 1e-12);
  EXPECT_NEAR(track[13].Northing(), front + rho, 1e-12);
}

// The bucket outline's tooth point is the attachment frame's origin and its pivot f above; placed
// as the views place it (a quarter turn less the bucket angle about the across axis), the pivot
// lies f back along the bucket angle from the edge.
TEST(ExcavatorOutlines, BucketOutlinePlacedByItsAngleHangsFromItsPivot)
{
  const double f = 1.2, base = 20.0 * kDrawTestDegree;
  std::vector<CGeoPoint> bucket;
  ExcavatorBucketOutline(f, base, false, bucket);
  ASSERT_EQ(bucket.size(), static_cast<std::size_t>(kExcavatorBucketOutlinePoints));
  CGeoPoint& tooth = bucket[kExcavatorBucketToothIndex];
  EXPECT_NEAR(tooth.Northing(), 0.0, 1e-12);
  EXPECT_NEAR(tooth.Elevation(), 0.0, 1e-12);
  EXPECT_NEAR(bucket[0].Northing(), -0.02 * f, 1e-12);
  EXPECT_NEAR(bucket[0].Elevation(), f, 1e-12);
  // The lip is 0.03 f cos A from the tooth, twice listed around its step.
  EXPECT_EQ(bucket[2].Northing(), bucket[4].Northing());
  EXPECT_NEAR(std::hypot(bucket[2].Northing(), bucket[2].Elevation()), 0.03 * f * std::cos(base), 1e-12);
  // The back: six chords of a quarter circle of radius 0.3 f, each 2 * 0.3 f * sin 7.5 degrees.
  for (int k = 7; k < 13; ++k)
    EXPECT_NEAR(std::hypot(bucket[k].Northing() - bucket[k - 1].Northing(),
                           bucket[k].Elevation() - bucket[k - 1].Elevation()),
                0.6 * f * std::sin(7.5 * kDrawTestDegree), 1e-12);

  for (double angle : {-1.2, -0.3, 0.0, 0.7}) {
    CGeo7PTrans place(geo_nee{0.0, 0.0, 0.0}, -(angle + kDrawTestPi / 2.0), 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    geo_nee pivot{};
    bucket[0].GetGrid(pivot);
    place.Transform(pivot);
    EXPECT_NEAR(pivot.north, -f * std::cos(angle) + 0.02 * f * std::sin(angle), 1e-12) << angle;
    EXPECT_NEAR(pivot.elev, -f * std::sin(angle) - 0.02 * f * std::cos(angle), 1e-12) << angle;
  }
}

TEST(ExcavatorOutlines, FlagEightMirrorsTheBucketOutline)
{
  std::vector<CGeoPoint> plain, mirrored;
  ExcavatorBucketOutline(1.0, 0.3, false, plain);
  ExcavatorBucketOutline(1.0, 0.3, true, mirrored);
  ASSERT_EQ(plain.size(), mirrored.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_DOUBLE_EQ(mirrored[i].Northing(), -plain[i].Northing()) << i;
    EXPECT_DOUBLE_EQ(mirrored[i].Easting(), -plain[i].Easting()) << i;
    EXPECT_DOUBLE_EQ(mirrored[i].Elevation(), plain[i].Elevation()) << i;
  }
  EXPECT_GT(plain[1].Northing(), 0.0); // the bucket's side wall bulges ahead of the pivot line
  EXPECT_LT(mirrored[1].Northing(), 0.0);
}

TEST(ExcavatorOutlines, SectionFacesFollowWidthSideAngleAndMirror)
{
  struct Case {
    const char* name;
    DWORD flags;
    double sideAngle;
    double side;  // the top's outward step s
    double inset; // the back's inward step m
    double depthSign;
  };
  const double W = 1.2, f = 1.0, A = 30.0 * kDrawTestDegree;
  const Case cases[] = {
      {"plain", 0, 0.0, 0.0, 0.05 * W, 1.0},
      {"mirrored", kExcavatorAttachmentMirrored, 0.0, 0.0, 0.05 * W, -1.0},
      {"side angle 4 degrees: vertical sides, no inset", kExcavatorAttachmentSideAngle, 4.0 * kDrawTestDegree, 0.0,
       0.0, 1.0},
      {"side angle 30 degrees", kExcavatorAttachmentSideAngle, 30.0 * kDrawTestDegree,
       std::sin(A) * f / std::tan(30.0 * kDrawTestDegree), 0.0, 1.0},
  };
  for (const Case& c : cases) {
    ExcavatorSectionOutlines s;
    ExcavatorSectionOutline(W, f, A, c.sideAngle, c.flags, 0.0, s);
    EXPECT_DOUBLE_EQ(s.left.Easting(), -W / 2.0) << c.name;
    EXPECT_DOUBLE_EQ(s.right.Easting(), W / 2.0) << c.name;
    ASSERT_EQ(s.opening.size(), 4u);
    EXPECT_NEAR(s.opening[1].Easting(), -W / 2.0 - c.side, 1e-12) << c.name;
    EXPECT_NEAR(s.opening[1].Elevation(), f, 1e-12) << c.name;
    EXPECT_NEAR(s.opening[2].Easting(), W / 2.0 + c.side, 1e-12) << c.name;
    ASSERT_EQ(s.back.size(), 4u);
    EXPECT_NEAR(s.back[1].Northing(), c.depthSign * 0.48 * f, 1e-12) << c.name;
    EXPECT_NEAR(s.back[1].Easting(), -W / 2.0 + c.inset, 1e-12) << c.name;
    EXPECT_NEAR(s.back[2].Easting(), W / 2.0 - c.inset, 1e-12) << c.name;
    EXPECT_NEAR(s.back[1].Elevation(), 0.64 * f, 1e-12) << c.name;
    EXPECT_EQ(s.leftSide.size(), 3u);
    EXPECT_EQ(s.rightSide.size(), 3u);
    EXPECT_TRUE(s.wheel.empty()) << c.name;
  }
  ExcavatorSectionOutlines wheel;
  ExcavatorSectionOutline(W, f, A, 0.0, kExcavatorAttachmentCuttingWheel, 0.4, wheel);
  ASSERT_EQ(wheel.wheel.size(), 4u);
  EXPECT_DOUBLE_EQ(wheel.wheel[0].Elevation(), 0.4);
  EXPECT_DOUBLE_EQ(wheel.wheel[1].Elevation(), -0.4);
  EXPECT_DOUBLE_EQ(wheel.wheel[2].Easting(), W / 2.0);
}

TEST(ExcavatorSectionFaces, FacesShowByEdgeBearingAndRoll)
{
  struct Case {
    double beta;
    double roll;
    bool mirrored;
    bool top, back, opening;
  };
  const Case cases[] = {
      // Level, without flag 8: top below 2.214 or above 5.356; back between 0.6435 and 3.785.
      {0.3, 0.0, false, true, false, false},
      {1.0, 0.0, false, true, true, false},
      {3.0, 0.0, false, false, true, false},
      {3.5, 0.0, false, false, true, true},
      {4.5, 0.0, false, false, false, true},
      {6.0, 0.0, false, true, false, true},
      // Level, with flag 8: top below 0.9 or above 4.05; back between 2.059 and 5.65.
      {0.5, 0.0, true, true, false, true},
      {2.5, 0.0, true, false, true, true},
      {kDrawTestPi, 0.0, true, false, true, true}, // the opening up to and with pi
      {4.5, 0.0, true, true, true, false},
      // A roll of exactly 90 degrees: the top always, the back whenever beta is above 0.
      {0.0, kDrawTestPi / 2.0, false, true, false, false},
      {0.001, kDrawTestPi / 2.0, false, true, true, false},
      {3.0, kDrawTestPi / 2.0, false, true, true, false},
      {4.0, kDrawTestPi / 2.0, false, true, true, true},
      {6.2, kDrawTestPi / 2.0, true, true, true, false},
      {0.0, -kDrawTestPi / 2.0, true, true, false, true},
  };
  for (const Case& c : cases) {
    const double cosine = ExcavatorSectionRollCosine(c.roll);
    EXPECT_EQ(ExcavatorSectionTopFaceShown(c.beta, cosine, c.mirrored), c.top) << c.beta << " " << c.roll;
    EXPECT_EQ(ExcavatorSectionBackFaceShown(c.beta, cosine, c.mirrored), c.back) << c.beta << " " << c.roll;
    EXPECT_EQ(ExcavatorSectionOpeningShown(c.beta, c.mirrored), c.opening) << c.beta;
  }
  EXPECT_EQ(ExcavatorSectionRollCosine(kDrawTestPi / 2.0), 0.0);
  EXPECT_DOUBLE_EQ(ExcavatorSectionRollCosine(0.5), std::cos(0.5));
}

TEST(ExcavatorSectionSquares, SquaresEveryTenPixelsAndOneAtTheEnd)
{
  struct Case {
    POINT p, q;
    std::vector<POINT> centres;
  };
  const Case cases[] = {
      {{100, 50}, {125, 50}, {{100, 50}, {110, 50}, {120, 50}, {125, 50}}}, // a 25-pixel edge
      {{0, 0}, {0, -20}, {{0, 0}, {0, -10}, {0, -20}, {0, -20}}}, // two steps, to the nearest pixel upwards too
      {{10, 10}, {10, 10}, {{10, 10}, {10, 10}}},                           // a point
      {{0, 0}, {6, 8}, {{0, 0}, {6, 8}, {6, 8}}},                           // 10 pixels slanted
      {{0, 0}, {3, 4}, {{0, 0}, {3, 4}}},
  };
  for (const Case& c : cases) {
    const std::vector<POINT> got = ExcavatorEdgeSquareCentres(c.p, c.q);
    ASSERT_EQ(got.size(), c.centres.size()) << c.q.x << "," << c.q.y;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.centres[i].x) << i;
      EXPECT_EQ(got[i].y, c.centres[i].y) << i;
    }
  }
  POINT square[4];
  ExcavatorEdgeSquare(POINT{20, 30}, square);
  EXPECT_EQ(square[0].x, 18);
  EXPECT_EQ(square[0].y, 28);
  EXPECT_EQ(square[2].x, 22);
  EXPECT_EQ(square[2].y, 32);
  POINT triangle[3];
  ExcavatorMarkerTriangle(POINT{40, 40}, triangle);
  EXPECT_EQ(triangle[1].x, 34);
  EXPECT_EQ(triangle[1].y, 24);
  EXPECT_EQ(triangle[2].x, 46);
}

TEST(ExcavatorTiltDrawing, BucketGoesBehindTheArmBelowMinusOneDegree)
{
  struct Case {
    double rollDegrees;
    bool behind;
  } cases[] = {{-2.0, true}, {-1.0001, true}, {-1.0, false}, {-0.5, false}, {0.0, false}, {3.0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ExcavatorTiltBucketDrawnBehind(c.rollDegrees * kDrawTestDegree), c.behind) << c.rollDegrees;
}

TEST(ExcavatorTiltDrawing, AnglesWrapIntoOneTurn)
{
  EXPECT_NEAR(ExcavatorWrapTwoPi(-0.5), 2.0 * kDrawTestPi - 0.5, 1e-12);
  EXPECT_NEAR(ExcavatorWrapTwoPi(7.0), 7.0 - 2.0 * kDrawTestPi, 1e-12);
  EXPECT_EQ(ExcavatorWrapTwoPi(0.0), 0.0);
  EXPECT_GE(ExcavatorWrapTwoPi(-1e-18), 0.0);
  EXPECT_LT(ExcavatorWrapTwoPi(-1e-18), 2.0 * kDrawTestPi);
}

// ---- The excavator's own outlines and drawing ----

TEST(ExcavatorDrawing, SixMetreBoomMachineDrawsItsBoomEighteenPixelsWideAtTwentyAMetre)
{
  XMLExcavator record;
  record.BoomLength = 6.0;
  record.StickLength = 3.0;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.0)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  std::vector<CGeoPoint> body = machine.PlanBody();
  const Extent b = ExtentOf(body);
  CGeoPoint pivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  EXPECT_NEAR(b.maxNorth - pivot.Northing(), 1.8, 1e-12);
  EXPECT_NEAR(pivot.Northing() - b.minNorth, 2.4, 1e-12);
  EXPECT_NEAR(b.maxEast - b.minEast, 3.78, 1e-12);

  // Level, looking north at (100, 100), arm straight out ahead.
  const COLORREF background = RGB(0, 0, 0);
  const COLORREF bodyColour = RGB(0, 200, 0);
  machine.SetBodyColor(bodyColour);
  machine.SetBodyPose(100.0, 100.0, 0.0, 0.0, 0.0, 0.0);
  machine.UpdateArmAngles(0.0, 0.0, 0.0, -kDrawTestPi / 2.0, 0.0);
  machine.UpdatePOIs();
  drawtest::Canvas canvas(400, 400, background);
  drawtest::PlanView view;
  view.north0 = 100.0;
  view.east0 = 100.0;
  view.scale = 20.0;
  view.x0 = 200;
  view.y0 = 380;
  machine.DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &view);
  EXPECT_GT(view.calls, 0);
  // Four metres out along the boom, past the body's front: the boom alone, 0.9 m (18 px) across
  // corner to corner.
  const int x = 200 + static_cast<int>(std::lround(pivot.Easting() * 20.0));
  const int y = 380 - static_cast<int>(std::lround((pivot.Northing() + 4.0) * 20.0));
  int left = x, right = x;
  while (left > 0 && canvas.At(left - 1, y) != background)
    --left;
  while (right < canvas.Width() - 1 && canvas.At(right + 1, y) != background)
    ++right;
  ASSERT_NE(canvas.At(x, y), background);
  EXPECT_EQ(canvas.At(x, y), bodyColour);
  EXPECT_NEAR(right - left + 1, 19, 1) << left << ".." << right;
  EXPECT_NEAR((left + right) / 2.0, x, 1.0);
  // The stick beyond, 0.15 x 3 m = 9 px across, and nothing 1 m beyond the bucket.
  const int stickY = 380 - static_cast<int>(std::lround((pivot.Northing() + 7.5) * 20.0));
  EXPECT_NE(canvas.At(x, stickY), background);
  EXPECT_EQ(canvas.At(x + 7, stickY), background);
  EXPECT_EQ(canvas.At(x, 380 - static_cast<int>(std::lround((pivot.Northing() + 11.0) * 20.0))), background);
}

TEST(ExcavatorDrawing, ViewPointsFocusAheadOfTheBoomPivotWhenSet)
{
  XMLExcavator record;
  record.PlanViewFocusDistFromExcavatorBoomPivot = 4.0;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.6)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  machine.SetBodyPose(1000.0, 2000.0, 50.0, 0.0, 0.0, kDrawTestPi / 2.0); // looking east
  machine.UpdateArmAngles(0.2, 0.0, -1.0, -2.0, 0.0);
  machine.UpdatePOIs();
  CGeoPoint plan, profile, primary;
  machine.GetViewPoints(plan, profile, primary);
  CGeoPoint pivot = machine.ReferencePoint(CExcavator::BoomPivotPoint);
  // The middle edge is the primary point: no offset across.
  EXPECT_NEAR(plan.Northing(), 1000.0 - pivot.Easting(), 1e-9);
  EXPECT_NEAR(plan.Easting(), 2000.0 + pivot.Northing() + 4.0, 1e-9);
  EXPECT_NEAR(plan.Elevation(), 50.0 + pivot.Elevation(), 1e-9);
  // Without a profile focus the profile follows the primary point, in grid.
  CGeoPoint poi;
  ASSERT_TRUE(machine.PrimaryPointOfInterest(poi, false));
  EXPECT_NEAR(profile.Northing(), 1000.0 - poi.Easting(), 1e-9);
  EXPECT_NEAR(profile.Easting(), 2000.0 + poi.Northing(), 1e-9);
  EXPECT_NEAR(primary.Elevation(), 50.0 + poi.Elevation(), 1e-9);
  // A bucket that does not tilt gives the machine's bearing to the section view.
  EXPECT_NEAR(machine.SectionDrawingBearing(), kDrawTestPi / 2.0, 1e-12);
}

TEST(ExcavatorDrawing, ProfileAndSectionDrawOnTheirCanvases)
{
  XMLExcavator record;
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.2, 1.0)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  machine.SetBodyPose(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
  machine.UpdateArmAngles(0.3, 0.0, -1.0, -2.0, 0.0);
  machine.UpdatePOIs();
  // A side view looking east at 20 pixels a metre: screen x from elevation, y from northing.
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans view(origin, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  view.Set(origin, 0.0, 0.0, 0.0, 0.0, 200.0, 200.0, 20.0, 0.0, 0.0);
  const COLORREF background = RGB(0, 0, 0);
  drawtest::Canvas profile(400, 400, background);
  machine.DrawProfileToDC(profile.Dc(), background, view);
  EXPECT_GT(400 * 400 - profile.Count(background), 100);
  drawtest::Canvas section(400, 400, background);
  machine.DrawSectionToDC(section.Dc(), background, view);
  EXPECT_GT(400 * 400 - section.Count(background), 10);
}

} // namespace
