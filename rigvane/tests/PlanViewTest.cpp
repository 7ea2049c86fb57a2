// The plan view base on a headless screen, at 16 and 32 bits per pixel: the grid-to-window
// transform with and without rotation, the rasteriser (pixels, dashed lines, convex polygons),
// clipping, the wheel and pan tools, the polygon and rotated-rectangle tools, machine drawing
// through the view's transform, and a buffer that follows the window however tall or deep.
#include "rigvane/views/PlanView.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "tessam/GeoPoint.h"
#include "platform/gui/GdiPrint.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <set>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
}

namespace planview_test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A plan view whose screen depth the test chooses, with the protected members in reach.
class TestPlanView : public CPlanView {
public:
  explicit TestPlanView(int screenBits) { m_bitsPerPixel = screenBits; }

  using CPlanView::adjust;
  using CPlanView::CalcRotatedRectPoints;
  using CPlanView::Clip2DLine;
  using CPlanView::ClipLine;
  using CPlanView::drawline;
  using CPlanView::drawpixel;
  using CPlanView::FillConvexPolygon;
  using CPlanView::OnLButtonDown;
  using CPlanView::OnLButtonUp;
  using CPlanView::OnMButtonDown;
  using CPlanView::OnMButtonUp;
  using CPlanView::OnMouseMove;
  using CPlanView::OnMouseWheel;
  using CPlanView::SetLineColor;
  using CPlanView::SetPolyColor;

  using CPlanView::m_bitsPerPixel;
  using CPlanView::m_bits;
  using CPlanView::m_centre;
  using CPlanView::m_cursorMode;
  using CPlanView::m_height;
  using CPlanView::m_memDC;
  using CPlanView::m_polygonClosed;
  using CPlanView::m_polygonNearStart;
  using CPlanView::m_polygonPoints;
  using CPlanView::m_rotated;
  using CPlanView::m_rotRectPt1;
  using CPlanView::m_rotRectPt2;
  using CPlanView::m_rotRectPt3;
  using CPlanView::m_rotRectPt4;
  using CPlanView::m_rotRectResult;
  using CPlanView::m_rotRectState;
  using CPlanView::m_rows;
  using CPlanView::m_scale;
  using CPlanView::m_stride;
  using CPlanView::m_width;
  using CPlanView::BufferBits;

  // The raw buffer value at (x, y); 0 outside the buffer.
  std::uint32_t Pixel(int x, int y) const
  {
    if (m_rows.empty() || x < 0 || y < 0 || x > m_width || y > m_height)
      return 0;
    if (BufferBits() == 16)
      return reinterpret_cast<const std::uint16_t*>(m_rows[y])[x];
    return reinterpret_cast<const std::uint32_t*>(m_rows[y])[x] & 0xFFFFFF;
  }
  // Every lit (non-zero) pixel of the buffer.
  std::set<std::pair<int, int>> Lit() const
  {
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y <= m_height; ++y)
      for (int x = 0; x <= m_width; ++x)
        if (Pixel(x, y))
          lit.insert({x, y});
    return lit;
  }
  void ClearBuffer()
  {
    if (m_bits)
      std::memset(m_bits, 0, static_cast<std::size_t>(m_stride) * (m_height + 1));
  }
};

// The pixel value of white, red and green at a buffer depth.
std::uint32_t White(int bits) { return bits == 16 ? 0xFFFF : 0xFFFFFF; }
std::uint32_t Red(int bits) { return bits == 16 ? 0xF800 : 0xFF0000; }

class PlanViewTest : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(2400, 2200);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, L"Plan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 2300, 2150)));
  }
  void TearDown() override
  {
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
  }
  // A view of the given client size on a screen of the given depth; the frame owns it.
  TestPlanView* MakeView(int width, int height, int screenBits)
  {
    auto* view = new TestPlanView(screenBits);
    if (!view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), frame, 1234)) {
      delete view;
      return nullptr;
    }
    return view;
  }
  TestPlanView* MakeView(int width = 200, int height = 160) { return MakeView(width, height, GetParam()); }

  CFrameWnd* frame = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Depths, PlanViewTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Bits"; });

// ---- Transforms ----

TEST_P(PlanViewTest, TheBufferHasOneMoreColumnAndRowThanTheWindow)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->BufferBits(), GetParam());
  EXPECT_EQ(view->m_rows.size(), 161u);
  EXPECT_EQ(view->m_stride, ((201 * GetParam() + 31) >> 3) / 4 * 4);
  view->SetLineColor(RGB(255, 255, 255));
  view->drawpixel(200, 160);
  EXPECT_EQ(view->Pixel(200, 160), White(GetParam()));
}

