// The wheel loader's drawing: the outlines built from the dimensions and the current bucket, and
// the plan, profile and section views on a raster device context (red only for a present,
// offline hub sensor and never in the simulator; boom and bucket where the kinematics put them).
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace wheelloader_drawing_test {

using namespace loadertest;

// A light background: the outlines take the dark complement, never red.
constexpr COLORREF kBackground = RGB(220, 220, 160);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPropulsion = RGB(0, 120, 0);
constexpr double kPixelsPerMetre = 100.0;
constexpr int kPixelSlack = 2;
constexpr double kTight = 1e-9;
constexpr double kDegree = std::numbers::pi / 180.0;

// A loader heading north with its antenna at (1000, 2000, 30) and its boom pivot 1.5 m ahead of
// and 2.0 m below it; a plan view with the antenna at window (500, 500).
struct Fixture {
  explicit Fixture(std::vector<XMLWheelLoaderBucket> buckets = {}, const wchar_t* current = L"",
                   XMLWheelLoader record = {})
  {
    loader = MountedLoader(std::move(buckets), current, std::move(record));
    // The wheels' colour apart from the outlines' dark grey.
    loader->SetPropulsionColour(kPropulsion);
    plan = drawtest::PlanViewAt(1000.0, 2000.0, kPixelsPerMetre, 500, 500);
    Pose();
  }
  void Pose()
  {
    CGeoPoint antenna(1000.0, 2000.0, 30.0);
    loader->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
  }
  // A side view: window x = 100 (elevation - 25), y = 100 (northing - 994).
  static CGeo7PTrans ProfileTrans()
  {
    CGeo7PTrans profile;
    profile.Set(geo_nee{994.0, 1995.0, 25.0}, 0.0, 0.0, 0.0, -1995.0, -994.0, -25.0, kPixelsPerMetre, 0.0, 0.0);
    return profile;
  }
  // A section seen from behind: window x = 100 (easting - 1995), y from the elevation.
  static CGeo7PTrans SectionTrans()
  {
    CGeo7PTrans section;
    section.Set(geo_nee{1000.0, 1995.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -500.0, -28.0,
                kPixelsPerMetre, 0.0, 0.0);
    return section;
  }
  // The window point of a body-frame point in the profile view.
  POINT ProfilePixel(CGeoPoint point)
  {
    geo_nee p{point.Northing(), point.Easting(), point.Elevation()};
    loader->BodyTrans().Transform(p);
    CGeo7PTrans view = ProfileTrans();
    view.Transform(p);
    return POINT{static_cast<LONG>(p.elev), static_cast<LONG>(p.north)};
  }
  drawtest::Box PlanBox(int list)
  {
    CGeo7PTrans body = loader->BodyTrans();
    return drawtest::MappedBox(plan, loader->DrawingPoly(list), &body);
  }
  drawtest::Canvas& DrawPlan()
  {
    canvas = std::make_unique<drawtest::Canvas>(1000, 1000, kBackground);
    loader->DrawPlanToDC(canvas->Dc(), kBackground, &drawtest::PlanView::Map, &plan);
    return *canvas;
  }
  drawtest::Canvas& DrawProfile()
  {
    canvas = std::make_unique<drawtest::Canvas>(1000, 1200, kBackground);
    CGeo7PTrans view = ProfileTrans();
    loader->DrawProfileToDC(canvas->Dc(), kBackground, view);
    return *canvas;
  }
  std::unique_ptr<OwningLoader> loader;
  drawtest::PlanView plan;
  std::unique_ptr<drawtest::Canvas> canvas;
};

void ExpectBox(const drawtest::Box& drawn, const drawtest::Box& expected)
{
  ASSERT_FALSE(drawn.Empty());
  EXPECT_NEAR(drawn.left, expected.left, kPixelSlack);
  EXPECT_NEAR(drawn.right, expected.right, kPixelSlack);
  EXPECT_NEAR(drawn.top, expected.top, kPixelSlack);
  EXPECT_NEAR(drawn.bottom, expected.bottom, kPixelSlack);
}

// The centre of a circle list (its twelve points are symmetric about it).
CGeoPoint Centre(const std::vector<CGeoPoint>& points)
{
  double n = 0.0, z = 0.0;
  for (CGeoPoint p : points) {
    n += p.Northing();
    z += p.Elevation();
  }
  return CGeoPoint(n / points.size(), 0.0, z / points.size());
}

TEST(WheelLoaderDrawing, TheWheelsFollowThePivotHeightAndTheBodyLength)
{
  struct Case {
    double pivotHeight;
    double radius;
  };
  // Half the pivot height, or 0.6 m when that is below 0.01 m.
  const Case cases[] = {{0.0, 0.6}, {0.019, 0.6}, {0.02, 0.01}, {1.0, 0.5}, {1.6, 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivotHeight);
    XMLWheelLoader record;
    record.PivotHeight = c.pivotHeight;
    Fixture f({}, L"", record);
    EXPECT_DOUBLE_EQ(f.loader->WheelRadius(), c.radius);
    const double r = c.radius, n0 = 1.5, bln = 5.0; // the body length without a "Rear Right" point
    // Plan: the front wheels from the pivot to 2R ahead of it, the rear ones 0.8 BLn further back.
    std::vector<CGeoPoint> frontLeft = f.loader->DrawingPoly(CWheelLoader::kFrontLeftWheel);
    std::vector<CGeoPoint> rearRight = f.loader->DrawingPoly(CWheelLoader::kRearRightWheel);
    ASSERT_EQ(frontLeft.size(), 4u);
    EXPECT_NEAR(frontLeft[0].Northing(), n0 + 2 * r, kTight);
    EXPECT_NEAR(frontLeft[1].Northing(), n0, kTight);
    EXPECT_NEAR(frontLeft[0].Easting(), -1.25, kTight);
    EXPECT_NEAR(frontLeft[2].Easting(), -1.25 + 0.6 * r, kTight);
    ASSERT_EQ(rearRight.size(), 4u);
    EXPECT_NEAR(rearRight[0].Northing(), n0 + 2 * r - 0.8 * bln, kTight);
    EXPECT_NEAR(rearRight[0].Easting(), 1.25 - 0.6 * r, kTight);
    EXPECT_NEAR(rearRight[3].Easting(), 1.25, kTight);
    for (CGeoPoint p : frontLeft)
      EXPECT_DOUBLE_EQ(p.Elevation(), -2.0);
    // Profile: the front tyre's centre 0.2 R behind the pivot, on the ground plus R.
    CGeoPoint front = Centre(f.loader->DrawingPoly(CWheelLoader::kFrontTyre));
    CGeoPoint rear = Centre(f.loader->DrawingPoly(CWheelLoader::kRearTyre));
    EXPECT_NEAR(front.Northing(), n0 - 0.2 * r, 1e-9);
    EXPECT_NEAR(front.Elevation(), -2.0 - c.pivotHeight + r, 1e-9);
    EXPECT_NEAR(front.Northing() - rear.Northing(), 0.8 * bln, 1e-9);
    EXPECT_EQ(f.loader->DrawingPoly(CWheelLoader::kFrontTyre).size(), 12u);
    EXPECT_EQ(f.loader->DrawingPoly(CWheelLoader::kFrontHub).size(), 12u);
  }
}

TEST(WheelLoaderDrawing, TheBucketsSideOutlineRunsAlongItsFloorRoundItsBackToItsTop)
{
  struct Case {
    const wchar_t* current; // "Flat" has base angle 0, length 2.0; none: the default record
    double length, base;
  };
  const Case cases[] = {{L"", 1.0, 10 * kDegree}, {L"Flat", 2.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.current).GetString());
    XMLWheelLoaderBucket flat = Bucket(L"Flat", 2.0, 3.0);
    flat.BaseAngle = 0.0;
    Fixture f({flat}, c.current);
    std::vector<CGeoPoint> side = f.loader->DrawingPoly(CWheelLoader::kProfileBucket);
    ASSERT_EQ(side.size(), 8u);
    const double l = c.length, b = c.base;
    double n = l, z = 0.0;
    std::vector<std::pair<double, double>> expected = {{n, z}};
    const auto step = [&](double s, double angle) {
      n -= s * std::cos(angle);
      z += s * std::sin(angle);
      expected.emplace_back(n, z);
    };
    step(0.7 * l * std::cos(b), -b);
    for (int i = 1; i <= 5; ++i)
      step(0.08 * l, (15.0 * i) * kDegree - b);
    step(0.5 * l, 90 * kDegree - b);
    for (std::size_t i = 0; i < side.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(side[i].Northing(), expected[i].first, kTight);
      EXPECT_NEAR(side[i].Elevation(), expected[i].second, kTight);
      EXPECT_EQ(side[i].Easting(), 0.0);
    }
    if (b == 0.0) {
      // The floor runs straight back along the line to the pivot.
      EXPECT_NEAR(side[1].Northing(), 0.3 * l, kTight);
      EXPECT_NEAR(side[1].Elevation(), 0.0, kTight);
    }
  }
}

TEST(WheelLoaderDrawing, ThePlanViewFillsWheelsBucketBoomAndBodyWhereTheyLie)
{
  Fixture f({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed");
  drawtest::Canvas& canvas = f.DrawPlan();
  EXPECT_EQ(canvas.Count(kRed), 0);
  ExpectBox(canvas.BoxOf(kPropulsion),
            drawtest::Joined(f.PlanBox(CWheelLoader::kFrontLeftWheel), f.PlanBox(CWheelLoader::kRearRightWheel)));
  // Body colour: the body, the boom and the bucket out to its cutting edge 3.0 m wide, 1.0 m
  // ahead of the boom tip (4.5 m ahead of the antenna).
  const drawtest::Box body = canvas.BoxOf(f.loader->GetBodyColor());
  ExpectBox(body, drawtest::Box{500 - 150, 500 - 450, 500 + 150, f.PlanBox(CWheelLoader::kPlanBody).bottom});
}

TEST(WheelLoaderDrawing, APresentOfflineSensorFillsItsPartRedExceptInTheSimulator)
{
  enum Part { kBody, kBoom, kBucket, kTilt };
  struct Case {
    Part offline;
    bool tilting;
    bool simulator;
    bool planRed, profileRed;
  };
  const Case cases[] = {
      {kBody, false, false, true, true},
      {kBoom, false, false, true, true},
      {kBucket, false, false, true, true},
      // A fixed bucket's tilt sensor colours the plan's bucket only.
      {kTilt, false, false, true, false},
      {kTilt, true, false, true, true},
      {kBody, false, true, false, false},
      {kBucket, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.offline) << " tilting " << c.tilting << " sim " << c.simulator);
    Fixture f({Bucket(L"B", 1.0, 3.0, 0.0, c.tilting ? 1 : 0, 0.2)}, L"B");
    ScriptedInclinometer sensor;
    sensor.online = false;
    f.loader->UseSensors(c.offline == kBody ? &sensor : nullptr, c.offline == kBoom ? &sensor : nullptr,
                         c.offline == kBucket ? &sensor : nullptr, c.offline == kTilt ? &sensor : nullptr);
    f.loader->SetSimulator(c.simulator);
    EXPECT_EQ(f.DrawPlan().Count(kRed) > 0, c.planRed);
    EXPECT_EQ(f.DrawProfile().Count(kRed) > 0, c.profileRed);
    // Online again, nothing is red.
    sensor.online = true;
    EXPECT_EQ(f.DrawPlan().Count(kRed), 0);
    EXPECT_EQ(f.DrawProfile().Count(kRed), 0);
  }
}

TEST(WheelLoaderDrawing, ThePlanBucketReachesBackByItsDepthSeenFromAbove)
{
  struct Case {
    double bucketAngle;
    double depth; // metres back from the edge
  };
  // At a right angle either way the bucket has no depth from above.
  const Case cases[] = {{0.0, 0.9}, {0.5, 0.9 * std::cos(0.5)}, {std::numbers::pi / 2, 0.0},
                        {-std::numbers::pi / 2, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bucketAngle);
    Fixture f({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed");
    ScriptedInclinometer bucket;
    bucket.online = false;
    f.loader->UseSensors(nullptr, nullptr, &bucket);
    f.loader->UpdateArmAngles(0.0, c.bucketAngle, 0.0, 0.0, 0.0);
    f.Pose();
    const drawtest::Box red = f.DrawPlan().BoxOf(kRed);
    if (c.depth < 1e-9) {
      EXPECT_TRUE(red.Empty());
      continue;
    }
    ASSERT_FALSE(red.Empty());
    EXPECT_NEAR(red.bottom - red.top, c.depth * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(red.right - red.left, 3.0 * kPixelsPerMetre, kPixelSlack);
  }
}

TEST(WheelLoaderDrawing, TheProfileBoomAndBucketStandWhereTheKinematicsPutThem)
{
  struct Case {
    double boom, bucket;
  };
  const Case cases[] = {{0.0, 0.0}, {0.4, -0.2}, {-0.3, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boom << " " << c.bucket);
    Fixture f({Bucket(L"Fixed", 1.0, 3.0)}, L"Fixed");
    f.loader->UpdateArmAngles(c.boom, c.bucket, 0.0, 0.0, 0.0);
    f.Pose();
    ScriptedInclinometer boomSensor, bucketSensor;
    boomSensor.online = bucketSensor.online = false;
    // The boom alone red: its outline runs from behind the pivot to just past the boom tip.
    f.loader->UseSensors(nullptr, &boomSensor, nullptr);
    const drawtest::Box boom = f.DrawProfile().BoxOf(kRed);
    CGeoPoint pivot, tip, tilt;
    f.loader->GetPoints(pivot, tip, tilt);
    const POINT pivotPixel = f.ProfilePixel(pivot), tipPixel = f.ProfilePixel(tip);
    ASSERT_FALSE(boom.Empty());
    EXPECT_LE(boom.left, std::min(pivotPixel.x, tipPixel.x) + kPixelSlack);
    EXPECT_GE(boom.right, std::max(pivotPixel.x, tipPixel.x) - kPixelSlack);
    EXPECT_LE(boom.top, std::min(pivotPixel.y, tipPixel.y) + kPixelSlack);
    EXPECT_GE(boom.bottom, std::max(pivotPixel.y, tipPixel.y) - kPixelSlack);
    // Within a tenth of the boom length (the outline's thickness) of the pivot-tip box.
    const int thick = static_cast<int>(0.2 * 2.0 * kPixelsPerMetre);
    EXPECT_GE(boom.left, std::min(pivotPixel.x, tipPixel.x) - thick);
    EXPECT_LE(boom.right, std::max(pivotPixel.x, tipPixel.x) + thick);
    // The bucket alone red: its cutting edge at the kinematics' edge centre.
    f.loader->UseSensors(nullptr, nullptr, &bucketSensor);
    drawtest::Canvas& canvas = f.DrawProfile();
    const POINT edge = f.ProfilePixel(f.loader->BodyFramePoint(CWheelLoader::kEdgeCentre));
    const drawtest::Box bucket = canvas.BoxOf(kRed);
    ASSERT_FALSE(bucket.Empty());
    // The edge is a corner of the outline, which the pen covers.
    const int corner = kPixelSlack + 1;
    EXPECT_LE(bucket.left, edge.x + corner);
    EXPECT_GE(bucket.right, edge.x - corner);
    EXPECT_LE(bucket.top, edge.y + corner);
    EXPECT_GE(bucket.bottom, edge.y - corner);
  }
}

TEST(WheelLoaderDrawing, ATiltingBucketMarksItsTiltPivotInWhite)
{
  for (bool tilting : {false, true}) {
    SCOPED_TRACE(tilting);
    // The pivot below the bucket pivot, where the bucket (drawn after it) does not cover it.
    Fixture f({Bucket(L"B", 1.0, 3.0, 0.0, tilting ? 1 : 0, -0.3)}, L"B");
    drawtest::Canvas& canvas = f.DrawProfile();
    EXPECT_EQ(canvas.Count(kWhite), tilting ? 1 : 0);
    if (tilting) {
      const POINT pivot = f.ProfilePixel(f.loader->BodyFramePoint(CWheelLoader::kTiltPivot));
      EXPECT_TRUE(canvas.Is(pivot.x, pivot.y, kWhite));
    }
  }
}

TEST(WheelLoaderDrawing, TheSectionShowsTheCuttingEdgeAThirdOfItsWidthHigh)
{
  for (double width : {3.0, 1.5}) {
    SCOPED_TRACE(width);
    Fixture f({Bucket(L"B", 1.0, width)}, L"B");
    drawtest::Canvas canvas(1000, 1000, kBackground);
    CGeo7PTrans view = Fixture::SectionTrans();
    f.loader->DrawSectionToDC(canvas.Dc(), kBackground, view);
    const drawtest::Box edge = canvas.BoxOf(f.loader->GetBodyColor());
    ASSERT_FALSE(edge.Empty());
    EXPECT_NEAR(edge.right - edge.left, width * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(edge.bottom - edge.top, width / 3.0 * kPixelsPerMetre, kPixelSlack);
    // The control's marker: a red triangle 12 pixels wide, 16 high, its apex at the middle of the
    // edge (the primary point), drawn only while the control is in use.
    const drawtest::Box marker = canvas.BoxOf(kRed);
    ASSERT_EQ(!marker.Empty(), f.loader->BladeControlInUse());
    if (!marker.Empty()) {
      EXPECT_NEAR(marker.left, 500 - 6, kPixelSlack);
      EXPECT_NEAR(marker.right, 500 + 6, kPixelSlack);
      EXPECT_NEAR(marker.top, 500 - 16, kPixelSlack);
      EXPECT_NEAR(marker.bottom, 500, kPixelSlack);
    }
  }
}

TEST(WheelLoaderDrawing, EachViewLeavesThePenAndBrushItFoundSelected)
{
  Fixture f({Bucket(L"B", 1.0, 3.0, 0.0, 1, -0.3)}, L"B");
  drawtest::Canvas canvas(1000, 1200, kBackground);
  CPen pen;
  pen.CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  CBrush brush;
  brush.CreateSolidBrush(RGB(4, 5, 6));
  CDC* dc = canvas.Dc();
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CGeo7PTrans profile = Fixture::ProfileTrans(), section = Fixture::SectionTrans();
  const std::function<void()> views[] = {
      [&] { f.loader->DrawPlanToDC(dc, kBackground, &drawtest::PlanView::Map, &f.plan); },
      [&] { f.loader->DrawProfileToDC(dc, kBackground, profile); },
      [&] { f.loader->DrawSectionToDC(dc, kBackground, section); },
  };
  for (const auto& draw : views) {
    draw();
    EXPECT_EQ(dc->GetCurrentPen()->GetSafeHandle(), pen.GetSafeHandle());
    EXPECT_EQ(dc->GetCurrentBrush()->GetSafeHandle(), brush.GetSafeHandle());
  }
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
}

} // namespace wheelloader_drawing_test
