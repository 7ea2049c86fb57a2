// The project plan view's cursor feedback, read in-process from a view in the program's frame
// under real mouse messages: measuring, the grid rectangle and rotated-rectangle prompts, the
// profile line's ends and its dragging, the surface readout; and the walk that finds the site
// client under the cursor with the machine tooltip's text.
#include "velmora/tests/PlanViewMouseFixture.h"

#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/MainFrame.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <numbers>
#include <string>

namespace {

using velmora::test::PlanViewMouseFixture;

std::wstring Str(const CString& s)
{
  return std::wstring(s.GetString());
}

class QJ3PlanViewMouseTest : public PlanViewMouseFixture {
protected:
  // An empty project in a 400 x 400 view at 4 pixels per metre: the window shows 0..100.
  CQJ3PlanView* ShowEmpty()
  {
    CQJ3File project;
    return Show(project, "empty.qj3", 400, 400, 50, 50, 4);
  }
  CString StatusText()
  {
    CString text;
    frame->StatusBar().GetPaneText(0, text);
    return text;
  }
};

// Measuring: no vertex yet gives question marks; an open line its length to the cursor and the
// bearing of the last leg; a closed 10 m square its perimeter plus the way back to the cursor,
// and its area.
TEST_F(QJ3PlanViewMouseTest, MeasuringShowsLengthWithBearingOrArea)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolMeasure, planview_Polygon);
  Move(view, At(view, 50, 50));
  EXPECT_EQ(Str(view->m_toolTipText), L"Length ?,\r\nBearing ?");
  EXPECT_EQ(view->m_toolTipMode, 2);

  for (auto [east, north] : {std::pair{20.0, 20.0}, std::pair{30.0, 20.0}}) {
    Move(view, At(view, east, north));
    Click(view, At(view, east, north));
  }
  Move(view, At(view, 30, 30));
  EXPECT_EQ(Str(view->m_toolTipText), L"Length 20.000m,\r\nBearing 0\u00B000'00\"");

  Move(view, At(view, 30, 30));
  Click(view, At(view, 30, 30));
  Move(view, At(view, 20, 30));
  Click(view, At(view, 20, 30));
  // Near the first vertex (the base view marks it on the move before) the area shows already.
  Move(view, At(view, 20, 20.25));
  Move(view, At(view, 20, 20.25));
  EXPECT_EQ(Str(view->m_toolTipText), L"Length 39.750m,\r\nArea 100.000m\u00B2");
  Click(view, At(view, 20, 20)); // closes the square
  Move(view, At(view, 23, 24));  // 5 m from the first vertex
  EXPECT_EQ(Str(view->m_toolTipText), L"Length 45.000m,\r\nArea 100.000m\u00B2");
}

// The grid rectangle tool: before the first corner it asks for the rectangle, then shows the size
// of the rectangle being drawn.
TEST_F(QJ3PlanViewMouseTest, TheGridRectangleShowsItsSize)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  view->m_mouseState = toolGridRect;
  view->ClearSelection();
  Move(view, At(view, 10, 10));
  EXPECT_EQ(Str(view->m_toolTipText), L"Draw bounding rectangle");
  EXPECT_EQ(view->m_toolTipMode, 2);
  Press(view, At(view, 10, 10));
  Move(view, At(view, 40, 30), MK_LBUTTON);
  EXPECT_EQ(Str(view->m_toolTipText), L"Width 30.000m\nHeight 20.000m");
}

// The rotated-grid tool prompts in the status bar for each click and shows the width (the side
// beside the origin) and the length of the rectangle before the third.
TEST_F(QJ3PlanViewMouseTest, TheRotatedRectanglePromptsForEachClick)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolGridRotated, planview_RotatedRect);
  Move(view, CPoint(100, 300));
  EXPECT_EQ(Str(StatusText()), L"Click to define the origin.");
  Click(view, CPoint(100, 300));
  Move(view, CPoint(260, 300));
  EXPECT_EQ(Str(StatusText()), L"Click to define the length and bearing.");
  Click(view, CPoint(260, 300));
  Move(view, CPoint(200, 240));
  EXPECT_EQ(Str(StatusText()), L"Click to define the width.");
  EXPECT_EQ(Str(view->m_toolTipText), L"Width 15.000m\nHeight 40.000m");
}