TEST_P(PlanViewTest, GridPointsMapToWindowPixelsWithAndWithoutRotation)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  struct Case {
    double rotation;
    double east, north;
    int x, y, visible;
  } cases[] = {
      // Centre (east 1000, north 500) at (100, 80), 2 px/m.
      {0.0, 1000.0, 500.0, 100, 80, 1},
      {0.0, 1010.0, 500.0, 120, 80, 1}, // east to the right
      {0.0, 1000.0, 510.0, 100, 60, 1}, // north up
      {0.0, 1050.0, 500.0, 200, 80, 1}, // x = width is visible
      {0.0, 1000.0, 460.0, 100, 160, 1}, // y = height is visible
      {0.0, 1050.5, 500.0, 201, 80, 0},
      {0.0, 999.7, 500.0, 99, 80, 1},    // 99.4 + 0.5 truncates to 99
      {0.0, 949.0, 500.0, -1, 80, 0},    // -2 + 0.5 truncates towards zero
      // A quarter turn anticlockwise: east points up, north to the left.
      {kPi / 2, 1010.0, 500.0, 100, 60, 1},
      {kPi / 2, 1000.0, 510.0, 80, 80, 1},
      {kPi / 6, 1010.0, 500.0, 117, 70, 1}, // 100 + 20 cos 30, 80 - 20 sin 30
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rotation << " " << c.east << "," << c.north);
    view->SetView(geo_nee{500.0, 1000.0, 0.0}, 2.0, c.rotation);
    EXPECT_EQ(view->m_rotated, c.rotation != 0.0);
    int x = 0, y = 0;
    EXPECT_EQ(view->WorldToWindow(c.east, c.north, x, y), c.visible);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    // Back to the grid from the unrounded window position.
    const geo_nee window = view->WorldToWindow(geo_nee{c.north, c.east, 7.0});
    EXPECT_EQ(window.elev, 7.0);
    if (std::abs(window.east - std::round(window.east)) < 1e-9 && std::abs(window.north - std::round(window.north)) < 1e-9) {
      double east = 0.0, north = 0.0;
      view->WindowToWorld(static_cast<int>(std::lround(window.east)), static_cast<int>(std::lround(window.north)), east, north);
      EXPECT_NEAR(east, c.east, 1e-9);
      EXPECT_NEAR(north, c.north, 1e-9);
    }
  }
}

TEST_P(PlanViewTest, HugeCoordinatesClampToTheIntRange)
{
  TestPlanView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1000.0, 0.0);
  int x = 0, y = 0;
  EXPECT_EQ(view->WorldToWindow(1e12, -1e12, x, y), 0);
  EXPECT_EQ(x, INT_MAX);
  EXPECT_EQ(y, INT_MAX);
  EXPECT_EQ(view->WorldToWindow(-1e12, 1e12, x, y), 0);
  EXPECT_EQ(x, INT_MIN);
  EXPECT_EQ(y, INT_MIN);
  // A coordinate that is no number maps far outside.
  EXPECT_EQ(view->WorldToWindow(std::nan(""), 0.0, x, y), 0);
  EXPECT_EQ(x, INT_MIN);
  // The unrounded form does not clamp.
  EXPECT_GT(view->WorldToWindow(geo_nee{0.0, 1e12, 0.0}).east, 1e14);
}

TEST_P(PlanViewTest, ExtentsPixelsAndMetresFollowTheScale)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{500.0, 1000.0, 3.0}, 4.0, 0.3);
  EXPECT_EQ(view->m_centre.elev, 3.0);
  EXPECT_DOUBLE_EQ(view->PixelsToMeters(10), 2.5);
  EXPECT_EQ(view->MetersToPixels(2.9), 11);
  EXPECT_EQ(view->MetersToPixels(-2.9), -11);
  view->ZoomIn();
  EXPECT_EQ(view->m_scale, 8.0);
  view->ZoomOut();
  view->ZoomOut();
  EXPECT_EQ(view->m_scale, 2.0);
}

TEST_P(PlanViewTest, ACacheRecordIsComputedOnce)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  geo_clip inside, outside;
  EXPECT_EQ(view->WorldToCache(geo_nee{10.0, 10.0, 0.0}, inside), 1);
  EXPECT_EQ(inside.x, 110);
  EXPECT_EQ(inside.y, 70);
  EXPECT_EQ(inside.code, 1);
  EXPECT_EQ(view->WorldToCache(geo_nee{0.0, 500.0, 0.0}, outside), 0);
  EXPECT_EQ(outside.code, 0);
  // Moving the view does not recompute a cached record.
  view->SetView(geo_nee{0.0, 500.0, 0.0}, 1.0, 0.0);
  EXPECT_EQ(view->WorldToCache(geo_nee{0.0, 500.0, 0.0}, outside), 0);
  EXPECT_EQ(outside.x, 600);
}

