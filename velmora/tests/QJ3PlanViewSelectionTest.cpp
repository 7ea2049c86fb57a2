// The project plan view's button release under real mouse messages: click against drag, the
// pick order of a click, rectangles and polygons, the zoom window and its history, and the
// geometry the two grid tools propose.
#include "velmora/tests/PlanViewMouseFixture.h"

#include "platform/mfc/AfxExceptions.h"
#include "rigvane/tests/support/KeptLogChannel.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "velmora/StringManager.h"

#include "platform/gui/Input.h"
#include "project/QJ3Surface.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/MainFrame.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/VelmoraResource.h"
#include <Poco/Logger.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velmora::test::PlanViewMouseFixture;

// The site of the tests (east, north): points A (20, 20), B (40, 60), C (60, 20), D (80, 80); a
// polyline along north 60 from east 10 to 90 (B lies on it); the label "Gate" at (20, 80); a TIN
// over the square 0..100 of two triangles at elevation 10.
void FillSite(CQJ3File& project)
{
  const std::uint16_t points = project.CreateNewLayer(L"Points", 1, L"1", L"");
  const double at[][2] = {{20, 20}, {40, 60}, {60, 20}, {80, 80}};
  int n = 0;
  for (const auto& p : at) {
    CGeoPoint position(geo_nee{p[1], p[0], 10});
    const CString name = CString(L"P") + CString(std::to_wstring(++n).c_str());
    project.AddPointBasic(name, L"", position, points, 0x01, 0, 0);
  }
  const std::uint16_t lines = project.CreateNewLayer(L"Lines", 2, L"1", L"");
  const std::uint16_t line = project.CreateNewPLine(lines, 0, 0, 0);
  project.AddPLineVertex(lines, line, geo_nee{60, 10, 10}, 0.0);
  project.AddPLineVertex(lines, line, geo_nee{60, 90, 10}, 0.0);
  project.AddLabel(L"Gate", points, geo_nee{80, 20, 10}, 1.0, 0.0, 0, 0);
  project.AddTin(velmora::test::SquareTin(100, 10), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
}

struct Counts {
  std::uint32_t points, plines, labels, triangles;
  bool operator==(const Counts&) const = default;
};

Counts Selected(const CQJ3File& project)
{
  return {project.TotalNumberSelectedPoints(), project.TotalNumberSelectedPLines(),
          project.TotalNumberSelectedLabels(), project.NumberOfSelectedTriIndices()};
}

void ClearAll(CQJ3File& project)
{
  project.ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
  for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i)
    project.Tin(i)->ClearSelection();
}

class QJ3PlanViewSelectionTest : public PlanViewMouseFixture {
protected:
  // The site in a 400 x 400 view at 4 pixels per metre: the window shows 0..100 both ways.
  CQJ3PlanView* ShowSite()
  {
    CQJ3File project;
    FillSite(project);
    return Show(project, "site.qj3", 400, 400, 50, 50, 4);
  }
};

// A release within 4 pixels of the press is a click (it picks point A, 3 pixels west of the
// press); further away it is a drag whose rectangle misses A.
TEST_F(QJ3PlanViewSelectionTest, AReleaseWithinFourPixelsIsAClick)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  ShowTriangles(view, false); // a drag's rectangle would meet them
  const struct {
    int dx, dy;
    bool click;
  } cases[] = {{0, 0, true}, {4, 0, true},  {0, 4, true},  {0, -4, true},
               {2, 3, true}, {5, 0, false}, {3, 3, false}, {0, -5, false}};
  const CPoint press = At(view, 20, 20) + CPoint(3, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    ClearAll(Project(view));
    Drag(view, press, press + CPoint(c.dx, c.dy));
    EXPECT_EQ(Selected(Project(view)), (Counts{c.click ? 1u : 0u, 0, 0, 0}));
  }
}

