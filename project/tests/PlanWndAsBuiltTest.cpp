#include "project/tests/PlanWndTestSupport.h"

#include "tessam/GeoCutFillTIN.h"
#include "project/tests/PlanWndGridSupport.h"

#include "zentha/Timer.h"

#include <memory>

using planwndtest::TestPlanWnd;

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class AsBuiltPlanWnd : public TestPlanWnd {
public:
  using CPlanWndB::CutFillValueText;
  using CPlanWndB::FormatVDistance;
};

// Cell (2, 3) red, cell (4, 4) without colour, every other cell with data green.
COLORREF CellColour(CGeoZGrid*, int column, int row, void*)
{
  if (column == 2 && row == 3)
    return kRed;
  if (column == 4 && row == 4)
    return 0xFFFFFFFF;
  return kGreen;
}

class PlanWndAsBuilt : public planwndtest::HeadlessFixture, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, GetParam()));
    planwndtest::FillTestGrid(grid);
    wnd.SetAsBuiltData(&grid, &CellColour, this);
  }
  int Count(unsigned pixel) const
  {
    int n = 0;
    for (int y = 0; y <= 200; ++y)
      for (int x = 0; x <= 200; ++x)
        n += wnd.Pixel(x, y) == pixel;
    return n;
  }
  CGeoZGrid grid;
  AsBuiltPlanWnd wnd;
};

} // namespace

// Cells larger than a pixel are filled in their colour; a cell without colour keeps the
// background; nothing is drawn without the layer.
TEST_P(PlanWndAsBuilt, LargeCellsAreFilledInTheirColour)
{
  wnd.SetView(10, 10, 0, 10, 0);
  EXPECT_EQ(Count(wnd.DevicePixel(kGreen)), 0);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  // Cell (2, 3): east 4 .. 6, north 6 .. 8, i.e. x 40 .. 60, y 120 .. 140.
  EXPECT_EQ(wnd.Pixel(50, 130), wnd.DevicePixel(kRed));
  EXPECT_EQ(wnd.Pixel(41, 121), wnd.DevicePixel(kRed));
  // Cell (4, 4): east 8 .. 10, north 8 .. 10.
  EXPECT_EQ(wnd.Pixel(90, 110), 0u);
  EXPECT_EQ(wnd.Pixel(150, 50), wnd.DevicePixel(kGreen));
  EXPECT_EQ(wnd.Pixel(10, 190), wnd.DevicePixel(kGreen));
}

// When a pixel spans a cell or more, every coloured cell is one pixel at its corner.
TEST_P(PlanWndAsBuilt, CellsSmallerThanAPixelAreOnePixelEach)
{
  wnd.SetView(10, 10, 0, 0.5, planwnd_LayerAsBuilt);
  EXPECT_EQ(Count(wnd.DevicePixel(kGreen)), 98);
  EXPECT_EQ(Count(wnd.DevicePixel(kRed)), 1);
  // Cell (2, 3): its corner (north 6, east 4) lies 3 and 2 pixels from the centre.
  EXPECT_EQ(wnd.Pixel(100 - 3, 100 + 2), wnd.DevicePixel(kRed));
}

// The boundary is drawn white and 3 pixels wide around the grid.
TEST_P(PlanWndAsBuilt, BoundaryIsAWideWhiteOutline)
{
  wnd.SetView(10, 10, 0, 5, planwnd_LayerAsBuiltBoundary);
  const unsigned white = wnd.DevicePixel(RGB(255, 255, 255));
  // The grid covers x 50 .. 150 and y 50 .. 150.
  for (const auto& [x, y] : {std::pair{100, 150}, {100, 50}, {50, 100}, {150, 100}, {100, 151}})
    EXPECT_EQ(wnd.Pixel(x, y), white) << x << "," << y;
  EXPECT_EQ(wnd.Pixel(100, 100), 0u);
  EXPECT_EQ(wnd.Pixel(100, 155), 0u);
}

// Cells added after a render are selected afresh when the grid says its selection is stale,
// although the view did not move.
TEST_P(PlanWndAsBuilt, ANewBlockOfCellsIsSelectedWithoutAMove)
{
  CGeoZGrid wide;
  ASSERT_TRUE(wide.SetGrid(0, 0, 0, 2, 100, 100));
  const float z = 1.0f;
  ASSERT_TRUE(wide.SetValue(0, 0, &z, nullptr, nullptr, nullptr, nullptr));
  wnd.SetAsBuiltData(&wide, nullptr, nullptr);
  wnd.SetView(100, 100, 0, 1, planwnd_LayerAsBuilt);
  EXPECT_EQ(Count(wnd.DevicePixel(kGreen)), 4);
  // Cell (90, 90): corner at east and north 180, i.e. x 180 .. 182, y 18 .. 20.
  ASSERT_TRUE(wide.SetValue(90, 90, &z, nullptr, nullptr, nullptr, nullptr));
  wnd.SetView(100, 100, 0, 1, planwnd_LayerAsBuilt);
  EXPECT_EQ(wnd.Pixel(181, 19), wnd.DevicePixel(kGreen));
}