// ---- Rasteriser ----

TEST_P(PlanViewTest, ADashedLineLightsThreeThenRepeatsTwoOffTwoOn)
{
  TestPlanView* view = MakeView();
  ASSERT_NE(view, nullptr);
  struct Case {
    int style;
    std::vector<int> lit;
  } cases[] = {{PS_DASH, {0, 1, 2, 5, 6, 9, 10}}, {PS_SOLID, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    view->ClearBuffer();
    view->SelectPen(c.style, 1, RGB(255, 0, 0));
    view->drawline(0, 0, 10, 0);
    std::set<std::pair<int, int>> expected;
    for (int x : c.lit)
      expected.insert({x, 0});
    EXPECT_EQ(view->Lit(), expected);
    EXPECT_EQ(view->Pixel(0, 0), Red(GetParam()));
  }
}

TEST_P(PlanViewTest, BresenhamStepsAlongTheMajorAxis)
{
  TestPlanView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
  struct Case {
    int x1, y1, x2, y2;
    std::set<std::pair<int, int>> lit;
  } cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {5, 5, 5, 5, {{5, 5}}},
      {10, 10, 10, 7, {{10, 10}, {10, 9}, {10, 8}, {10, 7}}},
      // Beyond the buffer nothing is written, whatever the caller passes.
      {198, 5, 203, 5, {{198, 5}, {199, 5}, {200, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    view->ClearBuffer();
    view->CacheLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(view->Lit(), c.lit);
  }
}

TEST_P(PlanViewTest, ConvexPolygonsFillTheirRowsWithTheEdgeCases)
{
  TestPlanView* view = MakeView();
  ASSERT_NE(view, nullptr);
  view->SetPolyColor(RGB(255, 255, 255));
  struct Case {
    const char* name;
    std::vector<POINT> points;
    std::set<std::pair<int, int>> lit;
  } cases[] = {
      {"collinear", {{0, 5}, {5, 5}, {10, 5}}, {}},
      {"two points", {{0, 0}, {10, 10}}, {}},
      // The left edge from (10, 0) to (0, 2) spans two rows: its second row reaches only half
      // the x difference (divisor 2), the right edge is vertical.
      {"second row half step",
       {{10, 0}, {0, 2}, {12, 2}, {12, 0}},
       {{10, 0}, {11, 0}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}}},
      // A 3-row square: the bottom row is left out.
      {"square", {{2, 2}, {5, 2}, {5, 5}, {2, 5}}, {{2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->ClearBuffer();
    EXPECT_EQ(view->FillConvexPolygon(c.points.data(), static_cast<int>(c.points.size()), 0, 0), 1);
    EXPECT_EQ(view->Lit(), c.lit);
  }
}

TEST_P(PlanViewTest, APolygonOverTheWindowEdgesStopsAtTheBuffer)
{
  TestPlanView* view = MakeView(40, 30);
  ASSERT_NE(view, nullptr);
  view->SetPolyColor(RGB(255, 0, 0));
  POINT big[] = {{-100, -100}, {500, -100}, {500, 500}, {-100, 500}};
  view->FillConvexPolygon(big, 4, 0, 0);
  EXPECT_EQ(view->Lit().size(), 41u * 31u);
  // A cell at a high zoom reaches two thousand million pixels above the window: the fill steps
  // over the rows above at once (it walked each of them) and its sloped edge still crosses the
  // window where it should: from (0, -2e9) to (20, 20) it stands at x 20 on rows 0-19. A corner
  // mapped to the end of the int range (a point beyond it, or one without a position) too: its
  // edge spans more rows than an int holds.
  for (int top : {-2000000000, INT_MIN}) {
    SCOPED_TRACE(top);
    view->ClearBuffer();
    POINT tall[] = {{0, top}, {40, top}, {40, 20}, {20, 20}};
    view->FillConvexPolygon(tall, 4, 0, 0);
    const std::set<std::pair<int, int>> lit = view->Lit();
    for (int row : {0, 10, 19}) {
      EXPECT_TRUE(lit.count({25, row}) && lit.count({35, row})) << row;
      EXPECT_FALSE(lit.count({15, row})) << row;
    }
  }
}

// ---- Clipping ----

TEST_P(PlanViewTest, CohenSutherlandClipsToTheWindow)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  struct Case {
    int x1, y1, x2, y2;
    int result;
    int cx1, cy1, cx2, cy2;
  } cases[] = {
      {10, 10, 50, 50, 1, 10, 10, 50, 50},         // inside: unchanged
      {-10, -10, -5, 300, 0, 0, 0, 0, 0},          // both left: rejected
      {-10, 80, 210, 80, 1, 0, 80, 200, 80},       // across: onto left and right
      {100, -20, 100, 200, 1, 100, 0, 100, 160},   // across: onto top and bottom
      {-100, 0, 100, 200, 1, 0, 100, 60, 160},     // corner cut: left then bottom
      {250, 10, 300, 150, 0, 0, 0, 0, 0},          // right of the window
      {0, 0, 200, 160, 1, 0, 0, 200, 160},         // corner to corner: the bounds are in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    ASSERT_EQ(view->ClipLine(x1, y1, x2, y2), c.result);
    if (c.result) {
      EXPECT_EQ(x1, c.cx1);
      EXPECT_EQ(y1, c.cy1);
      EXPECT_EQ(x2, c.cx2);
      EXPECT_EQ(y2, c.cy2);
    }
    geo_clip a{c.x1, c.y1, 1}, b{c.x2, c.y2, 1};
    EXPECT_EQ(view->ClipLine(a, b), c.result);
    if (c.result) {
      EXPECT_EQ(a.x, c.cx1);
      EXPECT_EQ(b.y, c.cy2);
    }
  }
}

TEST_P(PlanViewTest, AWorldLineIsMappedClippedAndDrawn)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  view->SelectPen(PS_SOLID, 1, RGB(255, 255, 255));
  EXPECT_EQ(view->WorldLine(geo_nee{0.0, -1000.0, 0.0}, geo_nee{0.0, 1000.0, 0.0}), 1);
  EXPECT_EQ(view->Lit().size(), 201u);
  view->ClearBuffer();
  EXPECT_EQ(view->WorldLine(geo_nee{500.0, -1000.0, 0.0}, geo_nee{500.0, 1000.0, 0.0}), 0);
  EXPECT_TRUE(view->Lit().empty());
}

// ---- Tools ----

TEST_P(PlanViewTest, TheWheelZoomsByTheNotchesTurned)
{
  TestPlanView* view = MakeView();
  ASSERT_NE(view, nullptr);
  struct Case {
    short delta;
    double factor;
  } cases[] = {{120, 1.1}, {240, 2.2}, {-120, 0.9}, {-240, 0.45},
               // Under one notch counts as one; no turn leaves the scale alone.
               {30, 1.1}, {-30, 0.9}, {0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delta);
    view->SetView(geo_nee{10.0, 20.0, 0.0}, 4.0, 0.2);
    view->OnMouseWheel(0, c.delta, CPoint(5, 5));
    EXPECT_NEAR(view->m_scale, 4.0 * c.factor, 1e-12);
    EXPECT_EQ(view->m_centre.north, 10.0);
  }
}

TEST_P(PlanViewTest, APanDragOfTenPixelsOrLessIsIgnored)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  struct Case {
    int dx, dy;
    bool moves;
  } cases[] = {{10, 0, false}, {6, 8, false}, {0, -10, false}, {11, 0, true}, {8, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    view->SetView(geo_nee{500.0, 1000.0, 0.0}, 2.0, 0.0);
    view->SetCursorMode(planview_Pan);
    view->OnLButtonDown(MK_LBUTTON, CPoint(100, 80));
    view->OnMouseMove(MK_LBUTTON, CPoint(100 + c.dx, 80 + c.dy));
    const bool moved = view->m_centre.east != 1000.0 || view->m_centre.north != 500.0;
    EXPECT_EQ(moved, c.moves);
    if (moved) {
      // The grabbed point is back under the cursor.
      int x = 0, y = 0;
      view->WorldToWindow(1000.0, 500.0, x, y);
      EXPECT_EQ(x, 100 + c.dx);
      EXPECT_EQ(y, 80 + c.dy);
    }
    view->OnLButtonUp(0, CPoint(100 + c.dx, 80 + c.dy));
  }
}

TEST_P(PlanViewTest, TheMiddleButtonPansInAnyToolAndRestoresIt)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  view->SetCursorMode(planview_Polygon);
  view->OnMButtonDown(MK_MBUTTON, CPoint(100, 80));
  EXPECT_TRUE(view->TestCursorMode(planview_Pan));
  view->OnMouseMove(MK_MBUTTON, CPoint(130, 80));
  EXPECT_EQ(view->m_centre.east, -30.0);
  view->OnMButtonUp(0, CPoint(130, 80));
  EXPECT_TRUE(view->TestCursorMode(planview_Polygon));
}

TEST_P(PlanViewTest, ThePolygonToolClosesNearItsStartAndAClickOnAClosedOneEmptiesIt)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  view->SetCursorMode(planview_Polygon);
  const CPoint clicks[] = {{50, 50}, {150, 50}, {150, 120}};
  for (const CPoint& p : clicks) {
    view->OnMouseMove(0, p);
    view->OnLButtonDown(MK_LBUTTON, p);
    view->OnLButtonUp(0, p);
  }
  ASSERT_EQ(view->m_polygonPoints.size(), 3u);
  view->OnMouseMove(0, CPoint(55, 54)); // 5 pixels off in x: not near
  EXPECT_FALSE(view->m_polygonNearStart);
  view->OnMouseMove(0, CPoint(54, 46));
  EXPECT_TRUE(view->m_polygonNearStart);
  view->OnLButtonDown(MK_LBUTTON, CPoint(54, 46));
  EXPECT_TRUE(view->m_polygonClosed);
  EXPECT_FALSE(view->m_polygonNearStart);
  ASSERT_EQ(view->m_polygonPoints.size(), 4u);
  EXPECT_EQ(view->m_polygonPoints.back().east, view->m_polygonPoints.front().east);
  EXPECT_EQ(view->m_polygonPoints.back().north, view->m_polygonPoints.front().north);
  // The next click only empties it; the one after starts a new polygon.
  view->OnLButtonUp(0, CPoint(54, 46));
  view->OnLButtonDown(MK_LBUTTON, CPoint(10, 10));
  EXPECT_TRUE(view->m_polygonPoints.empty());
  EXPECT_FALSE(view->m_polygonClosed);
  view->OnLButtonDown(MK_LBUTTON, CPoint(10, 10));
  EXPECT_EQ(view->m_polygonPoints.size(), 1u);
}

TEST_P(PlanViewTest, TheRotatedRectangleShowsOnlyItsBaseLineWithinFivePixels)
{
  TestPlanView* view = MakeView(300, 300);
  ASSERT_NE(view, nullptr);
  // Base line (10, 10)-(110, 210): slope 2, intercept -10; at x = 60 the line is at y = 110.
  view->m_rotRectPt1 = CPoint(10, 10);
  view->m_rotRectPt2 = CPoint(110, 210);
  struct Case {
    int y;
    CRRP_RETURN result;
  } cases[] = {{104, CRRP_Corners}, {105, CRRP_OnBaseLine}, {110, CRRP_OnBaseLine},
               {115, CRRP_OnBaseLine}, {116, CRRP_Corners}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(60, c.y)), c.result);
  }
  // Off the line the far side runs parallel to the base line through the cursor's distance.
  ASSERT_EQ(view->CalcRotatedRectPoints(CPoint(160, 10)), CRRP_Corners);
  const CPoint p4 = view->m_rotRectPt4, p3 = view->m_rotRectPt3;
  EXPECT_EQ(p3.x - p4.x, 100);
  EXPECT_EQ(p3.y - p4.y, 200);
  // The side P1-P4 is square to the base line, and its length is the cursor's distance.
  const double side = std::hypot(p4.x - 10.0, p4.y - 10.0);
  const double distance = std::abs(-(100.0 * (10 - 10) - 200.0 * (10 - 160))) / std::hypot(100.0, 200.0);
  EXPECT_NEAR(side, distance, 1.5);
  EXPECT_NEAR((p4.x - 10.0) * 100.0 + (p4.y - 10.0) * 200.0, 0.0, 200.0);
  EXPECT_GT(p4.x, 10); // on the cursor's side

  // A vertical and a horizontal base line: on the line only on its own x or y.
  view->m_rotRectPt2 = CPoint(10, 100);
  EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(10, 50)), CRRP_OnBaseLine);
  EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(11, 50)), CRRP_Corners);
  view->m_rotRectPt2 = CPoint(100, 10);
  EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(50, 10)), CRRP_OnBaseLine);
  EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(50, 30)), CRRP_Corners);
  EXPECT_EQ(std::abs(view->m_rotRectPt4.y - 10), 20);
  EXPECT_EQ(view->m_rotRectPt4.x, 10);
  // A base line of zero length counts as on the line, wherever the cursor is.
  view->m_rotRectPt2 = CPoint(10, 10);
  view->m_rotRectPt4 = CPoint(1, 2);
  EXPECT_EQ(view->CalcRotatedRectPoints(CPoint(80, 40)), CRRP_OnBaseLine);
  EXPECT_EQ(view->m_rotRectPt4, CPoint(1, 2));
}