// A click picks one kind: a point before the polyline it lies on, then a polyline, then a label
// (10 pixels), then, with the triangles shown only, the triangle under the cursor.
TEST_F(QJ3PlanViewSelectionTest, AClickPicksOneKindByPriority)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  const struct {
    const char* what;
    double east, north;
    bool triangles;
    Counts selected;
  } cases[] = {
      {"point on the polyline", 40, 60, true, {1, 0, 0, 0}},
      {"polyline", 70, 60.5, true, {0, 1, 0, 0}},
      {"label 8 pixels away", 22, 80, true, {0, 0, 1, 0}},
      {"ground, triangles shown", 30, 40, true, {0, 0, 0, 1}},
      {"ground, triangles hidden", 30, 40, false, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAll(Project(view));
    ShowTriangles(view, c.triangles);
    Click(view, At(view, c.east, c.north));
    EXPECT_EQ(Selected(Project(view)), c.selected);
  }
}

// A dragged rectangle selects what lies inside it and, while they are shown, the triangles it
// meets (A and C lie beside the TIN's diagonal, which the rectangle crosses).
TEST_F(QJ3PlanViewSelectionTest, ADraggedRectangleSelectsWhatLiesInside)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  const struct {
    double east1, north1, east2, north2;
    bool triangles;
    Counts selected;
  } cases[] = {
      {10, 10, 70, 30, true, {2, 0, 0, 2}},
      {10, 10, 70, 30, false, {2, 0, 0, 0}},
      {-10, 110, 110, -10, true, {4, 1, 1, 2}},
      {-10, 110, 110, -10, false, {4, 1, 1, 0}},
  };
  view->SetView(geo_nee{50, 50, 0}, 2, 0); // the window shows -50..150
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.east1 << "," << c.north1 << " " << c.triangles);
    ClearAll(Project(view));
    ShowTriangles(view, c.triangles);
    Drag(view, At(view, c.east1, c.north1), At(view, c.east2, c.north2));
    EXPECT_EQ(Selected(Project(view)), c.selected);
  }
}

// A closed polygon selects what lies inside it (A and C, and the triangles its sides cross);
// while measuring it selects nothing.
TEST_F(QJ3PlanViewSelectionTest, AClosedPolygonSelectsInsideUnlessMeasuring)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  for (int measuring : {0, 1}) {
    SCOPED_TRACE(measuring);
    ClearAll(Project(view));
    view->ClearSelection();
    UseTool(view, measuring ? toolMeasure : 0, planview_Polygon);
    const CPoint v[] = {At(view, 10, 10), At(view, 70, 10), At(view, 40, 45)};
    for (const CPoint& p : v) {
      Move(view, p);
      Click(view, p);
    }
    Move(view, v[0]);
    Click(view, v[0]);
    EXPECT_EQ(Selected(Project(view)), measuring ? (Counts{0, 0, 0, 0}) : (Counts{2, 0, 0, 2}));
  }
}

// With the pivot-line tool a click that picks a polyline asks for Enter in the tooltip.
TEST_F(QJ3PlanViewSelectionTest, APivotLinePickAsksForEnter)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  view->m_mouseState = toolPivotLine;
  view->m_toolTipText = L"before";
  Click(view, At(view, 20, 20)); // a point, no polyline
  EXPECT_EQ(view->m_toolTipText, CString(L"before"));
  ClearAll(Project(view));
  Click(view, At(view, 70, 60.5));
  EXPECT_EQ(view->m_toolTipText, velmora::ResourceString(968));
  EXPECT_EQ(view->m_toolTipMode, 1);
}

// The zoom window: the larger extent fills the window (300 m x 100 m in 600 x 600 pixels gives
// 2 pixels per metre), the centre goes to the middle and the mode before it comes back; a drag
// under 4 pixels changes nothing, not even the redraw count.
TEST_F(QJ3PlanViewSelectionTest, TheZoomWindowFitsItsLargerExtent)
{
  const struct {
    double east1, north1, east2, north2;
    bool zooms;
    double scale;
  } cases[] = {
      {300, 400, 600, 500, true, 2.0},
      {450, 250, 550, 550, true, 2.0},
      {500, 500, 503, 500, false, 1.0},
  };
  CQJ3File project;
  FillSite(project);
  CQJ3PlanView* view = Show(project, "zoom.qj3", 600, 600, 500, 500, 1);
  ASSERT_NE(view, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.east2);
    view->SetCursorMode(planview_Select);
    view->SetView(geo_nee{500, 500, 0}, 1, 0);
    Command(view, ID_ZOOM_WINDOW);
    ASSERT_TRUE(view->TestCursorMode(planview_ZoomWindow));
    const INT_PTR history = view->m_zoomHistoryScales.GetCount();
    Press(view, At(view, c.east1, c.north1));
    Move(view, At(view, c.east2, c.north2), MK_LBUTTON);
    const std::uint64_t requested = view->RequestedChange();
    Release(view, At(view, c.east2, c.north2));
    EXPECT_DOUBLE_EQ(view->Scale(), c.scale);
    EXPECT_DOUBLE_EQ(view->Centre().east, c.zooms ? (c.east1 + c.east2) / 2 : 500);
    EXPECT_DOUBLE_EQ(view->Centre().north, c.zooms ? (c.north1 + c.north2) / 2 : 500);
    EXPECT_EQ(view->TestCursorMode(planview_Select), c.zooms);
    EXPECT_EQ(view->m_zoomHistoryScales.GetCount(), history + (c.zooms ? 1 : 0));
    EXPECT_EQ(view->RequestedChange(), requested + (c.zooms ? 1 : 0));
  }
}