// On the base line the corners are not computed (they keep those of an earlier cursor, or none):
// the tooltip shows the base line alone, a width of nothing, however the cursor came there.
TEST_F(QJ3PlanViewMouseTest, TheRotatedRectangleOnItsBaseLineHasNoWidth)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolGridRotated, planview_RotatedRect);
  Click(view, CPoint(100, 300));
  Move(view, CPoint(260, 300));
  Click(view, CPoint(260, 300));
  struct Case {
    CPoint cursor;
    const wchar_t* tip;
  } cases[] = {
      {CPoint(230, 300), L"Width 0.000m\nHeight 40.000m"}, // before any corners
      {CPoint(200, 240), L"Width 15.000m\nHeight 40.000m"},
      {CPoint(200, 300), L"Width 0.000m\nHeight 40.000m"}, // after corners of another cursor
      {CPoint(180, 302), L"Width 0.500m\nHeight 40.000m"}, // off a level base line by 2 pixels
  };
  for (const Case& c : cases) {
    Move(view, c.cursor);
    EXPECT_EQ(Str(view->m_toolTipText), c.tip) << c.cursor.x << "," << c.cursor.y;
  }
}

// Placing a profile line: the tooltip names its start, then its start and end.
TEST_F(QJ3PlanViewMouseTest, PlacingAProfileLineNamesItsEnds)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolProfileLine, planview_Polygon);
  Move(view, At(view, 20, 30));
  EXPECT_DOUBLE_EQ(view->m_dragStart.east, 20.0);
  EXPECT_EQ(view->m_dragCurrent.east, GEO_UNSET);
  const std::wstring start = Str(view->m_toolTipText);
  EXPECT_EQ(start.substr(0, 8), L"Start : ") << start;
  EXPECT_NE(start.find(L"20.000m"), std::wstring::npos) << start;
  EXPECT_NE(start.find(L"30.000m"), std::wstring::npos) << start;
  EXPECT_EQ(start.find(L"End"), std::wstring::npos) << start;

  view->m_selectionPolygon.Add(CGeoPoint(view->m_dragStart));
  Move(view, At(view, 70, 45));
  EXPECT_DOUBLE_EQ(view->m_dragStart.east, 20.0);
  EXPECT_DOUBLE_EQ(view->m_dragCurrent.east, 70.0);
  const std::wstring both = Str(view->m_toolTipText);
  EXPECT_EQ(both.substr(0, start.size() + 1), start + L"\n") << both;
  EXPECT_NE(both.find(L"\nEnd : "), std::wstring::npos) << both;
  EXPECT_NE(both.find(L"70.000m"), std::wstring::npos) << both;
}