// Whichever way the base line was drawn, the far side stands on the cursor's side of it, square
// to it at the cursor's distance, and runs parallel to it from P4 to P3.
TEST_P(PlanViewTest, TheRotatedRectanglesFarSideFollowsTheCursorForEveryDirectionOfTheBaseLine)
{
  TestPlanView* view = MakeView(300, 300);
  ASSERT_NE(view, nullptr);
  const CPoint p1(150, 150);
  const struct {
    const char* name;
    int dx, dy;
  } directions[] = {{"right", 100, 0},     {"left", -100, 0},      {"down", 0, 100},
                    {"up", 0, -100},       {"down right", 80, 80}, {"up left", -80, -80},
                    {"up right", 80, -80}, {"down left", -80, 80}};
  constexpr double kDistance = 40.0;
  for (const auto& d : directions) {
    for (int side : {-1, 1}) {
      SCOPED_TRACE(testing::Message() << d.name << ", cursor on side " << side);
      const CPoint p2(p1.x + d.dx, p1.y + d.dy);
      const double length = std::hypot(d.dx, d.dy);
      // The cursor: from the base line's middle, kDistance along one of its normals.
      const CPoint cursor(
          static_cast<int>(std::lround((p1.x + p2.x) / 2.0 - side * kDistance * d.dy / length)),
          static_cast<int>(std::lround((p1.y + p2.y) / 2.0 + side * kDistance * d.dx / length)));
      view->m_rotRectPt1 = p1;
      view->m_rotRectPt2 = p2;
      ASSERT_EQ(view->CalcRotatedRectPoints(cursor), CRRP_Corners);
      const CPoint p4 = view->m_rotRectPt4, p3 = view->m_rotRectPt3;
      const auto across = [&](const CPoint& p) {
        return (static_cast<double>(d.dx) * (p.y - p1.y) - static_cast<double>(d.dy) * (p.x - p1.x)) / length;
      };
      EXPECT_GT(across(cursor) * across(p4), 0.0) << "P4 (" << p4.x << ", " << p4.y << ")";
      EXPECT_NEAR(across(p4), across(cursor), 1.5);
      EXPECT_NEAR(((p4.x - p1.x) * d.dx + (p4.y - p1.y) * d.dy) / length, 0.0, 1.5);
      EXPECT_EQ(p3.x - p4.x, d.dx);
      EXPECT_EQ(p3.y - p4.y, d.dy);
    }
  }
}