// "Zoom window" ends the rotated-grid tool first; the zoom then returns to select mode.
TEST_F(QJ3PlanViewSelectionTest, ZoomWindowEndsTheRotatedGridTool)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolGridRotated, planview_RotatedRect);
  Command(view, ID_ZOOM_WINDOW);
  EXPECT_EQ(view->m_mouseState, 0);
  EXPECT_TRUE(view->TestCursorMode(planview_ZoomWindow));
  Drag(view, At(view, 20, 20), At(view, 70, 40));
  EXPECT_TRUE(view->TestCursorMode(planview_Select));
  EXPECT_DOUBLE_EQ(view->Scale(), 8.0);
}

// The history keeps 21 entries: the 22nd zoom drops the oldest. "Zoom previous" takes back the
// newest entry and is offered only while more than one remains.
TEST_F(QJ3PlanViewSelectionTest, TheZoomHistoryKeepsTwentyOneEntries)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  view->m_zoomHistoryScales.RemoveAll();
  view->m_zoomHistoryCentres.RemoveAll();
  view->SetView(geo_nee{50, 50, 0}, 1, 0);
  for (int i = 0; i < 22; ++i)
    Command(view, 32777); // zoom in: the scale doubles
  ASSERT_EQ(view->m_zoomHistoryScales.GetCount(), 21);
  EXPECT_EQ(view->m_zoomHistoryCentres.GetCount(), 21);
  EXPECT_DOUBLE_EQ(view->m_zoomHistoryScales.GetHead(), 2.0) << "the first scale, 1, is gone";
  EXPECT_DOUBLE_EQ(view->m_zoomHistoryScales.GetTail(), std::ldexp(1.0, 21));

  view->SetView(geo_nee{70, 10, 0}, 5, 0);
  Command(view, ID_ZOOM_PREVIOUS);
  EXPECT_DOUBLE_EQ(view->Scale(), std::ldexp(1.0, 21));
  EXPECT_DOUBLE_EQ(view->Centre().east, 50.0);
  EXPECT_EQ(view->m_zoomHistoryScales.GetCount(), 20);

  const struct {
    int entries;
    bool offered;
  } cases[] = {{0, false}, {1, false}, {2, true}, {21, true}};
  for (const auto& c : cases) {
    view->m_zoomHistoryScales.RemoveAll();
    view->m_zoomHistoryCentres.RemoveAll();
    for (int i = 0; i < c.entries; ++i)
      view->PushZoomHistory();
    EXPECT_EQ(Enabled(view, ID_ZOOM_PREVIOUS), c.offered) << c.entries;
  }
  view->m_zoomHistoryScales.RemoveAll();
  view->m_zoomHistoryCentres.RemoveAll();
  view->SetView(geo_nee{1, 2, 0}, 3, 0);
  Command(view, ID_ZOOM_PREVIOUS); // an empty history leaves the view
  EXPECT_DOUBLE_EQ(view->Scale(), 3.0);
}