// Dragging a profile line's end or body moves the line, not the view (the line follows a mouse
// moving 4 pixels a step, inside the 15-pixel handles); away from the line the base view pans.
TEST_F(QJ3PlanViewMouseTest, DraggingAProfileLineDoesNotPan)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  UseTool(view, toolProfileLine, planview_Pan);
  const geo_nee a{50, 20, 0}, b{50, 80, 0};
  view->m_dragStart = a;
  view->m_dragCurrent = b;
  view->m_selectionPolygon.Add(CGeoPoint(a));
  view->m_selectionPolygon.Add(CGeoPoint(b));
  const struct {
    const char* what;
    double east; // pressed here on the line, dragged 5 m east
    double startEast, endEast;
    int picked;
  } cases[] = {
      {"start", 20, 25, 80, 1},
      {"end", 80, 25, 85, 1},
      {"body", 50, 30, 90, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t requested = view->RequestedChange();
    Press(view, At(view, c.east, 50));
    for (int step = 1; step <= 5; ++step)
      Move(view, At(view, c.east + step, 50), MK_LBUTTON);
    EXPECT_DOUBLE_EQ(view->Centre().east, 50.0);
    EXPECT_EQ(view->RequestedChange(), requested) << "no pan, no redraw of this view";
    EXPECT_DOUBLE_EQ(view->m_dragStart.east, c.startEast);
    EXPECT_DOUBLE_EQ(view->m_dragCurrent.east, c.endEast);
    EXPECT_EQ(view->m_pickedPoints.GetSize(), c.picked);
    EXPECT_DOUBLE_EQ(view->m_halfSize, (c.endEast - c.startEast) / 2);
    geo_nee first{}, last{};
    view->m_selectionPolygon[0].GetGrid(first);
    view->m_selectionPolygon[1].GetGrid(last);
    EXPECT_DOUBLE_EQ(first.east, c.startEast);
    EXPECT_DOUBLE_EQ(last.east, c.endEast);
    Release(view, At(view, c.east + 5, 50));
  }
  Press(view, At(view, 50, 10));
  Move(view, At(view, 60, 10), MK_LBUTTON);
  EXPECT_DOUBLE_EQ(view->Centre().east, 40.0);
  EXPECT_EQ(view->m_pickedPoints.GetSize(), 0);
}

// Surface readout over a TIN "Ground" (elevation 10 over 0..80), an alignment "Road" along north
// 50 (elevation 20, no cross-sections) and the current grid "Passes" (0..50, elevation 12, three
// passes): each visible surface under the cursor gives its line; the alignment only within
// 3 pixels of its centre line; nothing under the cursor hides the tooltip.
TEST_F(QJ3PlanViewMouseTest, TheSurfaceReadoutListsEverySurfaceUnderTheCursor)
{
  CQJ3File project;
  CGeoTIN* tin = velmora::test::SquareTin(80, 10);
  tin->SetName(L"Ground");
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  auto* road = new CGeoRoad;
  road->SetPOBInfo(0.0, 50.0, 0.0, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), std::numbers::pi / 2, 100.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, 0.0, 20.0, 0.0, nullptr);
  road->AddVertical(georoad_VertPoint, 100.0, 20.0, 0.0, nullptr);
  road->SetName(L"Road");
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  auto* grid = new CGeoZGrid;
  grid->SetGrid(0, 0, 0, 10, 5, 5, 1.0, 0.0);
  const float elevation = 12;
  const std::uint32_t passes = 3;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 5; ++column)
      grid->SetValue(column, row, &elevation, nullptr, &passes, nullptr, nullptr);
  grid->SetName(L"Passes");
  project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentGridIndex(0);
  CQJ3PlanView* view = Show(project, "surfaces.qj3", 400, 400, 50, 50, 4);
  ASSERT_NE(view, nullptr);
  Doc(view).UpdateAllViews(nullptr, 0x10000, nullptr); // builds the surface iterators and the grid
  view->SetView(geo_nee{50, 50, 0}, 4, 0);
  view->m_mouseState = toolSurfaceTips;
  const struct {
    const char* what;
    double east, north;
    const wchar_t* text;
  } cases[] = {
      {"TIN and grid", 25, 25,
       L"TIN \"Ground\" : 10.000m\r\nGrid \"Passes\" : 12.000m\r\nGrid \"Passes\" (passes) : 3\r\n"
       L"Grid \"Passes\" (cut/fill) : 2.000m"},
      {"2 pixels off the centre line", 70, 50.5,
       L"TIN \"Ground\" : 10.000m\r\nAlignment: \"Road\" : 20.000m"},
      {"4 pixels off the centre line", 70, 51, L"TIN \"Ground\" : 10.000m"},
      {"beyond the TIN, on the centre line", 90, 50, L"Alignment: \"Road\" : 20.000m"},
      {"nothing", 90, 90, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Move(view, At(view, c.east, c.north));
    EXPECT_EQ(Str(view->m_toolTipText), c.text);
    EXPECT_EQ(view->m_toolTipMode, *c.text ? 2 : 0);
  }
}