TEST_P(PlanViewTest, TheRotatedRectangleToolStepsOnReleases)
{
  TestPlanView* view = MakeView(300, 300);
  ASSERT_NE(view, nullptr);
  view->SetCursorMode(planview_RotatedRect);
  view->OnLButtonUp(0, CPoint(10, 10));
  EXPECT_EQ(view->m_rotRectState, 1);
  EXPECT_EQ(view->m_rotRectPt2, CPoint(10, 10));
  view->OnMouseMove(0, CPoint(110, 10));
  EXPECT_EQ(view->m_rotRectPt2, CPoint(110, 10));
  view->OnLButtonUp(0, CPoint(110, 10));
  EXPECT_EQ(view->m_rotRectState, 2);
  EXPECT_EQ(view->m_rotRectResult, CRRP_OnBaseLine);
  view->OnMouseMove(0, CPoint(60, 40));
  EXPECT_EQ(view->m_rotRectResult, CRRP_Corners);
  view->OnLButtonUp(0, CPoint(60, 40));
  EXPECT_EQ(view->m_rotRectState, 3);
  view->OnLButtonUp(0, CPoint(0, 0));
  EXPECT_EQ(view->m_rotRectState, 3);
  EXPECT_EQ(view->m_rotRectPt1, CPoint(10, 10));
}

