#include "project/tests/PlanWndTestSupport.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoTIN.h"

#include <memory>

using planwndtest::TestPlanWnd;

namespace {

class SitePlanWnd : public TestPlanWnd {
public:
  using CPlanWndB::m_FrameTimer;
  using CPlanWndB::ScaleBarDecimals;
};

// A square of side 10 m, corners (0,0) to (10,10), in two triangles; its outline edges are
// flagged (bit 0), the diagonal is not.
std::unique_ptr<CGeoTIN> SquareTIN()
{
  auto tin = std::make_unique<CGeoTIN>();
  const geo_nee pts[4] = {{0, 0, 0}, {0, 10, 1}, {10, 10, 2}, {10, 0, 1}};
  tin->AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  return tin;
}

class PlanWndSite : public planwndtest::HeadlessFixture {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
    wnd.SetTINColors(RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 255, 0));
  }
  // Renders at 10 pixels per metre with the square's centre in the window's centre: the square
  // covers pixels 50 .. 150 both ways, north up.
  void Render(std::uint64_t layers) { wnd.SetView(5, 5, 0, 10, layers); }
  // Set pixels of one colour along a row or column between two pixels, as 1-based positions.
  std::vector<int> Along(int x0, int y0, int x1, int y1, unsigned pixel)
  {
    std::vector<int> set;
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
      const int x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
      if (wnd.Pixel(x, y) == pixel)
        set.push_back(i + 1);
    }
    return set;
  }
  SitePlanWnd wnd;
};

} // namespace

// Edges beside a triangle with flag 2 are dashed; flagged edges take the second TIN colour only
// with the flagged-edge layer, and alone that layer draws just the flagged edges.
TEST_F(PlanWndSite, TINEdgesTakeTheirColourAndStyleFromTheirFlags)
{
  auto tin = SquareTIN();
  ASSERT_EQ(tin->NumberOfTriangles(), 2u);
  // Mark the triangle holding the south-west corner (0,0).
  for (std::uint32_t t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k)
      if (tin->NthPoint(tin->NthTriangle(t)->point[k])->nee.north == 0 &&
          tin->NthPoint(tin->NthTriangle(t)->point[k])->nee.east == 0)
        tin->NthTriangle(t)->flags |= 2;
  wnd.SetTINData(tin.get());
  const unsigned first = wnd.DevicePixel(RGB(0, 255, 0));
  const unsigned second = wnd.DevicePixel(RGB(255, 0, 0));

  Render(planwnd_LayerTINEdges);
  // The south edge (row 150) belongs to the marked triangle: dashed, first colour.
  const std::vector<int> south = Along(50, 150, 150, 150, first);
  EXPECT_GT(south.size(), 30u);
  EXPECT_LT(south.size(), 80u);
  // The north edge (row 50) belongs to the other one: solid.
  EXPECT_EQ(Along(50, 50, 150, 50, first).size(), 101u);

  Render(planwnd_LayerTINEdges | planwnd_LayerTINFlaggedEdges);
  EXPECT_EQ(Along(50, 50, 150, 50, second).size(), 101u);
  EXPECT_TRUE(Along(50, 50, 150, 50, first).empty());

  Render(planwnd_LayerTINFlaggedEdges);
  EXPECT_EQ(Along(50, 50, 150, 50, second).size(), 101u);
  EXPECT_EQ(wnd.Pixel(100, 100), 0u); // the unflagged diagonal is not drawn
  int diagonal = 0;
  for (int i = 55; i < 145; ++i)
    diagonal += wnd.Pixel(i, i) != 0 || wnd.Pixel(i, 200 - i) != 0;
  EXPECT_EQ(diagonal, 0);
}

TEST_F(PlanWndSite, AnEmptyMaskDrawsTheBackgroundAndTheTexts)
{
  auto tin = SquareTIN();
  wnd.SetTINData(tin.get());
  wnd.SetMapBkColor(RGB(0, 0, 64));
  CString text(L"XXXXXXXX");
  wnd.SetText(&text, 10, 10, nullptr, RGB(255, 255, 255), 0);
  Render(0);
  const unsigned background = wnd.DevicePixel(RGB(0, 0, 64));
  int other = 0, textPixels = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inText = x >= 10 && x < 110 && y >= 10 && y < 30;
      if (wnd.Pixel(x, y) != background)
        (inText ? textPixels : other)++;
    }
  EXPECT_EQ(other, 0);
  EXPECT_GT(textPixels, 0);
}

