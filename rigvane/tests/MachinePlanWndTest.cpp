// The machine plan window (the plan-window base as a machine window: the instrument position of
// the attached machine, the custom machine's outline through the window's transform) and the
// polygon drawing window (snapping and closing, the delete and length rules, load and save).
#include "rigvane/views/PlanWnd.h"
#include "rigvane/views/PolyWnd.h"

#include "rigvane/machine/VirtualMachine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PlanWndTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

namespace machineplanwnd_test {
namespace {

using planwndtest::TestPlanWnd;

// A machine whose sensors know a station.
class StationMachine : public viewtest::MarkMachine {
public:
  bool GetStationCoordinates(CGeoPoint& station) override
  {
    station.SetGrid(5000.0, 6000.0, 70.0);
    return true;
  }
};

class MachinePlanWndTest : public ::testing::Test {
protected:
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }
};

TEST_F(MachinePlanWndTest, SetMachineMovesTheInstrumentToTheMachineStationOrTheOrigin)
{
  TestPlanWnd window;
  EXPECT_TRUE(window.IsMachineWnd());
  StationMachine withStation;
  viewtest::MarkMachine withoutStation;
  const struct {
    CMachine* machine;
    geo_nee expected;
  } cases[] = {{&withStation, {5000, 6000, 70}}, {&withoutStation, {0, 0, 0}}, {nullptr, {0, 0, 0}}};
  for (const auto& c : cases) {
    window.SetCurrentInstrumentPosition(geo_nee{1, 2, 3});
    window.SetMachine(c.machine);
    EXPECT_EQ(window.Machine(), c.machine);
    EXPECT_EQ(window.m_InstrumentPosition.north, c.expected.north);
    EXPECT_EQ(window.m_InstrumentPosition.east, c.expected.east);
    EXPECT_EQ(window.m_InstrumentPosition.elev, c.expected.elev);
  }
}

XMLPolygon2D Square(std::vector<XMLPolygon2D::Point> points)
{
  XMLPolygon2D polygon;
  polygon.Color.Red = 0;
  polygon.Color.Green = 200;
  polygon.Color.Blue = 0;
  polygon.Points = std::move(points);
  return polygon;
}

// A custom machine whose plan drawing is a green square 5 m a side at its origin, standing at
// north 100, east 200; `file` (the machine's file) is kept by the caller for the machine's life.
std::unique_ptr<CMachine> SquareMachine(std::unique_ptr<CXMLMachineFile>& file)
{
  rigvanetest::MachineFileSpec spec;
  spec.header.Name = L"Rig 5";
  spec.header.Type = CCustomMachine::StaticIdentifier();
  file = rigvanetest::MakeMachineFile(spec);
  file->CreateRecord(simtest::Record(CCustomMachine::kReceiverName, 17));
  XMLPolygonDrawing plan;
  plan.View = 0;
  plan.Polygons = {Square({{0, 0}, {5, 0}, {5, 5}, {0, 5}})};
  file->CreateRecord(plan);
  std::unique_ptr<CMachine> machine = custommachinetest::MachineFor(*file);
  if (machine) {
    CGeoPoint at(100.0, 200.0, 0.0);
    machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  return machine;
}

TEST_F(MachinePlanWndTest, DrawsTheCustomMachineOutlineAtItsComputedPixels)
{
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CMachine> machine = SquareMachine(file);
  ASSERT_TRUE(machine);

  TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(80, 80, 200.0, 100.0, 4.0, RGB(0, 0, 64)));
  window.DrawMachines(); // no machine: nothing drawn
  EXPECT_EQ(window.BoxOf(RGB(0, 200, 0)).left, INT_MAX);
  window.SetMachine(machine.get());
  window.DrawMachines();
  // The square 0 to 5 m east and north of the machine at the view centre (40, 40), 4 px/m:
  // x 40 to 60, y 40 to 20, filled inside a one-pixel outline.
  const CRect green = window.BoxOf(RGB(0, 200, 0));
  EXPECT_EQ(green.left, 41);
  EXPECT_EQ(green.right, 59);
  EXPECT_EQ(green.top, 21);
  EXPECT_EQ(green.bottom, 39);
  // A view request copies the implement's transformation for the next render.
  window.SetView(200.0, 100.0, 0.0, 4.0, 0);
  CGeo7PTrans* implement = machine->Implement()->GetTransForPOI(L"");
  EXPECT_EQ(window.m_NewMachineTrans.Origin().north, implement->Origin().north);
  EXPECT_EQ(window.m_NewMachineTrans.Origin().east, implement->Origin().east);
  EXPECT_EQ(window.m_NewMachineTrans.RotZ(), implement->RotZ());
}

TEST_F(MachinePlanWndTest, DrawsAVirtualMachineAsItsWrappedMachine)
{
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CMachine> wrapped = SquareMachine(file);
  ASSERT_TRUE(wrapped);
  CVirtualMachine virtualMachine(wrapped.release());
  CGeoPoint at(100.0, 200.0, 0.0);
  virtualMachine.Machine()->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  TestPlanWnd window;
  ASSERT_TRUE(window.ShowAt(80, 80, 200.0, 100.0, 4.0, RGB(0, 0, 64)));
  window.DrawVirtualMachine(nullptr);
  EXPECT_EQ(window.BoxOf(RGB(0, 200, 0)).left, INT_MAX);
  window.DrawVirtualMachine(&virtualMachine);
  EXPECT_EQ(window.BoxOf(RGB(0, 200, 0)), CRect(41, 21, 59, 39));
}

// ---- The polygon drawing window ----

class PolyWndTest : public viewtest::HostedViewTest {
protected:
  // A 400 x 300 board: the origin at (200, 150).
  CPolyWnd* Board()
  {
    auto* board = new CPolyWnd;
    if (!Host(board, 400, 300))
      return nullptr;
    return board;
  }
  static void Move(CPolyWnd* board, int x, int y)
  {
    ::SendMessage(board->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }
  static void Click(CPolyWnd* board, int x, int y)
  {
    Move(board, x, y);
    ::SendMessage(board->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessage(board->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
};

TEST_F(PolyWndTest, ClickNearTheFirstVertexClosesOnlyWithThreeVertices)
{
  CPolyWnd* board = Board();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->ButtonCount(), 9u);
  Click(board, 100, 100);
  Click(board, 200, 100);
  // Two vertices: a click near the first adds a third (y snapped to the last vertex's).
  Click(board, 103, 104);
  ASSERT_EQ(board->Vertices().size(), 3u);
  EXPECT_EQ(board->Vertices()[2].x, 103);
  EXPECT_EQ(board->Vertices()[2].y, 100);
  board->OnDelete();

  Click(board, 100, 100);
  Click(board, 200, 100);
  Click(board, 200, 200);
  // x snaps to the first vertex's, y to the last's.
  Move(board, 105, 196);
  EXPECT_EQ(board->Cursor().x, 100);
  EXPECT_EQ(board->Cursor().y, 200);
  Click(board, 105, 196);
  ASSERT_EQ(board->Vertices().size(), 4u);
  // Within 8 pixels of the first vertex in x and y: the cursor is the first vertex; closing.
  board->SetColour(RGB(10, 20, 30));
  Move(board, 107, 93);
  EXPECT_EQ(board->Cursor().x, 100);
  EXPECT_EQ(board->Cursor().y, 100);
  Click(board, 107, 93);
  board->UpdateWindow(); // paints the closed polygon
  EXPECT_TRUE(board->Vertices().empty());
  ASSERT_EQ(board->Polygons().size(), 1u);
  const CPolyWnd::Polygon& polygon = board->Polygons()[0];
  ASSERT_EQ(polygon.points.size(), 5u); // the first point stored twice
  EXPECT_EQ(polygon.points.front().x, polygon.points.back().x);
  EXPECT_EQ(polygon.points.front().y, polygon.points.back().y);
  EXPECT_EQ(polygon.colour, RGB(10, 20, 30));
  // 8 pixels off is no longer near.
  Click(board, 10, 10);
  Click(board, 60, 10);
  Click(board, 60, 60);
  Move(board, 18, 18);
  EXPECT_NE(board->Cursor().x, 10);
}

TEST_F(PolyWndTest, DeleteTakesTheOpenPolygonThenTheLastFinishedAndWithNoneRepaintsNothing)
{
  CPolyWnd* board = Board();
  ASSERT_NE(board, nullptr);
  const unsigned start = board->Repaints();
  board->OnDelete();
  EXPECT_EQ(board->Repaints(), start);
  XMLPolygonDrawing drawing;
  drawing.Polygons.resize(2);
  drawing.Polygons[0].Points = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  drawing.Polygons[1].Points = {{0, 0}, {-1, 0}, {-1, -1}, {0, 0}};
  board->SetDrawing(drawing);
  Click(board, 50, 50);
  board->OnDelete(); // the open polygon
  EXPECT_TRUE(board->Vertices().empty());
  EXPECT_EQ(board->Polygons().size(), 2u);
  board->OnDelete(); // the last finished
  ASSERT_EQ(board->Polygons().size(), 1u);
  EXPECT_EQ(board->Polygons()[0].points[1].x, 250.0);
  board->OnDelete();
  EXPECT_EQ(board->Repaints(), start + 3);
  board->OnDelete();
  EXPECT_EQ(board->Repaints(), start + 3);
}

TEST(PolyLength, LabelIsMetresWithTwoDecimalsAtAnyZoom)
{
  const struct {
    double pixels, zoom;
    const wchar_t* text;
  } cases[] = {{100, 1, L"2.00"}, {100, 2, L"1.00"}, {37.5, 1, L"0.75"}, {100, 0.5, L"4.00"}};
  for (const auto& c : cases)
    EXPECT_EQ(PolyLengthLabel(c.pixels, c.zoom), CString(c.text)) << c.pixels << " at " << c.zoom;
}

TEST_F(PolyWndTest, LoadAndSaveGiveTheSameMetresAndClicksFollowZoomAndPan)
{
  CPolyWnd* board = Board();
  ASSERT_NE(board, nullptr);
  board->SetViewKind(2);
  XMLPolygonDrawing in;
  XMLPolygon2D polygon;
  polygon.Points = {{0.5, -1.25}, {3.0, 0.0}, {-2.0, 2.5}, {0.5, -1.25}};
  polygon.Color.Red = 200;
  polygon.Color.Green = 100;
  polygon.Color.Blue = 50;
  in.Polygons = {polygon};
  board->SetDrawing(in);
  XMLPolygonDrawing out;
  board->GetDrawing(out);
  EXPECT_EQ(out.View, 2);
  ASSERT_EQ(out.Polygons.size(), 1u);
  EXPECT_EQ(out.Polygons[0].Points, polygon.Points);
  EXPECT_EQ(out.Polygons[0].Color.Red, 200);
  EXPECT_EQ(out.Polygons[0].Color.Blue, 50);

  // At zoom 2 a click 100 pixels right of the origin is 1 m; after one step right (the view moves
  // 20 pixels) 20 pixels more.
  ::SendMessage(board->GetSafeHwnd(), WM_COMMAND, polywnd_ZoomIn, 0);
  EXPECT_EQ(board->Zoom(), 2.0);
  const CPolyWnd::Point d = board->ToDrawing(CPolyWnd::Point{300, 150});
  EXPECT_DOUBLE_EQ((d.x - 200) / 50, 1.0);
  ::SendMessage(board->GetSafeHwnd(), WM_COMMAND, polywnd_Right, 0);
  const CPolyWnd::Point w = board->ToWindow(d);
  EXPECT_DOUBLE_EQ(w.x, 280.0);
  EXPECT_DOUBLE_EQ(w.y, 150.0);
}

// The board drawn into a bitmap of its own size, so that a test counts the pixels it drew.
class PaintedBoard : public CPolyWnd {
public:
  int RedPixels(int width, int height)
  {
    CClientDC window(this);
    CDC target;
    CBitmap bitmap;
    if (!target.CreateCompatibleDC(&window) || !bitmap.CreateCompatibleBitmap(&window, width, height))
      return -1;
    CBitmap* old = target.SelectObject(&bitmap);
    Render(target);
    int red = 0;
    for (int x = 0; x < width; ++x)
      for (int y = 0; y < height; ++y)
        red += target.GetPixel(x, y) == RGB(255, 0, 0);
    target.SelectObject(old);
    return red;
  }
  // The pixels of `colour` within `within` of the board drawn at `width` x `height`.
  int Pixels(COLORREF colour, const CRect& within, int width = 400, int height = 300)
  {
    CClientDC window(this);
    CDC target;
    CBitmap bitmap;
    if (!target.CreateCompatibleDC(&window) || !bitmap.CreateCompatibleBitmap(&window, width, height))
      return -1;
    CBitmap* old = target.SelectObject(&bitmap);
    Render(target);
    int count = 0;
    for (int x = within.left; x < within.right; ++x)
      for (int y = within.top; y < within.bottom; ++y)
        count += target.GetPixel(x, y) == colour;
    target.SelectObject(old);
    return count;
  }
};

TEST_F(PolyWndTest, APointOfInterestFarOffTheBoardDrawsNothingOnIt)
{
  auto* board = new PaintedBoard;
  ASSERT_TRUE(Host(board, 400, 300));
  XMLOffset3D near;
  near.Name = L"Tip";
  near.Right = -1.0;
  near.Ahead = 1.0;
  board->SetOffsets({near});
  const int alone = board->RedPixels(400, 300);
  ASSERT_GT(alone, 0) << "the near point's mark is drawn";

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double right, ahead;
  } cases[] = {
      {"100 000 km to the left", 1e8, 0.0}, {"100 000 km to the right", -1e8, 0.0},
      {"100 000 km ahead", 0.0, -1e8},      {"100 000 km behind", 0.0, 1e8},
      {"no number to the right", nan, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XMLOffset3D far;
    far.Name = L"Far";
    far.Right = c.right;
    far.Ahead = c.ahead;
    board->SetOffsets({near, far});
    EXPECT_EQ(board->RedPixels(400, 300), alone);
  }
}

TEST_F(PolyWndTest, AnEdgeToAVertexFarOffTheBoardRunsTowardIt)
{
  auto* board = new PaintedBoard;
  ASSERT_TRUE(Host(board, 400, 300));
  const COLORREF blue = RGB(0, 0, 255);
  const CRect all(0, 0, 400, 300);
  const int none = board->Pixels(blue, all);
  ASSERT_GE(none, 0);

  // The near vertex 1 m below the origin, at (200, 200) on the board; the far one 100 000 km
  // or more away, a vertex from a machine file whose numbers went wrong.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double x, y;
  } cases[] = {
      {"to the right", 1e8, -1.0},
      {"to the left", -1e8, -1.0},
      {"below", 0.0, -1e8},
      {"above", 0.0, 1e8},
      {"right and half as far down", 2e8, -1e8 - 1.0},
      {"no number", nan, -1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XMLPolygonDrawing drawing;
    drawing.Polygons.resize(1);
    drawing.Polygons[0].Color.Blue = 255;
    drawing.Polygons[0].Points = {{0.0, -1.0}, {c.x, c.y}};
    board->SetDrawing(drawing);
    if (c.x != c.x) {
      EXPECT_EQ(board->Pixels(blue, all), none) << "an edge to no place is not drawn";
      continue;
    }
    const double dx = c.x * 50.0, dy = -(c.y + 1.0) * 50.0, length = std::hypot(dx, dy);
    for (int t : {20, 40, 60}) {
      const int x = static_cast<int>(std::lround(200 + t * dx / length));
      const int y = static_cast<int>(std::lround(200 + t * dy / length));
      EXPECT_GT(board->Pixels(blue, CRect(x - 1, y - 1, x + 2, y + 2)), 0)
          << "toward it at " << x << ", " << y;
      const int bx = 400 - x, by = 400 - y;
      EXPECT_EQ(board->Pixels(blue, CRect(bx - 2, by - 2, bx + 3, by + 3)), 0)
          << "away from it at " << bx << ", " << by;
    }
  }
}

} // namespace
} // namespace machineplanwnd_test