// ---- Machines ----

// The default machine's 10 m placeholder square, drawn in plan through the view's mapper with
// its body frame shifted 100 m east and 200 m north.
class SquareMachine : public CDefaultMachine {
public:
  using CDefaultMachine::CDefaultMachine;
  void DrawPlanToDC(CDC* dc, COLORREF, MachineToWindowFn toWindow, void* view) override
  {
    std::vector<CGeoPoint> square = {CGeoPoint(0, 0, 0), CGeoPoint(0, 10, 0), CGeoPoint(10, 10, 0), CGeoPoint(10, 0, 0)};
    CGeo7PTrans body(100.0, 200.0, 0.0);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    CBrush brush;
    brush.CreateSolidBrush(RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    DrawPlanViewPolygon(dc, toWindow, view, square, body);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
};

TEST_P(PlanViewTest, DrawMachineLightsTheMachineSquareAtTheMappedPixels)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  // Centre (east 105, north 205) at (100, 80), 4 px/m: the square's corners (east 100..110,
  // north 200..210) fall on x 80..120, y 60..100.
  view->SetView(geo_nee{205.0, 105.0, 0.0}, 4.0, 0.0);
  auto file = rigvanetest::PlainMachineFile();
  SquareMachine machine(L"Crane 12", *file);
  view->DrawMachine(&view->m_memDC, &machine);
  const int bits = GetParam();
  EXPECT_EQ(view->Pixel(100, 80), Red(bits));
  for (const POINT corner : {POINT{80, 60}, POINT{120, 60}, POINT{80, 100}, POINT{120, 100}})
    EXPECT_EQ(view->Pixel(corner.x, corner.y), White(bits)) << corner.x << "," << corner.y;
  EXPECT_EQ(view->Pixel(78, 80), 0u);
  EXPECT_EQ(view->Pixel(122, 80), 0u);
  EXPECT_EQ(view->Pixel(100, 58), 0u);
  EXPECT_EQ(view->Pixel(100, 102), 0u);
  // A null machine draws nothing.
  view->DrawMachine(&view->m_memDC, nullptr);
}

// ---- The buffer in unusual windows ----

TEST_P(PlanViewTest, APolygonFillsEveryRowOfAWindowTallerThanSixteenHundredPixels)
{
  TestPlanView* view = MakeView(40, 2000);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->m_rows.size(), 2001u);
  view->SetPolyColor(RGB(255, 255, 255));
  POINT strip[] = {{10, 0}, {20, 0}, {20, 2000}, {10, 2000}};
  view->FillConvexPolygon(strip, 4, 0, 0);
  EXPECT_EQ(view->Lit().size(), 10u * 2000u);
  EXPECT_EQ(view->Pixel(15, 1999), White(GetParam()));
}