TEST_F(PlanWndSite, AFrameWithinTheRateLimitLeavesThePreviousFrame)
{
  wnd.SetMapBkColor(RGB(0, 0, 64));
  wnd.SetMaxFPS(0.001f); // one frame, then none for 1000 s
  Render(0);
  const unsigned background = wnd.DevicePixel(RGB(0, 0, 64));
  EXPECT_EQ(wnd.Pixel(5, 5), background);
  wnd.SetMapBkColor(RGB(64, 0, 0));
  Render(0);
  EXPECT_EQ(wnd.Pixel(5, 5), background);
  wnd.SetMaxFPS(0);
  Render(0);
  EXPECT_EQ(wnd.Pixel(5, 5), wnd.DevicePixel(RGB(64, 0, 0)));
}

TEST_F(PlanWndSite, ScaleBarDecimalsFollowItsLength)
{
  EXPECT_EQ(SitePlanWnd::ScaleBarDecimals(10.01), 0);
  EXPECT_EQ(SitePlanWnd::ScaleBarDecimals(10), 1);
  EXPECT_EQ(SitePlanWnd::ScaleBarDecimals(1.01), 1);
  EXPECT_EQ(SitePlanWnd::ScaleBarDecimals(1), 2);
  EXPECT_EQ(SitePlanWnd::ScaleBarDecimals(0.2), 2);
}

// Cut/fill triangles take the band of their value.
TEST_F(PlanWndSite, CutFillShadingUsesTheBandTable)
{
  auto cutFill = std::make_unique<CGeoCutFillTIN>();
  const geo_nee pts[4] = {{0, 0, -3}, {0, 10, -3}, {10, 10, 3}, {10, 0, 3}};
  cutFill->AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  cutFill->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  wnd.SetCutFillData(cutFill.get(), 1, nullptr, 0, nullptr, nullptr);
  Render(planwnd_LayerCutFillShading);
  // Values run from -3 in the south to +3 in the north; bands are bounded by whole values.
  EXPECT_EQ(wnd.Pixel(100, 148), wnd.DevicePixel(0xFF0000)); // -2.88: blue
  EXPECT_EQ(wnd.Pixel(100, 98), wnd.DevicePixel(0x00FF00));  // 0.12: green
  EXPECT_EQ(wnd.Pixel(100, 52), wnd.DevicePixel(0x008FFF));  // 2.88: orange
}

namespace {

// A unit system of its own, so that a test can change its coordinate convention.
class LocalUnits : public CQuantityUnits {
public:
  LocalUnits() = default;
  ~LocalUnits() override = default;
};

} // namespace

// The north arrow decoration points north, turned with the view, and south under the
// south-azimuth convention.
TEST(PlanWndNorthArrow, PointsNorthOrSouthByTheCoordinateConvention)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  for (const int bits : {16, 32}) {
    SitePlanWnd wnd;
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, bits));
    LocalUnits units;
    wnd.SetContext(&units, nullptr, 0);
    // The outline OnCreate makes at display scale 1.
    const POINT arrow[7] = {{0, -18}, {10, -8}, {6, -8}, {6, 16}, {-6, 16}, {-6, -8}, {-10, -8}};
    std::copy(arrow, arrow + 7, wnd.m_NorthArrow);
    wnd.DrawNorthArrow();
    // Centre (171, 24): the tip 18 pixels above it, the shaft's end 16 below.
    EXPECT_NE(wnd.Pixel(171, 6), 0u) << bits;
    EXPECT_NE(wnd.Pixel(171, 40), 0u);
    EXPECT_EQ(wnd.Pixel(171, 42), 0u);
    // The ring around it: (148, 1) to (194, 47).
    EXPECT_NE(wnd.Pixel(148, 24), 0u);
    wnd.Clear();
    units.SetCoords(coords_XYZSouthAzimuth);
    wnd.DrawNorthArrow();
    EXPECT_NE(wnd.Pixel(171, 42), 0u);
    EXPECT_EQ(wnd.Pixel(171, 6), 0u);
  }
}
