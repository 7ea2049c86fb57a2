#include "project/planwnd/QJ3WndB.h"
#include "project/tests/PlanWndTestSupport.h"

#include "project/QJ3File.h"
#include "project/tests/PlanWndGridSupport.h"

#include <cmath>

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class GridQJ3Wnd : public CQJ3WndB {
public:
  bool MakeBuffer(int width, int height, int bits)
  {
    HDC screen = ::GetDC(nullptr);
    const bool made = CreateBackBuffer(screen, width, height, bits);
    ::ReleaseDC(nullptr, screen);
    return made;
  }
  std::uint32_t Pixel(int x, int y) const { return planwndtest::PixelAt(m_pDIBRows, m_BitsPerPixel, x, y); }
};

// Cell (2, 3) red, cell (4, 4) without colour, column 6 red but for its last cell (blue), the
// others green; with `user` set every cell is green.
COLORREF CellColour(CGeoZGrid*, int column, int row, void* user)
{
  if (user)
    return kGreen;
  if (column == 2 && row == 3)
    return kRed;
  if (column == 4 && row == 4)
    return 0xFFFFFFFF;
  if (column == 6)
    return row == 9 ? kBlue : kRed;
  return kGreen;
}

class QJ3WndGrid : public planwndtest::HeadlessFixture, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override
  {
    HeadlessFixture::SetUp();
    ASSERT_TRUE(wnd.MakeBuffer(200, 200, GetParam()));
    planwndtest::FillTestGrid(grid);
    wnd.SetProject(&project, 0xFFFF);
    wnd.SetAsBuiltData(&grid, &CellColour, nullptr);
  }
  unsigned Device(COLORREF c) const { return CPlanWndB::DevicePixel(c, GetParam()); }
  CQJ3File project;
  CGeoZGrid grid;
  GridQJ3Wnd wnd;
};

} // namespace

// Cells larger than a pixel are filled as runs of their colour; a cell without colour keeps the
// background, and a last cell that differs from its run shows its own colour.
TEST_P(QJ3WndGrid, LargeCellsAreFilledRunByRun)
{
  wnd.SetView(10, 10, 0, 10, 0);
  EXPECT_EQ(wnd.Pixel(150, 50), 0u);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  // Cell (2, 3): east 4 .. 6, north 6 .. 8, i.e. x 40 .. 60, y 120 .. 140.
  EXPECT_EQ(wnd.Pixel(50, 130), Device(kRed));
  // Cell (4, 4): east 8 .. 10, north 8 .. 10.
  EXPECT_EQ(wnd.Pixel(90, 110), 0u);
  // Column 6 (x 120 .. 140): red up to north 18 (y 20), its last cell blue.
  EXPECT_EQ(wnd.Pixel(130, 150), Device(kRed));
  EXPECT_EQ(wnd.Pixel(130, 30), Device(kRed));
  EXPECT_EQ(wnd.Pixel(130, 10), Device(kBlue));
  EXPECT_EQ(wnd.Pixel(150, 50), Device(kGreen));
  EXPECT_EQ(wnd.Pixel(10, 190), Device(kGreen));
  // Without a project the layer is not drawn.
  wnd.SetProject(nullptr, 0xFFFF);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  EXPECT_EQ(wnd.Pixel(150, 50), 0u);
}

// Turned against the view, neighbouring runs and columns still leave no gap inside the grid,
// and nothing is drawn beside it.
TEST_P(QJ3WndGrid, TurnedGridsHaveNoGaps)
{
  wnd.SetAsBuiltData(&grid, &CellColour, this);
  wnd.SetView(10, 10, 0.3, 5, planwnd_LayerAsBuilt);
  // The grid is a 100-pixel square around the centre, turned by 0.3 rad.
  int gaps = 0;
  for (int y = 60; y <= 140; ++y)
    for (int x = 60; x <= 140; ++x)
      if (std::hypot(x - 100, y - 100) < 45 && wnd.Pixel(x, y) != Device(kGreen))
        ++gaps;
  EXPECT_EQ(gaps, 0);
  for (const auto& [x, y] : {std::pair{5, 5}, {195, 5}, {5, 195}, {195, 195}, {100, 10}})
    EXPECT_EQ(wnd.Pixel(x, y), 0u) << x << "," << y;
}

// When a pixel is larger than a cell, every coloured cell is one pixel at its corner.
TEST_P(QJ3WndGrid, CellsSmallerThanAPixelAreSinglePixels)
{
  wnd.SetView(10, 10, 0, 0.45, planwnd_LayerAsBuilt);
  // Cell (2, 3): corner north 6, east 4.
  EXPECT_EQ(wnd.Pixel(97, 102), Device(kRed));
  int set = 0;
  for (int y = 0; y <= 200; ++y)
    for (int x = 0; x <= 200; ++x)
      set += wnd.Pixel(x, y) != 0;
  EXPECT_GT(set, 50);
  EXPECT_LE(set, 99);
}

INSTANTIATE_TEST_SUITE_P(Depths, QJ3WndGrid, ::testing::Values(16, 32));

// The project's grid surface is shown by the grid layer, and a project shown next takes it
// away with its predecessor (so the window never draws a grid its caller has freed).
TEST_P(QJ3WndGrid, TheProjectsGridGoesWithTheProject)
{
  CQJ3File withGrid;
  auto* own = new CGeoZGrid(grid);
  withGrid.AddSurface(geosurf_Grid, own, 0xFFFF, qjfile_Visible, 0, 0);
  wnd.SetAsBuiltData(nullptr, &CellColour, this);
  wnd.SetProject(&withGrid, 0);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  EXPECT_EQ(wnd.Pixel(50, 130), Device(kGreen));
  wnd.SetProject(&project, 0xFFFF);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  EXPECT_EQ(wnd.Pixel(50, 130), 0u);
  // A grid the caller set itself stays across projects.
  wnd.SetAsBuiltData(&grid, nullptr, nullptr);
  wnd.SetProject(&withGrid, 0xFFFF);
  wnd.SetView(10, 10, 0, 10, planwnd_LayerAsBuilt);
  EXPECT_EQ(wnd.Pixel(50, 130), Device(kGreen));
}