TEST(PlanViewScreens, AnEightBitScreenGetsAThirtyTwoBitBufferWalkedAtThirtyTwoBits)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Plan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  auto* view = new TestPlanView(8);
  ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 99, 20), frame, 1234));
  EXPECT_EQ(view->BufferBits(), 32);
  EXPECT_EQ(view->m_stride, 400);
  view->SelectPen(PS_SOLID, 1, RGB(0, 255, 0));
  view->drawline(0, 20, 99, 20);
  // The last row is written in full and the pixels land where GDI sees them.
  EXPECT_EQ(view->Pixel(99, 20), 0x00FF00u);
  EXPECT_EQ(view->m_memDC.GetPixel(99, 20), RGB(0, 255, 0));
  EXPECT_EQ(view->m_memDC.GetPixel(50, 20), RGB(0, 255, 0));
  frame->DestroyWindow();
}

TEST(PlanViewScreens, WithoutABufferThePixelWritersWriteNothing)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, L"Plan", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  auto* view = new TestPlanView(32);
  ASSERT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, 1234));
  EXPECT_TRUE(view->m_rows.empty());
  view->SelectPen(PS_DASH, 1, RGB(255, 255, 255));
  view->SetPolyColor(RGB(255, 255, 255));
  view->drawpixel(0, 0);
  view->drawline(0, 0, 100, 100);
  view->CacheLine(3, 3, 3, 3);
  POINT square[] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
  EXPECT_EQ(view->FillConvexPolygon(square, 4, 0, 0), 1);
  EXPECT_TRUE(view->m_rows.empty());
  EXPECT_EQ(view->BufferBits(), 0);
  frame->DestroyWindow();
}

// ---- Drawing the window ----

TEST_P(PlanViewTest, OnDrawCopiesTheBufferAndDrawsTheSelectionRectangle)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  view->SetBackgroundColor(RGB(0, 0, 0));
  view->SelectPen(PS_SOLID, 1, RGB(255, 0, 0));
  view->drawline(0, 150, 199, 150);
  view->SetCursorMode(planview_Select);
  view->OnLButtonDown(MK_LBUTTON, CPoint(20, 30));
  view->OnMouseMove(MK_LBUTTON, CPoint(60, 70));
  view->OnLButtonUp(0, CPoint(60, 70));

  CClientDC window(view);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(&window));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&window, 200, 160));
  CBitmap* old = target.SelectObject(&bitmap);
  view->OnDraw(&target);
  EXPECT_EQ(target.GetPixel(100, 150), RGB(255, 0, 0));
  // The rectangle in white (the complement of black) from (20, 30) to (60, 70).
  EXPECT_EQ(target.GetPixel(20, 30), RGB(255, 255, 255));
  EXPECT_EQ(target.GetPixel(40, 30), RGB(255, 255, 255));
  EXPECT_EQ(target.GetPixel(40, 50), RGB(0, 0, 0));
  target.SelectObject(old);

  view->ClearSelection();
  EXPECT_TRUE(view->m_polygonPoints.empty());
}