// A grid rectangle 95 m east by 40 m north with 10 m cells is 10 columns by 5 rows from its
// least corner; the tool ends and the grid properties dialog opens on the grid: cancelled,
// nothing is added. A drag under 4 pixels only removes the rectangle and opens nothing.
TEST_F(QJ3PlanViewSelectionTest, AGridRectangleProposesItsGridAndEndsTheTool)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  Doc(view).m_dGridInterval = 10;
  view->m_mouseState = toolGridRect;
  Press(view, At(view, 2, 5));
  Move(view, At(view, 2.5, 5), MK_LBUTTON);
  Release(view, At(view, 2.5, 5));
  EXPECT_EQ(view->m_mouseState, toolGridRect);
  EXPECT_EQ(view->ProposedGrid().columns, 0);

  std::wstring caption;
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      wchar_t text[64] = {};
      ::GetWindowTextW(::GetActiveWindow(), text, 64);
      caption = text;
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    }});
    Drag(view, At(view, 97, 45), At(view, 2, 5));
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.GaveUp());
  }
  EXPECT_EQ(caption, L"New Grid");
  const CQJ3PlanView::GridGeometry& grid = view->ProposedGrid();
  EXPECT_EQ(grid.columns, 10);
  EXPECT_EQ(grid.rows, 5);
  EXPECT_DOUBLE_EQ(grid.east, 2.0);
  EXPECT_DOUBLE_EQ(grid.north, 5.0);
  EXPECT_DOUBLE_EQ(grid.rotation, 0.0);
  EXPECT_DOUBLE_EQ(grid.cell, 10.0);
  EXPECT_EQ(view->m_mouseState, 0);
  EXPECT_EQ(Project(view).NumberOfGrids(), 0);
  EXPECT_EQ(Selected(Project(view)), (Counts{0, 0, 0, 0})) << "a grid rectangle selects nothing";
}

// The program's application object, whose grid surface settings colour a drawn grid.
class QJ3PlanViewNewGridTest : public QJ3PlanViewSelectionTest {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }
};

// A grid rectangle confirmed in "New Grid" with a name joins the project as the current grid
// with the drawn geometry and the application's grid colouring (a stored tri-colour grid type
// is changed to multi-colour in the settings first), no layer, visible, and one undo step.
TEST_F(QJ3PlanViewNewGridTest, AConfirmedGridRectangleIsTheNewCurrentGrid)
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  ASSERT_TRUE(app && app->Settings());
  GridSurfaceSettings& settings = app->Settings()->gridSurface;
  settings.gridType = geogrid_TriColorDifferences;
  settings.colorInterval = 0.25;
  settings.colorOffset = 7.0;
  settings.cutFillColors[0] = 0x123456;
  settings.passColors[1] = 0x654321;
  settings.passDeltaColors[2] = 0x0000FF;

  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  Doc(view).m_dGridInterval = 10;
  const size_t undo = Doc(view).UndoFiles().size();
  view->m_mouseState = toolGridRect;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
                for (wchar_t c : std::wstring(L"Pad")) // the focus starts on the name
                  platform::gui::InjectChar(c);
              },
              [&] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }});
  Drag(view, At(view, 97, 45), At(view, 2, 5));
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.GaveUp());

  CQJ3File& project = Project(view);
  ASSERT_EQ(project.NumberOfGrids(), 1);
  EXPECT_EQ(project.CurrentGridIndex(), 0);
  CGeoZGrid* grid = project.CurrentGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Name(), CString(L"Pad"));
  EXPECT_EQ(grid->DimensionX(), 10);
  EXPECT_EQ(grid->DimensionY(), 5);
  EXPECT_DOUBLE_EQ(grid->OriginX(), 2.0);
  EXPECT_DOUBLE_EQ(grid->OriginY(), 5.0);
  EXPECT_DOUBLE_EQ(grid->Interval(), 10.0);
  EXPECT_EQ(grid->DataCount(), 0u);
  EXPECT_DOUBLE_EQ(grid->ColorInterval(), 0.25);
  EXPECT_DOUBLE_EQ(grid->ColorOffset(), 7.0);
  ASSERT_GE(grid->CutFillColors().size(), 1u);
  EXPECT_EQ(grid->CutFillColors()[0], 0x123456u);
  ASSERT_GE(grid->PassColors().size(), 2u);
  EXPECT_EQ(grid->PassColors()[1], 0x654321u);
  ASSERT_GE(grid->PassDifferenceColors().size(), 3u);
  EXPECT_EQ(grid->PassDifferenceColors()[2], 0x0000FFu);
  EXPECT_EQ(settings.gridType, geogrid_MultiColorDifferences);
  const CQJ3Surface* entry = project.Surface(project.ChildSurfaceIndex(geosurf_Grid, 0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Layer(), 0xFFFF);
  EXPECT_EQ(entry->Flags() & 0x700, 0x100);
  EXPECT_EQ(Doc(view).UndoFiles().size(), undo + 1);
  EXPECT_EQ(view->m_mouseState, 0);
}

