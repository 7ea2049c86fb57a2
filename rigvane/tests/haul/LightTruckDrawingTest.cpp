// The light truck's outlines: fitted to the body and placed by the bumper point, the avoidance
// outline, and what the render flags change in the plan, profile and section pixels.
#include "rigvane/haul/LightTruck.h"

#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "tessam/GeoPolyLine.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>

namespace lighttruck_drawing_test {

// A background whose outline colour is neither the body's red, the wheels' grey nor black.
constexpr COLORREF kBackground = RGB(20, 120, 40);
constexpr COLORREF kBodyRed = RGB(200, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The bounds start inverted, so the first Add sets all six. With no points added the minimums stay
// at 1e300 and the maximums at -1e300, and a comparison against real coordinates then fails
// instead of passing by chance.
struct Extent {
  double minNorth = 1e300, maxNorth = -1e300, minEast = 1e300, maxEast = -1e300, minElev = 1e300,
         maxElev = -1e300;
  void Add(CGeoPoint p)
  {
    minNorth = std::min(minNorth, p.Northing());
    maxNorth = std::max(maxNorth, p.Northing());
    minEast = std::min(minEast, p.Easting());
    maxEast = std::max(maxEast, p.Easting());
    minElev = std::min(minElev, p.Elevation());
    maxElev = std::max(maxElev, p.Elevation());
  }
};

Extent ExtentOf(const std::vector<CGeoPoint>& points)
{
  Extent e;
  for (const CGeoPoint& p : points)
    e.Add(p);
  return e;
}

// Builds a truck from a machine file filled in memory, so each test picks its own dimensions while
// the bumper point stays the same. Both records have to be in the file before
// UpdateParametersFromXML reads it.
std::unique_ptr<CLightTruck> Truck(double length, double width, double height, bool bumper = true)
{
  auto file = rigvanetest::TypedMachineFile(CLightTruck::StaticIdentifier());
  XMLVehicleDimensions dimensions;
  dimensions.Length = length;
  dimensions.Width = width;
  dimensions.Height = height;
  file->CreateRecord(dimensions);
  if (bumper) {
    XMLOffset3D record;
    record.Name = L"FrontRightBumper";
    record.Above = 1.79;
    record.Ahead = 1.8;
    record.Right = 0.822;
    file->CreateRecord(record);
  }
  auto truck = std::make_unique<CLightTruck>(L"Unit 4", *file);
  truck->UpdateParametersFromXML(*file);
  return truck;
}

TEST(LightTruckDrawing, TheDefaultBodyIsScaledAndPlacedByItsBumper)
{
  auto truck = Truck(5.044, 1.644, 1.69);
  const Extent plan = ExtentOf(truck->DrawingOutline(CLightTruck::kPlanBody));
  // The width scale is the truck's width over the reference 1.8 m. Length is scaled over 5.044 and
  // height over 1.69, so this truck is squeezed across only.
  EXPECT_NEAR(1.644 / 1.8, 0.9133, 5e-5) << "sx";
  EXPECT_NEAR(plan.maxEast, 0.822, 1e-9) << "the right side on the bumper";
  // The bumper corner sits at y = 2.4 on the reference body and 1.8 ahead of the antenna, so the
  // tip at 2.352 lands 0.048 behind it, at 1.752.
  EXPECT_NEAR(plan.maxNorth, 1.8 - 2.4 + 2.352, 1e-9) << "the front tip";
  EXPECT_NEAR(plan.maxNorth, 1.752, 1e-9);
  // The left side is one full scaled body width from the bumper: 2 * 0.868 * 0.9133 = 1.5856,
  // which puts it at about -0.764.
  EXPECT_NEAR(plan.minEast, 0.822 - 2 * 0.868 * 1.644 / 1.8, 1e-9);
  EXPECT_NEAR(plan.maxNorth - plan.minNorth, 2.352 + 2.688, 1e-9) << "sy is 1";
  // Every plan outline lies on the ground, 1.79 under the antenna.
  for (int index : {CLightTruck::kPlanBody, CLightTruck::kPlanLoadBed, CLightTruck::kPlanBonnet,
                    CLightTruck::kPlanRightStrip, CLightTruck::kPlanLeftStrip}) {
    const Extent e = ExtentOf(truck->DrawingOutline(index));
    EXPECT_NEAR(e.minElev, -1.79, 1e-9) << index;
    EXPECT_NEAR(e.maxElev, -1.79, 1e-9) << index;
  }
  // The tyres reach the ground in the section, the wheel circles stand on it in the profile.
  EXPECT_NEAR(ExtentOf(truck->DrawingOutline(CLightTruck::kSectionRightTyre)).minElev, 1.768 - 1.734 - 1.79, 1e-9);
  EXPECT_NEAR(ExtentOf(truck->DrawingOutline(CLightTruck::kProfileFrontWheel)).minElev,
              -1.47 - 0.38 + 1.768 - 1.79, 1e-9);
}

TEST(LightTruckDrawing, OutlinesHaveTheirVertexCountsAndMirroredHalves)
{
  auto truck = Truck(5.044, 1.644, 1.69);
  const std::pair<int, size_t> counts[] = {
      {CLightTruck::kPlanBody, 9},        {CLightTruck::kPlanLoadBed, 4},      {CLightTruck::kPlanBonnet, 11},
      {CLightTruck::kPlanRightStrip, 4},  {CLightTruck::kPlanLeftStrip, 4},    {CLightTruck::kProfileCab, 18},
      {CLightTruck::kProfileLoadBed, 11}, {CLightTruck::kProfileWindow, 6},    {CLightTruck::kProfileDoorLine, 2},
      {CLightTruck::kProfileQuarterWindow, 3}, {CLightTruck::kSectionFront, 26}, {CLightTruck::kSectionWindscreen, 7},
      {CLightTruck::kSectionRightTyre, 6}, {CLightTruck::kSectionLeftTyre, 6}, {CLightTruck::kSectionBonnetLine, 2},
      {CLightTruck::kSectionShoulderLine, 2}, {CLightTruck::kSectionBumperLine, 2},
  };
  // The index is streamed into each failure because the loop would otherwise not tell which
  // outline has the wrong count.
  for (const auto& [index, count] : counts)
    EXPECT_EQ(truck->DrawingOutline(index).size(), count) << index;
  // The wheel is a circle, so the test fixes no vertex count for it and asks only that it has
  // some.
  EXPECT_FALSE(truck->DrawingOutline(CLightTruck::kProfileFrontWheel).empty());
  // An index one past the last outline, or a negative one, has to give an empty list.
  EXPECT_TRUE(truck->DrawingOutline(CLightTruck::kOutlineCount).empty());
  EXPECT_TRUE(truck->DrawingOutline(-1).empty());

  // Left and right halves mirror about the body's centre line.
  const double centre = 0.822 - 0.868 * 1.644 / 1.8;
  // Both tyres are listed in the same vertex order, so vertex i of one is the mirror of vertex i
  // of the other. The centre line is not at the antenna but about 0.029 to its right: 0.822 -
  // 0.868 * 0.9133.
  std::vector<CGeoPoint> right = truck->DrawingOutline(CLightTruck::kSectionRightTyre);
  std::vector<CGeoPoint> left = truck->DrawingOutline(CLightTruck::kSectionLeftTyre);
  for (size_t i = 0; i < right.size(); ++i)
    EXPECT_NEAR(right[i].Easting() - centre, centre - left[i].Easting(), 1e-9) << i;
  std::vector<CGeoPoint> front = truck->DrawingOutline(CLightTruck::kSectionFront);
  // The front outline runs round the whole body, so mirrored vertices have indices that add up to
  // its 26 vertices: 12 with 14, and 1 with 25.
  EXPECT_NEAR(front[12].Easting() - centre, centre - front[14].Easting(), 1e-9) << "0.852 and its mirror";
  EXPECT_NEAR(front[1].Easting() - centre, centre - front[25].Easting(), 1e-9) << "0.12 and its mirror last";
}

TEST(LightTruckDrawing, AReferenceSizedBodyIsUnscaled)
{
  auto truck = Truck(5.044, 1.8, 1.69);
  // Plan body vertices (y, x) become (x + 0.822 - 0.868, y + 1.8 - 2.4, -1.79).
  std::vector<CGeoPoint> body = truck->DrawingOutline(CLightTruck::kPlanBody);
  // An assertion that stops the test, since the loop below indexes up to vertex 8.
  ASSERT_EQ(body.size(), 9u);
  // Pairs are ahead first, then right. With all three scales at 1 only the offsets remain, 1.8 -
  // 2.4 = -0.6 and 0.822 - 0.868 = -0.046, so the front tip (2.352, 0) becomes (1.752, -0.046).
  const double reference[][2] = {{2.352, 0}, {2.296, 0.504}, {-2.688, 0.868}, {2.296, -0.504}};
  const size_t at[] = {0, 1, 4, 8};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(body[at[i]].Northing(), reference[i][0] - 0.6, 1e-9) << i;
    EXPECT_NEAR(body[at[i]].Easting(), reference[i][1] - 0.046, 1e-9) << i;
  }
  // And a larger one scales each axis on its own, the bumper corner fixed.
  auto large = Truck(6.0, 2.0, 2.0);
  const Extent plan = ExtentOf(large->DrawingOutline(CLightTruck::kPlanBody));
  EXPECT_NEAR(plan.maxEast, 0.822, 1e-9);
  EXPECT_NEAR(plan.maxEast - plan.minEast, 2 * 0.868 * 2.0 / 1.8, 1e-9);
  // The tip's 0.048 gap behind the bumper grows with the length scale of 1.1895 to 0.0571, giving
  // about 1.743.
  EXPECT_NEAR(plan.maxNorth, 1.8 + (2.352 - 2.4) * 6.0 / 5.044, 1e-9);
  EXPECT_NEAR(plan.minElev, -1.79, 1e-9);
  const Extent cab = ExtentOf(large->DrawingOutline(CLightTruck::kProfileCab));
  // The cab's top is 1.69 above the ground on the reference body, so it scales to exactly the new
  // height of 2.0 and ends 0.21 above the antenna.
  EXPECT_NEAR(cab.maxElev, (-0.078 + 1.768) * 2.0 / 1.69 - 1.79, 1e-9);
}

TEST(LightTruckDrawing, TheAvoidanceOutlineIsTheBodyGrownOnlyByAPositiveMargin)
{
  auto truck = Truck(5.044, 1.644, 1.69);
  const Extent body = ExtentOf(truck->DrawingOutline(CLightTruck::kPlanBody));
  // Zero and negative margins must both give the plain body: a negative one must not shrink it.
  for (double margin : {0.0, -0.5}) {
    SCOPED_TRACE(margin);
    CGeoPolyLine polygon;
    ASSERT_TRUE(truck->CreateAvoidancePolygon(polygon, margin));
    ASSERT_EQ(polygon.size(), 9u);
    std::vector<CGeoPoint> outline = truck->DrawingOutline(CLightTruck::kPlanBody);
    for (size_t i = 0; i < outline.size(); ++i) {
      EXPECT_NEAR(polygon[i].Northing(), outline[i].Northing(), 1e-9) << i;
      EXPECT_NEAR(polygon[i].Easting(), outline[i].Easting(), 1e-9) << i;
    }
  }
  CGeoPolyLine grown;
  ASSERT_TRUE(truck->CreateAvoidancePolygon(grown, 0.5));
  Extent e;
  for (size_t i = 0; i < grown.size(); ++i)
    e.Add(grown[i]);
  // The grown polygon is compared by its extent, not vertex by vertex, so the check does not
  // depend on how many vertices the growing makes. Each side has to move out by the margin, to
  // within 5 cm.
  EXPECT_NEAR(e.maxEast, body.maxEast + 0.5, 0.05);
  EXPECT_NEAR(e.minEast, body.minEast - 0.5, 0.05);
  EXPECT_NEAR(e.maxNorth, body.maxNorth + 0.5, 0.05);
  EXPECT_NEAR(e.minNorth, body.minNorth - 0.5, 0.05);
}

// ---- Pixels ----

constexpr int kSize = 400;
// The 400 pixel window covers 8 m, 4 m each way from the antenna. The default truck reaches from
// 3.288 behind it to 1.752 ahead, so it fits.
constexpr double kPixelsPerMetre = 50.0;

drawtest::PlanView Plan()
{
  drawtest::PlanView view;
  view.scale = kPixelsPerMetre;
  view.x0 = kSize / 2;
  view.y0 = kSize / 2;
  return view;
}

// A side or front view: the elevation up the window, 50 pixels a metre, the antenna at the
// window's centre (a quarter turn about the east axis brings the elevation into the northing).
CGeo7PTrans SideView()
{
  return CGeo7PTrans(geo_nee{0.0, 0.0, 0.0}, std::numbers::pi / 2, 0.0, 0.0, kSize / 2.0, kSize / 2.0, kSize / 2.0,
                     kPixelsPerMetre, 0.0, 0.0);
}

// Finds the pixel where a view shows a point. After the quarter turn the northing holds the
// height, so it gives y in both views; x comes from the elevation in the profile, which looks
// along the east axis, and from the easting in the section. The view is taken by value, so
// Transform works on a copy.
POINT Window(CGeoPoint p, CGeo7PTrans view, bool profile)
{
  geo_nee g{};
  p.GetGrid(g);
  view.Transform(g);
  return POINT{static_cast<LONG>(profile ? g.elev : g.east), static_cast<LONG>(g.north)};
}

// A point of the reference vehicle (x right, y ahead, z up) placed on the default truck.
CGeoPoint Placed(double x, double y, double z)
{
  const double sx = 1.644 / 1.8;
  // Holds only for a truck of 5.044 by 1.644 by 1.69, where just the width is scaled. For example
  // (0.3, 1.0, -1.768) becomes 0.4 ahead, 0.303 right and 1.79 below the antenna.
  return CGeoPoint(y + 1.8 - 2.4, sx * x + 0.822 - 0.868 * sx, z + 1.768 - 1.79);
}

// Uses the same Map function and view settings that the drawing is given, so a sampled pixel
// matches where the truck was drawn.
POINT PlanPixel(CGeoPoint p)
{
  drawtest::PlanView view = Plan();
  POINT w{};
  drawtest::PlanView::Map(&view, p, nullptr, w);
  return w;
}

TEST(LightTruckDrawing, PlanDetailsAreBlackUnlessBitZeroAndTheCrosshairFollowsBitOne)
{
  auto truck = Truck(5.044, 1.644, 1.69);
  const COLORREF outline = _complementarycolor(kBackground);
  // Off the centre line, where the crosshair's stroke runs.
  const POINT bonnet = PlanPixel(Placed(0.3, 1.0, -1.768));
  const POINT floor = PlanPixel(Placed(0.3, 0.2, -1.768));
  const POINT nearCross = PlanPixel(CGeoPoint(0.0, 0.2, 0.0)); // 10 pixels right of the antenna
  struct Case {
    DWORD flags;
    COLORREF bonnet;
    COLORREF floor;
    bool crosshair;
  };
  // Bit 0 and bit 1 are independent here, so all four combinations are tried: the crosshair has to
  // appear over a see-through body as well as a red one.
  const Case cases[] = {
      {0, kBlack, kBodyRed, false},
      {1, kBackground, kBackground, false}, // a see-through body: the details take its brush
      {2, kBlack, kBodyRed, true},
      {3, kBackground, kBackground, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    *truck->RenderFlags() = c.flags;
    // A new canvas for each case, so no pixel from the previous flags is left behind.
    drawtest::Canvas canvas(kSize, kSize, kBackground);
    drawtest::PlanView view = Plan();
    truck->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    EXPECT_EQ(canvas.At(bonnet.x, bonnet.y), c.bonnet);
    EXPECT_EQ(canvas.At(floor.x, floor.y), c.floor);
    // Compares two truths: without bit 1 the pixel may have any colour except the outline's, since
    // it then shows the body or the background.
    EXPECT_EQ(canvas.At(nearCross.x, nearCross.y) == outline, c.crosshair);
  }
}

TEST(LightTruckDrawing, ProfileAndSectionAlwaysCrossTheReferencePoint)
{
  auto truck = Truck(5.044, 1.644, 1.69);
  const COLORREF outline = _complementarycolor(kBackground);
  const CGeo7PTrans view = SideView();
  // In the profile the side window follows bit 0; in the section the windscreen follows bit 1.
  const POINT window = Window(Placed(0.868, 0.3, -0.35), view, true);
  const POINT cab = Window(Placed(0.868, -0.3, -0.9), view, true);
  const POINT windscreen = Window(Placed(0.3, 2.4, -0.25), view, false);
  const POINT bonnet = Window(Placed(0.3, 2.4, -0.7), view, false);
  // Both arm points are 0.2 m from the antenna, 10 pixels along the cross: up in the profile and
  // to the right in the section.
  const POINT profileArm = Window(CGeoPoint(0.0, 0.0, 0.2), view, true);
  const POINT sectionArm = Window(CGeoPoint(0.0, 0.2, 0.0), view, false);
  struct Case {
    DWORD flags;
    COLORREF window, cab, windscreen, bonnet;
  };
  // With bit 1 the windscreen takes the body's brush, so it is red with flags 2 and see-through
  // with flags 3. Bit 0 alone leaves it black although the body around it is see-through.
  const Case cases[] = {
      {0, kBlack, kBodyRed, kBlack, kBodyRed},
      {1, kBackground, kBackground, kBlack, kBackground},
      {2, kBlack, kBodyRed, kBodyRed, kBodyRed},
      {3, kBackground, kBackground, kBackground, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    *truck->RenderFlags() = c.flags;
    // A copy for each case, so nothing a draw call does to the transform carries over to the next
    // flags.
    CGeo7PTrans v = view;
    drawtest::Canvas profile(kSize, kSize, kBackground);
    truck->DrawProfileToDC(profile.Dc(), kBackground, v);
    EXPECT_EQ(profile.At(window.x, window.y), c.window);
    EXPECT_EQ(profile.At(cab.x, cab.y), c.cab);
    // Checked for every combination of flags: unlike the plan's crosshair, this cross does not
    // depend on bit 1.
    EXPECT_TRUE(profile.Is(profileArm.x, profileArm.y, outline)) << "the cross at the reference point";

    drawtest::Canvas section(kSize, kSize, kBackground);
    truck->DrawSectionToDC(section.Dc(), kBackground, v);
    EXPECT_EQ(section.At(windscreen.x, windscreen.y), c.windscreen);
    EXPECT_EQ(section.At(bonnet.x, bonnet.y), c.bonnet);
    EXPECT_TRUE(section.Is(sectionArm.x, sectionArm.y, outline)) << "the cross at the reference point";
  }
}

} // namespace lighttruck_drawing_test