// A selection polygon whose next vertex lies far off the window (the view zoomed in on one
// corner, 2 000 000 km of pixels away): its edge runs from the near vertex toward the far one,
// two pixels across for one down, open or closed.
TEST_P(PlanViewTest, ASelectionPolygonsEdgeToAVertexFarOffTheWindowRunsTowardIt)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  // The world origin at (100, 80), 1000 pixels a metre.
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1000.0, 0.0);
  view->SetBackgroundColor(RGB(0, 0, 0));
  const COLORREF white = RGB(255, 255, 255);
  CClientDC window(view);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(&window));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&window, 200, 160));
  CBitmap* old = target.SelectObject(&bitmap);
  auto lit = [&](int x, int y, int reach) {
    int n = 0;
    for (int i = x - reach; i <= x + reach; ++i)
      for (int j = y - reach; j <= y + reach; ++j)
        n += target.GetPixel(i, j) == white;
    return n;
  };

  // The near vertex at the origin; the far one 4e9 pixels right and 2e9 down (or twice as far,
  // past the int range).
  for (double far : {2e6, 4e6}) {
    for (BOOL closed : {FALSE, TRUE}) {
      SCOPED_TRACE(testing::Message() << far << (closed ? " closed" : " open"));
      view->m_polygonPoints = {geo_nee{0.0, 0.0, 0.0}, geo_nee{-far, 2.0 * far, 0.0}};
      if (closed)
        view->m_polygonPoints.push_back(view->m_polygonPoints.front());
      view->m_polygonClosed = closed;
      view->m_polygonNearStart = FALSE;
      view->OnMouseMove(0, CPoint(100, 80)); // the open polygon's rubber band ends at the origin
      view->OnDraw(&target);
      for (int t : {20, 40, 80}) {
        const int x = static_cast<int>(std::lround(100 + t * 2 / std::sqrt(5.0)));
        const int y = static_cast<int>(std::lround(80 + t / std::sqrt(5.0)));
        EXPECT_GT(lit(x, y, 1), 0) << "toward it at " << x << ", " << y;
        // Not along the diagonal, as each coordinate cut to the int range alone would give.
        const int d = static_cast<int>(std::lround(100 + t / std::sqrt(2.0)));
        const int e = static_cast<int>(std::lround(80 + t / std::sqrt(2.0)));
        EXPECT_EQ(lit(d, e, 2), 0) << "the diagonal at " << d << ", " << e;
      }
    }
  }
  target.SelectObject(old);
}

// ---- Printing ----

TEST_P(PlanViewTest, PrintingSendsTheDrawingToThePrinterOnItsOwnScaleAndArea)
{
  TestPlanView* view = MakeView(200, 160);
  ASSERT_NE(view, nullptr);
  testsupport::TempFolder folder("planview-print");
  const std::wstring pdf = (folder.Path() / "plan.pdf").wstring();
  // A 100 x 80 mm sheet at 100 dpi: 393 x 314 dots.
  HDC printer = platform::gui::CreatePdfDC(pdf.c_str(), 100.0, 80.0, 100);
  ASSERT_NE(printer, nullptr);
  DOCINFOW info{};
  info.cbSize = sizeof(info);
  ASSERT_GT(::StartDocW(printer, &info), 0);
  ASSERT_GT(::StartPage(printer), 0);
  CDC dc;
  dc.Attach(printer);
  view->SetView(geo_nee{0.0, 0.0, 0.0}, 1.0, 0.0);
  view->EnterPrintingMode(&dc);
  const int width = ::GetDeviceCaps(printer, HORZRES), height = ::GetDeviceCaps(printer, VERTRES);
  int x = 0, y = 0;
  view->SetPrintView(geo_nee{0.0, 0.0, 0.0}, 2.0, 0.0);
  EXPECT_EQ(view->m_scale, 1.0) << "the screen scale is left alone";
  // The printer's centre and scale map the grid; its area decides what is visible.
  EXPECT_EQ(view->WorldToWindow(10.0, 0.0, x, y), 1);
  EXPECT_EQ(x, width / 2 + 20);
  EXPECT_EQ(y, height / 2);
  EXPECT_EQ(view->WorldToWindow(double(width), 0.0, x, y), 0);
  EXPECT_DOUBLE_EQ(view->PixelsToMeters(10), 5.0);
  EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 255, 255)) << "the print view fills the page white";

  view->SelectPen(PS_DASH, 1, RGB(255, 0, 0));
  view->drawline(10, 10, 60, 10); // solid on the printer whatever the pen style
  EXPECT_EQ(dc.GetPixel(35, 10), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(13, 10), RGB(255, 0, 0));
  view->SetPolyColor(RGB(0, 0, 255));
  POINT square[] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
  view->FillConvexPolygon(square, 4, 0, 0);
  EXPECT_EQ(dc.GetPixel(120, 120), RGB(0, 0, 255));
  view->drawpixel(200, 200);
  EXPECT_EQ(dc.GetPixel(200, 200), RGB(255, 0, 0));
  // The frame buffer is untouched while printing.
  EXPECT_TRUE(view->Lit().empty());

  view->ExitPrintingMode();
  EXPECT_EQ(view->WorldToWindow(10.0, 0.0, x, y), 1);
  EXPECT_EQ(x, 110) << "back on the screen's centre and scale";
  dc.Detach();
  ::AbortDoc(printer);
  ::DeleteDC(printer);
}

} // namespace
} // namespace planview_test