TEST(QJ3PlanViewGridGeometry, RectangleCellsCountWholeCellsPlusOne)
{
  const struct {
    geo_nee c1, c2;
    double cell;
    double east, north;
    int columns, rows;
  } cases[] = {
      {{5, 2, 0}, {45, 97, 0}, 10, 2, 5, 10, 5},
      {{45, 97, 0}, {5, 2, 0}, 10, 2, 5, 10, 5},
      {{0, 0, 0}, {40, 100, 0}, 10, 0, 0, 11, 5},
      {{10, 10, 0}, {10.5, 10.5, 0}, 10, 10, 10, 1, 1},
      {{0, 0, 0}, {40, 100, 0}, 0, 0, 0, 0, 0},                  // no cell size: no grid
      {{0, 0, 0}, {40, 1e12, 0}, 1e-3, 0, 0, 2147483647, 40001}, // held at the int range
  };
  for (const auto& c : cases) {
    const auto grid = CQJ3PlanView::RectangleGridGeometry(c.c1, c.c2, c.cell);
    EXPECT_DOUBLE_EQ(grid.east, c.east);
    EXPECT_DOUBLE_EQ(grid.north, c.north);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_DOUBLE_EQ(grid.rotation, 0.0);
  }
}

// Corners P1..P4 (east, north): base line P1 to P2, P4 beside P1, P3 beside P2.
TEST(QJ3PlanViewGridGeometry, RotatedRectangles)
{
  constexpr double pi = std::numbers::pi;
  const double s = std::sin(pi / 6), k = std::cos(pi / 6);
  // A rectangle turned 30 degrees: from W (100, 200) 55 m at bearing 30 to N, 25 m at bearing
  // 120 to S; the base line runs from S to the fourth corner.
  const geo_nee w{200, 100, 0}, n{200 + 55 * k, 100 + 55 * s, 0}, south{200 - 25 * s, 100 + 25 * k, 0};
  const geo_nee fourth{n.north - 25 * s, n.east + 25 * k, 0};
  const struct {
    const char* what;
    geo_nee p[4];
    CPoint pixel1, pixel2;
    double east, north, rotation;
    int columns, rows;
  } cases[] = {
      {"base line north",
       {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}},
       {100, 300},
       {100, 180},
       0,
       0,
       0,
       3,
       4},
      {"base line east",
       {{0, 0, 0}, {0, 40, 0}, {-25, 40, 0}, {-25, 0, 0}},
       {100, 300},
       {260, 300},
       0,
       -25,
       0,
       5,
       3},
      {"turned 30 degrees", {south, fourth, n, w}, {200, 300}, {300, 250}, 100, 200, pi / 6, 3, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto grid = CQJ3PlanView::RotatedRectGridGeometry(c.p, c.pixel1, c.pixel2, 10);
    EXPECT_NEAR(grid.east, c.east, 1e-9);
    EXPECT_NEAR(grid.north, c.north, 1e-9);
    EXPECT_NEAR(grid.rotation, c.rotation, 1e-12);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_DOUBLE_EQ(grid.cell, 10.0);
  }
}