// Without a tool (and without a site connection) a move changes nothing of the project view.
TEST_F(QJ3PlanViewMouseTest, WithoutAToolAMoveChangesNothing)
{
  CQJ3PlanView* view = ShowEmpty();
  ASSERT_NE(view, nullptr);
  view->m_toolTipText = L"kept";
  const int mode = view->m_toolTipMode;
  const std::uint64_t requested = view->RequestedChange();
  for (CPoint p : {CPoint(10, 10), CPoint(200, 200), CPoint(399, 0)})
    Move(view, p);
  EXPECT_EQ(Str(view->m_toolTipText), L"kept");
  EXPECT_EQ(view->m_toolTipMode, mode);
  EXPECT_EQ(view->RequestedChange(), requested);
  EXPECT_DOUBLE_EQ(view->Centre().east, 50.0);
}

// The client under the cursor at 4 pixels per metre: the first with a position; a footprint
// grown by 8 pixels (2 m), a point within 4 pixels (1 m); a client of another display kind is
// under the cursor nowhere, not everywhere.
TEST(QJ3PlanViewSiteClients, TheFirstClientUnderTheCursor)
{
  std::vector<CQJ3PlanView::SiteClientMark> clients(4);
  clients[0].displayKind = 2; // no position
  clients[0].position = geo_nee{0, 0, 0};
  clients[1].hasPosition = true;
  clients[1].displayKind = 3;
  clients[1].position = geo_nee{0, 0, 0};
  clients[2].hasPosition = true;
  clients[2].displayKind = 1;
  const geo_nee square[] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  clients[2].footprint = CGeoPolyLine(square, 4, 1);
  clients[3].hasPosition = true;
  clients[3].displayKind = 2;
  clients[3].position = geo_nee{50, 50, 0};
  const struct {
    double east, north;
    int found;
  } cases[] = {
      {0, 0, 2},     {5, 5, 2},     {11.5, 5, 2},   {12.5, 5, -1}, {5, -1.9, 2},
      {50.9, 50, 3}, {50, 49.1, 3}, {51.1, 50, -1}, {30, 30, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CQJ3PlanView::SiteClientUnderCursor(clients, geo_nee{c.north, c.east, 0}, 4.0), c.found)
        << c.east << "," << c.north;
  EXPECT_EQ(CQJ3PlanView::SiteClientUnderCursor({}, geo_nee{0, 0, 0}, 4.0), -1);
}

TEST(QJ3PlanViewSiteClients, TheMachineTooltipListsWhatTheClientHas)
{
  CQJ3PlanView::SiteClientMark client;
  client.header1 = L"Dozer 7";
  client.header2 = L"Orvan";
  client.description = L"Cutting";
  EXPECT_EQ(Str(CQJ3PlanView::SiteClientToolTip(client)), L"Dozer 7\nOrvan\nCutting");
  client.bracketed = L"offline";
  client.hasOperator = true;
  client.operatorText = L"Kim";
  client.hasTask = true;
  client.taskText = L" Ditch";
  client.hasActivity2 = true;
  client.activity2 = L"Idle";
  client.surfaceName = L"Final";
  client.alignmentName = L"Main";
  client.asBuiltLayer = L"Passes";
  EXPECT_EQ(Str(CQJ3PlanView::SiteClientToolTip(client)),
            L"Dozer 7\nOrvan (offline)\nCutting\nOperator: Kim\nTask Ditch\nActivity: Idle\nSurface:Final\n"
            L"Alignment:Main\nAsBuilt:Passes");
  client.hasActivity1 = true;
  client.activity1 = L"Push";
  EXPECT_NE(Str(CQJ3PlanView::SiteClientToolTip(client)).find(L"Activity: Push\n"), std::wstring::npos);
}

} // namespace