INSTANTIATE_TEST_SUITE_P(Depths, PlanWndAsBuilt, ::testing::Values(16, 32));

// The lattice shows a fill (a negative section value) positive with "+", a cut negative.
TEST(PlanWndCutFillLattice, FillsShowAPlusAndCutsTheirSign)
{
  AsBuiltPlanWnd wnd;
  EXPECT_EQ(wnd.CutFillValueText(-0.25), L"+" + wnd.FormatVDistance(0.25));
  const CString cut = wnd.CutFillValueText(0.5);
  EXPECT_EQ(cut, wnd.FormatVDistance(-0.5));
  EXPECT_EQ(cut.Left(1), L"-");
  EXPECT_EQ(wnd.CutFillValueText(0), wnd.FormatVDistance(0));
}

// The lattice labels stand at the lattice points of the cut/fill surface in view, and only
// with their layer.
TEST(PlanWndCutFillLattice, LabelsStandAtTheLatticePoints)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  AsBuiltPlanWnd wnd;
  ASSERT_TRUE(wnd.MakeBuffer(200, 200, 32));
  auto cutFill = std::make_unique<CGeoCutFillTIN>();
  const geo_nee pts[4] = {{-100, -100, -0.25}, {-100, 100, -0.25}, {100, 100, -0.25}, {100, -100, -0.25}};
  cutFill->AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
  cutFill->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
  wnd.SetCutFillData(cutFill.get(), 1, nullptr, 0, nullptr, nullptr);
  wnd.SetView(0, 0, 0, 10, 0);
  EXPECT_EQ(wnd.CountSet(), 0);
  // Lattice spacing: a fifth of the window's 20 m, so points every 4 m, one through the centre.
  wnd.SetView(0, 0, 0, 10, planwnd_LayerCutFillValues);
  int nearCentre = 0, awayFromPoints = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      if (wnd.Pixel(x, y) == 0)
        continue;
      // Labels hang below their lattice point's row (multiples of 40 pixels from the centre).
      if (x >= 100 && x < 140 && y >= 100 && y < 120)
        ++nearCentre;
      if ((y - 100 + 400) % 40 >= 20)
        ++awayFromPoints;
    }
  EXPECT_GT(nearCentre, 0);
  EXPECT_EQ(awayFromPoints, 0);
}

// At the closest zoom a window some 30 pixels wide spans about a centimetre, so its lattice
// steps are a few millimetres: at site coordinates far more steps from the origin than an int
// counts. The labels stand there as they do at the origin.
TEST(PlanWndCutFillLattice, LabelsStandAtTheClosestZoomFarFromTheOrigin)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  const struct {
    const char* what;
    double north, east;
  } views[] = {{"at the origin", 0, 0}, {"at site coordinates", 5400000, 350000}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    AsBuiltPlanWnd wnd;
    ASSERT_TRUE(wnd.MakeBuffer(30, 30, 32));
    auto cutFill = std::make_unique<CGeoCutFillTIN>();
    const geo_nee pts[4] = {{v.north - 100, v.east - 100, -0.25},
                            {v.north - 100, v.east + 100, -0.25},
                            {v.north + 100, v.east + 100, -0.25},
                            {v.north + 100, v.east - 100, -0.25}};
    cutFill->AddPoints(4, pts, nullptr, GEOTIN_PT_ACTIVE);
    cutFill->Triangulate(CGeoTIN::kConvexHull, 0, 0, nullptr);
    wnd.SetCutFillData(cutFill.get(), 1, nullptr, 0, nullptr, nullptr);
    wnd.SetView(v.east, v.north, 0, 2500, planwnd_LayerCutFillValues);
    EXPECT_GT(wnd.CountSet(), 0);
  }
}

// RenderTime reports how long the last render took.
TEST(PlanWndRenderTime, ReportsTheLastRenderDuration)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  class SlowPlanWnd : public TestPlanWnd {
  protected:
    void RenderSite() override
    {
      // A frame that takes at least 20 ms of work.
      qelv_util::HiResTimer timer;
      while (timer.GetElapsedMs() < 20) {
      }
    }
  } wnd;
  EXPECT_EQ(wnd.RenderTime(), 0u);
  wnd.Refresh();
  EXPECT_GE(wnd.RenderTime(), 20u);
  EXPECT_LT(wnd.RenderTime(), 10000u);
}