// Three clicks of the rotated-grid tool (an east base line, then the width) propose the grid,
// open the grid properties dialog (cancelled here: nothing added) and end the tool in select
// mode.
TEST_F(QJ3PlanViewSelectionTest, TheThirdRotatedRectangleClickProposesTheGrid)
{
  CQJ3PlanView* view = ShowSite();
  ASSERT_NE(view, nullptr);
  Doc(view).m_dGridInterval = 10;
  UseTool(view, toolGridRotated, planview_RotatedRect);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  for (CPoint p : {CPoint(100, 300), CPoint(260, 300), CPoint(200, 240)}) {
    Move(view, p);
    Click(view, p);
  }
  EXPECT_TRUE(script.Done()) << "the grid properties dialog opened and was cancelled";
  EXPECT_FALSE(script.GaveUp());
  const CQJ3PlanView::GridGeometry& grid = view->ProposedGrid();
  EXPECT_EQ(grid.columns, 5) << "40 m";
  EXPECT_EQ(grid.rows, 2) << "15 m";
  EXPECT_DOUBLE_EQ(grid.east, 25.0);
  EXPECT_DOUBLE_EQ(grid.north, 25.0);
  EXPECT_EQ(view->m_mouseState, 0);
  EXPECT_TRUE(view->TestCursorMode(planview_Select));
  EXPECT_EQ(Project(view).NumberOfGrids(), 0);
}

// The rotated-grid tool's progress, read through members of the view's own class.
struct RotatedProgress : CQJ3PlanView {
  static constexpr auto state = &RotatedProgress::m_rotRectState;
  static constexpr auto origin = &RotatedProgress::m_rotRectPt1;
};

// Choosing the rotated-grid tool starts a new rectangle, whatever an earlier one left: a third
// click on the base line (no width, so no grid) or an origin left behind by the select tool.
// The first click of the new rectangle is its origin.
TEST_F(QJ3PlanViewSelectionTest, ChoosingTheRotatedGridToolStartsANewRectangle)
{
  struct Case {
    const char* what;
    const char* file;
    std::vector<CPoint> clicks;
    UINT between; // a command after the clicks, 0 for none
  };
  const Case cases[] = {
      {"a third click on the base line",
       "base.qj3",
       {CPoint(100, 300), CPoint(260, 300), CPoint(200, 300)},
       0},
      {"an origin, then the select tool", "origin.qj3", {CPoint(100, 300)}, CQJ3PlanView::kCmdSelect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File project;
    FillSite(project);
    CQJ3PlanView* view = Show(project, c.file, 400, 400, 50, 50, 4);
    ASSERT_NE(view, nullptr);
    Command(view, CQJ3PlanView::kCmdGridFromRotatedRect);
    for (CPoint p : c.clicks)
      Click(view, p);
    if (c.between != 0)
      Command(view, c.between);
    Command(view, CQJ3PlanView::kCmdGridFromRotatedRect);
    Click(view, CPoint(60, 100));
    EXPECT_EQ(view->*RotatedProgress::state, 1);
    const CPoint origin = view->*RotatedProgress::origin;
    EXPECT_EQ(origin.x, 60);
    EXPECT_EQ(origin.y, 100);
    Move(view, CPoint(220, 100));
    CString prompt;
    frame->StatusBar().GetPaneText(0, prompt);
    EXPECT_EQ(std::wstring(prompt.GetString()), L"Click to define the length and bearing.");
  }
}

// What a handler's body throws (the framework's exceptions, the standard ones, anything else)
// is logged with the handler's name and goes no further.
TEST(QJ3PlanViewHandlers, AThrowingBodyIsLoggedAndStopped)
{
  Poco::Logger& log = Poco::Logger::get("Velmora.PlanView");
  Poco::AutoPtr<rigvanetest::KeptLogChannel> kept(new rigvanetest::KeptLogChannel);
  Poco::AutoPtr<Poco::Channel> previous(log.getChannel(), true);
  log.setChannel(kept);
  int ran = 0;
  EXPECT_NO_THROW(CQJ3PlanView::RunGuarded("index", [&] {
    ++ran;
    AfxThrowInvalidArgException();
  }));
  EXPECT_NO_THROW(CQJ3PlanView::RunGuarded("vector", [&] {
    ++ran;
    throw std::out_of_range("vertex 7");
  }));
  EXPECT_NO_THROW(CQJ3PlanView::RunGuarded("other", [&] {
    ++ran;
    throw 7;
  }));
  CQJ3PlanView::RunGuarded("quiet", [&] { ++ran; });
  log.setChannel(previous);
  EXPECT_EQ(ran, 4);
  const std::vector<std::string> texts = kept->Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].rfind("index: ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1], "vector: vertex 7");
  EXPECT_EQ(texts[2], "other: unknown exception");
}

} // namespace
