// The project profile window opened from a plan view's profile line, in the program's main frame
// on a headless screen: the window itself (tool bar, panes, size, owner, closing), the section of
// a tilted TIN drawn at its rows, a line over nothing, the elevation ticks, the vertical scale,
// the road template marks, and the stepping and playback along roads, whose ticks the tests
// deliver by hand (both timers' periods are an hour).
#include "velmora/views/QJ3ProfileView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/GdiPrint.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/ProfileTableResource.h"
#include "velmora/resources/ProjectProfileResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/PlanViewMouseFixture.h"
#include "velmora/views/ProfileTableView.h"
#include "velmora/views/QJ3ProfileFrame.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using velmora::test::PumpMessages;

constexpr COLORREF kProfileTestTinColour = RGB(0, 200, 0);

// The TIN plane z = 100 + 0.1 east over the square 0..100.
CGeoTIN* ProfileTestPlaneTin()
{
  auto* tin = new CGeoTIN;
  const double corners[] = {0, 0, 100, 100, 0, 110, 100, 100, 110, 0, 100, 100};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  return tin;
}

// A straight road due north along east `east` from north 0, horizontal stations 0..200 and a
// profile from station 5 to 190 (so playback runs from 5 to 190), with the formation template.
CGeoRoad* ProfileTestRoad(double east, const wchar_t* name)
{
  auto* road = new CGeoRoad;
  road->SetName(name);
  roadtest::RoadBuilder(*road, 0, east, 0.0).Line(200);
  road->AddVertical(georoad_VertPoint, 5.0, 100.0, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 190.0, 101.0, 0, nullptr);
  CGeoTemplate t = roadtest::FormationTemplate(L"T");
  road->AddTemplate(&t);
  road->AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
  road->AddTemplateApplication(CString(L"T"), 200.0, geodef_BothSides);
  return road;
}

class QJ3ProfileViewTest : public velmora::test::PlanViewMouseFixture {
protected:
  void SetUp() override
  {
    m_tip = CQJ3ProfileView::s_tipTimerMs;
    m_play = CQJ3ProfileView::s_playTimerMs;
    CQJ3ProfileView::s_tipTimerMs = CQJ3ProfileView::s_playTimerMs = 3600 * 1000;
    PlanViewMouseFixture::SetUp();
  }
  void TearDown() override
  {
    PlanViewMouseFixture::TearDown();
    CQJ3ProfileView::s_tipTimerMs = m_tip;
    CQJ3ProfileView::s_playTimerMs = m_play;
  }

  // A project with the plane TIN and the roads along the given easts, opened in a plan view of
  // 800 x 600 pixels looking at (50, 50) at 4 pixels a metre.
  CQJ3PlanView* OpenProject(std::initializer_list<double> roads = {})
  {
    CQJ3File project;
    project.AddTin(ProfileTestPlaneTin(), 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    int n = 0;
    for (double east : roads) {
      const std::wstring name = L"Road " + std::to_wstring(++n);
      project.AddAlignment(ProfileTestRoad(east, name.c_str()), 0xFFFF, 0x100, 0, 0);
      project.SetCurrentAlignmentIndex(0);
    }
    CQJ3PlanView* view = Show(project, "profile.qj3", 800, 600, 50, 50, 4);
    if (!view)
      return nullptr;
    CQJ3File& opened = Project(view);
    if (CQJ3Surface* tin = opened.Surface(0))
      tin->SetProfileColor(kProfileTestTinColour);
    for (int i = 0; i < opened.NumberOfAlignments(); ++i)
      opened.Alignment(static_cast<std::uint16_t>(i))->SetStationInterval(20.0);
    return view;
  }

  // Draws the profile line from (e1, n1) to (e2, n2) with the TIN's profile tool: two clicks.
  static void DrawLine(CQJ3PlanView* view, double e1, double n1, double e2, double n2)
  {
    Command(view, CQJ3PlanView::kCmdProfileTin);
    Click(view, At(view, e1, n1));
    Click(view, At(view, e2, n2));
    PumpMessages();
  }

  // The profile views of the plan view's document.
  static std::vector<CQJ3ProfileView*> ProfileViews(CQJ3PlanView* view)
  {
    std::vector<CQJ3ProfileView*> views;
    CDocument* doc = view->GetDocument();
    POSITION pos = doc->GetFirstViewPosition();
    while (pos)
      if (auto* profile = dynamic_cast<CQJ3ProfileView*>(doc->GetNextView(pos)))
        views.push_back(profile);
    return views;
  }
  static CQJ3ProfileView* ProfileOf(CQJ3PlanView* view)
  {
    const auto views = ProfileViews(view);
    return views.size() == 1 ? views.front() : nullptr;
  }
  static bool ProfileEnabled(CQJ3ProfileView* profile, UINT id)
  {
    velmora::test::RecordedCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(profile, FALSE);
    return ui.enabled;
  }
  static void ProfileCommand(CQJ3ProfileView* profile, UINT id)
  {
    profile->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  }
  // The plan view's line as (east, north) of its ends.
  static std::pair<geo_nee, geo_nee> PlanLine(CQJ3PlanView* view)
  {
    geo_nee a{}, b{};
    view->m_selectionPolygon.front().GetGrid(a);
    view->m_selectionPolygon.back().GetGrid(b);
    return {a, b};
  }

  UINT m_tip = 200, m_play = 100;
};

// ----- The window -------------------------------------------------------------------------------

// The second click opens one profile window of 600 x 400 without a minimise box, owned by the
// plan view, with the profile tool bar and the five panes; the station pane starts borderless;
// the main window's tool bar kind stays the plan view's.
TEST_F(QJ3ProfileViewTest, TheSecondClickOpensTheProfileWindowOwnedByThePlanView)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  CQJ3ProfileFrame* frame = profile->ProfileFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->OwnerView(), view->GetSafeHwnd());
  EXPECT_EQ(frame->MessageTarget(), static_cast<CWnd*>(view));
  EXPECT_EQ(frame->m_profileLine, &view->m_selectionPolygon);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->GetStyle() & WS_MINIMIZEBOX, 0u);
  CRect box;
  frame->GetWindowRect(&box);
  EXPECT_EQ(box.Width(), CQJ3ProfileFrame::kWidth);
  EXPECT_EQ(box.Height(), CQJ3ProfileFrame::kHeight);

  const UINT buttons[] = {ID_ZOOM_OUT,
                          ID_ZOOM_IN,
                          ID_SEPARATOR,
                          ID_PAN,
                          ID_SELECT,
                          ID_SEPARATOR,
                          ID_PROFILE_EXAGGERATE,
                          ID_PROFILE_DECREASE,
                          ID_SEPARATOR,
                          ID_FILE_PRINT,
                          ID_SEPARATOR,
                          ID_PROFILE_SNAP_TO_ROAD,
                          ID_PROFILE_STEP_BACKWARD,
                          ID_PROFILE_STEP_FORWARD,
                          ID_PROFILE_PLAY,
                          ID_PROFILE_PAUSE,
                          ID_PROFILE_STOP};
  ASSERT_EQ(frame->ToolBar().GetCount(), static_cast<int>(std::size(buttons)));
  for (int i = 0; i < frame->ToolBar().GetCount(); ++i)
    EXPECT_EQ(frame->ToolBar().GetItemID(i), buttons[i]) << "button " << i;
  EXPECT_EQ(std::wstring(frame->ToolBar().GetButtonText(0).GetString()), L"") << "pictures only";

  const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_2, ID_INDICATOR_VIEW_3,
                        ID_INDICATOR_PROFILE_Z};
  ASSERT_EQ(frame->StatusBar().GetCount(), 5);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(frame->StatusBar().GetItemID(i), panes[i]) << "pane " << i;
  EXPECT_EQ(frame->StatusBar().GetPaneStyle(1) & SBPS_NOBORDERS, SBPS_NOBORDERS);
  this->frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(this->frame->CurrentViewKind(), CMainFrame::kindProject)
      << "the plan view stays the active MDI view";
  // A frame of another document's view or of a view made elsewhere never reached the plan view's
  // own tool state: the line tool is still on, for dragging the line.
  EXPECT_EQ(view->m_mouseState, toolProfileLine);
}

// The window closes by its close box, by Esc, by Ctrl+Break and by its Exit command, each time
// leaving the document open and the plan view without its line tool (hint 0x80); closing the
// plan view closes the window it owns.
TEST_F(QJ3ProfileViewTest, TheWindowClosesAloneAndWithItsPlanView)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* how;
    UINT message;
    WPARAM wParam;
  } cases[] = {
      {"close box", WM_CLOSE, 0},
      {"Esc", WM_KEYDOWN, 27},
      {"Ctrl+Break", WM_KEYDOWN, 3},
      {"Exit", WM_COMMAND, ID_PROFILE_EXIT},
  };
  for (const Case& c : cases) {
    DrawLine(view, 10, 50, 90, 50);
    CQJ3ProfileView* profile = ProfileOf(view);
    ASSERT_NE(profile, nullptr) << c.how;
    CQJ3ProfileFrame* frame = profile->ProfileFrame();
    const HWND hwnd = frame->GetSafeHwnd();
    if (c.message == WM_KEYDOWN) {
      MSG key{};
      key.hwnd = profile->GetSafeHwnd();
      key.message = WM_KEYDOWN;
      key.wParam = c.wParam;
      EXPECT_TRUE(frame->PreTranslateMessage(&key)) << c.how;
    } else {
      frame->SendMessage(c.message, c.wParam, 0);
    }
    PumpMessages();
    EXPECT_FALSE(::IsWindow(hwnd)) << c.how;
    EXPECT_TRUE(ProfileViews(view).empty()) << c.how;
    EXPECT_EQ(view->m_mouseState & toolProfileLine, 0) << c.how;
    EXPECT_TRUE(::IsWindow(view->GetSafeHwnd())) << c.how;
  }

  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  const HWND hwnd = profile->ProfileFrame()->GetSafeHwnd();
  const HWND plan = view->GetParentFrame()->GetSafeHwnd();
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(plan));
  EXPECT_FALSE(::IsWindow(hwnd));
}

// A plan view closing (hint 0x80000) closes only the profile windows it owns: the hint from no
// view or from another view leaves the window.
TEST_F(QJ3ProfileViewTest, OnlyTheOwningPlanViewsClosingClosesTheWindow)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  const HWND hwnd = profile->ProfileFrame()->GetSafeHwnd();
  CQJ3Doc& doc = *view->GetDocument();
  doc.UpdateAllViews(nullptr, CQJ3ProfileView::kHintPlanClosing, nullptr);
  PumpMessages();
  EXPECT_TRUE(::IsWindow(hwnd)) << "no sender";
  doc.UpdateAllViews(profile, CQJ3ProfileView::kHintPlanClosing, nullptr);
  PumpMessages();
  EXPECT_TRUE(::IsWindow(hwnd)) << "another view";
  doc.UpdateAllViews(view, CQJ3ProfileView::kHintPlanClosing, nullptr);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(hwnd)) << "its plan view";
}

// ----- Drawing ----------------------------------------------------------------------------------

// The plane's section along a line from east 10 to east 90 at north 50 rises from 101 to 109:
// zoom extents fits its 80 m and 8 m, and in every column the TIN's colour lies at the row of
// 101 + 0.1 x station.
TEST_F(QJ3ProfileViewTest, TheTinSectionIsDrawnAtTheRowsOfThePlanesElevations)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ASSERT_EQ(profile->Sections().size(), 1u);
  const CGeoSection& section = profile->Sections().front();
  ASSERT_GT(section.NumberOfSegments(), 0);
  EXPECT_NEAR(section.Length(), 80, 0.3);
  const CSize size = profile->ClientSize();
  ASSERT_GT(size.cx, 0);
  EXPECT_NEAR(profile->Scale(), std::min(size.cx / section.Length(), size.cy / 8.0), 0.05);
  EXPECT_NEAR(profile->CentreStation(), section.Length() / 2, 1e-9);
  // The centre lies in the middle of the sampled elevations (the points where the line crosses
  // the TIN's edges).
  double low = 1e9, high = -1e9;
  for (int j = 0; j < section.NumberOfSegments(); ++j)
    if (section.NthSegmentType(j) != geosect_Gap) {
      low = std::min(low, section.NthElevation(j));
      high = std::max(high, section.NthElevation(j));
    }
  EXPECT_NEAR(profile->CentreElevation(), (low + high) / 2, 1e-9);
  EXPECT_NEAR(high, 109, 0.05);
  EXPECT_NEAR(low, 105, 0.05) << "the first sample is where the line crosses the TIN's diagonal";
  EXPECT_NEAR(profile->FitMetresPerPixel(), 1 / profile->Scale(), 1e-12);

  int checked = 0;
  for (double station = 5; station < 76; station += 7) {
    const double z = 101 + 0.1 * station;
    int x = 0, y = 0;
    ASSERT_TRUE(profile->WorldToWindow(station, z, x, y)) << station;
    int near = 0;
    for (int j = y - 1; j <= y + 1; ++j)
      near += (profile->MemoryDC().GetPixel(x, j) & 0xFFFFFF) == kProfileTestTinColour;
    EXPECT_GT(near, 0) << "station " << station << " at " << x << "," << y;
    // Nowhere else in the column.
    int far = 0;
    for (int j = 0; j < size.cy; ++j)
      far += std::abs(j - y) > 2 && (profile->MemoryDC().GetPixel(x, j) & 0xFFFFFF) == kProfileTestTinColour;
    EXPECT_EQ(far, 0) << "station " << station;
    ++checked;
  }
  EXPECT_GT(checked, 5);
}

// Both triangles under the line deleted: the profile has no TIN section left, whichever way they
// went, the TIN menu's command, the plan view's context menu item or Cut.
TEST_F(QJ3ProfileViewTest, TrianglesDeletedUnderTheLineLeaveNoTinSection)
{
  CQJ3File clipboard;
  CQJ3PlanView::s_clipboardForTests = &clipboard;
  const struct {
    const char* way;
    UINT id;
  } ways[] = {{"TIN > Delete selected triangles", ID_TIN_DELETE_SELECTED_TRIANGLES},
              {"the context menu's Delete triangles", 112},
              {"Edit > Cut", ID_EDIT_CUT}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    CQJ3PlanView* view = OpenProject();
    ASSERT_NE(view, nullptr);
    DrawLine(view, 10, 50, 90, 50);
    CQJ3ProfileView* profile = ProfileOf(view);
    ASSERT_NE(profile, nullptr);
    const auto drawn = [&] {
      int segments = 0;
      for (const CGeoSection& section : profile->Sections())
        for (int j = 0; j < section.NumberOfSegments(); ++j)
          segments += section.NthSegmentType(j) != geosect_Gap;
      return segments;
    };
    ASSERT_GT(drawn(), 0);
    CGeoTIN* tin = Project(view).CurrentTin();
    tin->SelectedTriangles().push_back(0);
    tin->SelectedTriangles().push_back(1);
    view->SendMessage(WM_COMMAND, w.id, 0);
    PumpMessages();
    for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t)
      ASSERT_TRUE(tin->NthTriangle(t)->flags & GEOTIN_TRI_DELETED) << t;
    EXPECT_EQ(drawn(), 0) << "the profile still shows the deleted triangles";
    AfxGetDocManager()->CloseAllDocuments(TRUE);
    PumpMessages();
  }
  CQJ3PlanView::s_clipboardForTests = nullptr;
}

// The line crosses the road at its station 50, between its vertical points at 5 (100 m) and 190
// (101 m). Deleting the first point in the vertical-elements window changes the road's height
// there, and the profile follows, as it follows an imported profile.
TEST_F(QJ3ProfileViewTest, AnEditInTheVerticalElementsWindowMovesTheRoadInTheProfile)
{
  CQJ3PlanView* view = OpenProject({50});
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  CQJ3File& project = Project(view);
  const auto roadHeights = [&] {
    std::vector<double> heights;
    for (std::size_t i = 0; i < profile->Sections().size() && i < project.Surfaces().size(); ++i) {
      if (project.Surfaces()[i]->Type() != geosurf_Road)
        continue;
      const CGeoSection& section = profile->Sections()[i];
      for (int j = 0; j < section.NumberOfSegments(); ++j)
        if (section.NthSegmentType(j) != geosect_Gap)
          heights.push_back(section.NthElevation(j));
    }
    return heights;
  };
  const std::vector<double> before = roadHeights();
  ASSERT_FALSE(before.empty());
  auto* table = dynamic_cast<CProfileTableView*>(OpenViewOfRow(13, 0, nullptr));
  ASSERT_NE(table, nullptr);
  PumpMessages();
  ASSERT_EQ(project.CurrentAlignment()->NumberVerticalElements(), 2);
  table->SendMessage(WM_COMMAND, ID_PT_DELETE_RECORD, 0);
  PumpMessages();
  ASSERT_EQ(project.CurrentAlignment()->NumberVerticalElements(), 1);
  EXPECT_NE(roadHeights(), before) << "the profile still shows the road as it was";
}

// A line starting off the TIN (east -30 to 60 at north 50): nothing is drawn over its first 30 m,
// and the TIN's line starts at the TIN's edge instead of rising from the gap's stand-in elevation.
TEST_F(QJ3ProfileViewTest, ALineStartingOffTheTinDrawsNothingOverTheGap)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, -30, 50, 60, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  const CSize size = profile->ClientSize();
  int gapColumns = 0, tinColumns = 0;
  for (int x = 0; x < size.cx; x += 3) {
    double station = 0, elevation = 0;
    profile->WindowToWorld(x, 0, station, elevation);
    const double east = -30 + station;
    if (station < 0 || east > 59 || std::fabs(east) < 1)
      continue;
    int y = 0, dummy = 0;
    profile->WorldToWindow(station, 100 + 0.1 * east, dummy, y);
    int lit = 0, far = 0;
    for (int j = 0; j < size.cy; ++j) {
      const bool tin = (profile->MemoryDC().GetPixel(x, j) & 0xFFFFFF) == kProfileTestTinColour;
      lit += tin;
      far += tin && std::abs(j - y) > 2;
    }
    if (east < 0) {
      ++gapColumns;
      EXPECT_EQ(lit, 0) << "over the gap at east " << east;
    } else {
      ++tinColumns;
      EXPECT_GT(lit, 0) << "east " << east;
      EXPECT_EQ(far, 0) << "east " << east;
    }
  }
  EXPECT_GT(gapColumns, 10);
  EXPECT_GT(tinColumns, 10);
}

// A line over no surface: the section is empty, zoom extents takes a length of 1 and no range
// (the scale is the width in pixels a metre), and the picture holds only the background and the
// axis colour of the scale bar and the ticks, both of which are there.
TEST_F(QJ3ProfileViewTest, ALineOverNothingDrawsOnlyTheScaleBarAndTicks)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 150, 150, 190, 160);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ASSERT_EQ(profile->Sections().size(), 1u);
  EXPECT_EQ(profile->Sections().front().NumberOfSegments(), 0);
  const CSize size = profile->ClientSize();
  EXPECT_DOUBLE_EQ(profile->Scale(), static_cast<double>(size.cx));
  EXPECT_DOUBLE_EQ(profile->CentreStation(), 0.5);
  EXPECT_TRUE(profile->RoadMarks().empty());
  EXPECT_FALSE(profile->TickLabels().empty());

  const COLORREF back = profile->MemoryDC().GetPixel(size.cx / 2, size.cy - 1) & 0xFFFFFF;
  const COLORREF axis = _complementarycolor(back) & 0xFFFFFF;
  int outside = 0, axisPixels = 0, barPixels = 0, surfacePixels = 0;
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const COLORREF c = profile->MemoryDC().GetPixel(x, y) & 0xFFFFFF;
      if (c == back)
        continue;
      surfacePixels += c == kProfileTestTinColour || c == RGB(255, 255, 0);
      axisPixels += c == axis;
      barPixels += c == axis && y == 15 && x > size.cx - 110 && x < size.cx - 10;
      // The ticks and their labels stay within 110 pixels of the left edge, the scale bar and
      // its label within the top right corner.
      const bool ticks = x < 112, bar = x >= size.cx - 112 && y < 60;
      outside += !ticks && !bar;
    }
  EXPECT_EQ(surfacePixels, 0);
  EXPECT_EQ(outside, 0) << "nothing but the ticks and the scale bar";
  EXPECT_GT(axisPixels, 0);
  EXPECT_EQ(barPixels, 99) << "the scale bar's line at row 15";
}

// The tick step walks 0.01, 0.05, 0.1, 0.5, 1, 5, 10 ... of the vertical unit so that ticks lie
// 30 to 300 pixels apart, and never goes below a hundredth of the unit however small the range.
TEST_F(QJ3ProfileViewTest, TheTickStepClimbsTheLadderAndStopsAtAHundredthOfTheUnit)
{
  struct Case {
    double range, height, unit, step;
  } cases[] = {
      {10, 600, 1.0, 0.5},      // 0.5 m: 30 px
      {100, 600, 1.0, 5.0},     // 1 m would be 6 px, 5 m 30 px
      {1, 600, 1.0, 0.1},       // 0.1 m: 60 px
      {0.1, 600, 1.0, 0.05},    // 0.1 would be 600 px, 0.05 is 300
      {0.02, 600, 1.0, 0.01},   // down two rungs to the floor
      {0.001, 600, 1.0, 0.01},  // far below: the floor
      {1e-9, 600, 1.0, 0.01},   //
      {10000, 600, 1.0, 500.0}, // 500 m: 30 px
      {1, 600, 0.3048, 0.3048 * 0.5},
      {0.001, 600, 0.3048, 0.3048 * 0.01},
      {0, 600, 1.0, 0.1}, // no range: the start of the ladder
  };
  for (const auto& c : cases) {
    const double step = CQJ3ProfileView::TickStep(c.range, c.height, c.unit, 30);
    EXPECT_NEAR(step, c.step, c.step * 1e-9) << c.range << " over " << c.height << " in units of " << c.unit;
    EXPECT_GE(step, 0.01 * c.unit * (1 - 1e-12));
  }
}

// Zoomed in far on the TIN's section the drawn ticks are a hundredth of a metre apart and each
// label has two decimals.
TEST_F(QJ3ProfileViewTest, TickLabelsHaveTwoDecimalsAtTheSmallestStep)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  profile->Render(40, 105, 100000); // a few millimetres over the window's height
  EXPECT_NEAR(profile->TickStepUsed(), 0.01, 1e-12);
  ASSERT_FALSE(profile->TickLabels().empty());
  for (const auto& tick : profile->TickLabels()) {
    wchar_t expected[64] = {};
    CQuantityUnits::Instance()->FormatVDistance(tick.value, 2, expected, 64);
    EXPECT_EQ(std::wstring(tick.text.GetString()), std::wstring(expected));
    const std::wstring text = tick.text.GetString();
    const size_t dot = text.find(L'.');
    ASSERT_NE(dot, std::wstring::npos) << text;
    EXPECT_TRUE(iswdigit(text[dot + 1]) && iswdigit(text[dot + 2]) && !iswdigit(text[dot + 3])) << text;
  }
  profile->Render(40, 105, 10);
  EXPECT_GT(profile->TickStepUsed(), 0.01);
}

// "Decrease vertical scale" is enabled only while the exaggeration is above 1; the two commands
// double and halve the document's exaggeration, which the Z pane shows.
TEST_F(QJ3ProfileViewTest, ExaggerationOfOneOrLessDisablesDecrease)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  CQJ3Doc& doc = *view->GetDocument();
  struct Step {
    UINT command; // 0: none
    double exaggeration;
    bool decrease;
    const wchar_t* ratio;
  } steps[] = {
      {0, 1, false, L"(1 : 1)"},
      {ID_PROFILE_EXAGGERATE, 2, true, L"(2 : 1)"},
      {ID_PROFILE_EXAGGERATE, 4, true, L"(4 : 1)"},
      {ID_PROFILE_DECREASE, 2, true, L"(2 : 1)"},
      {ID_PROFILE_DECREASE, 1, false, L"(1 : 1)"},
  };
  for (const Step& s : steps) {
    if (s.command)
      ProfileCommand(profile, s.command);
    EXPECT_DOUBLE_EQ(doc.m_dProfileDrawScale, s.exaggeration);
    EXPECT_EQ(ProfileEnabled(profile, ID_PROFILE_DECREASE), s.decrease) << s.exaggeration;
    EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_EXAGGERATE));
    const std::wstring pane = profile->PaneText(ID_INDICATOR_PROFILE_Z).GetString();
    EXPECT_NE(pane.find(s.ratio), std::wstring::npos) << pane;
  }
  doc.m_dProfileDrawScale = 0.5;
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_DECREASE));
  // The window's tool bar follows at idle time.
  CToolBar& bar = profile->ProfileFrame()->ToolBar();
  const int decrease = bar.CommandToIndex(ID_PROFILE_DECREASE);
  AfxGetApp()->OnIdle(0);
  EXPECT_TRUE(bar.GetButtonStyle(decrease) & TBBS_DISABLED);
  ProfileCommand(profile, ID_PROFILE_EXAGGERATE);
  ProfileCommand(profile, ID_PROFILE_EXAGGERATE);
  AfxGetApp()->OnIdle(0);
  EXPECT_FALSE(bar.GetButtonStyle(decrease) & TBBS_DISABLED);
}

// Across a road the template points are marked: the centre line "CL###" by a 50-pixel half tick
// without text, the others ("EP") by 10-pixel half ticks with their names.
TEST_F(QJ3ProfileViewTest, TheCentreLinePointGetsALongTickWithoutText)
{
  CQJ3PlanView* view = OpenProject({50});
  ASSERT_NE(view, nullptr);
  DrawLine(view, 40, 60, 60, 60);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ASSERT_FALSE(profile->RoadMarks().empty());
  int centre = 0, named = 0;
  for (const auto& mark : profile->RoadMarks()) {
    if (mark.halfHeight == 50) {
      ++centre;
      EXPECT_TRUE(mark.text.IsEmpty());
    } else {
      EXPECT_EQ(mark.halfHeight, 10);
      named += mark.text == L"EP";
    }
  }
  EXPECT_EQ(centre, 1);
  EXPECT_GE(named, 2);
  EXPECT_TRUE(profile->RoadCrossed());
}

// In select mode the tooltip names the point under the cursor and, within 10 pixels of the
// cursor's height, the TIN with its elevation and grade; farther away only the point; the X and
// Y panes give the section's plan point at the cursor's station. The leave check (timer 1) puts
// the tooltip back to its plain mode once the cursor is outside the window.
TEST_F(QJ3ProfileViewTest, TheTooltipNamesTheSurfacesNearTheCursor)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ASSERT_EQ(profile->CursorMode(), 1);
  const double station = 30, z = 101 + 0.1 * station;
  struct Case {
    const char* where;
    double elevation;
    bool surface;
  } cases[] = {{"on the line", z, true},
               {"5 pixels above", z + 5 / profile->Scale(), true},
               {"20 pixels above", z + 20 / profile->Scale(), false}};
  for (const Case& c : cases) {
    int x = 0, y = 0;
    ASSERT_TRUE(profile->WorldToWindow(station, c.elevation, x, y)) << c.where;
    profile->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    const std::wstring tip = profile->m_toolTipText.GetString();
    EXPECT_EQ(tip.rfind(L"Point: ", 0), 0u) << c.where << ": " << tip;
    const size_t surface = tip.find(L"\r\nSurface: \"");
    EXPECT_EQ(surface != std::wstring::npos, c.surface) << c.where << ": " << tip;
    if (c.surface) {
      EXPECT_NE(tip.find(L", Z="), std::wstring::npos) << tip;
      EXPECT_NE(tip.find(L", Grade="), std::wstring::npos) << tip;
    }
    EXPECT_EQ(profile->m_toolTipMode, 2) << "a tracking tip";
  }
  // The plan point at station 30 of the line from east 10: east 40, north 50 (to the pixel the
  // cursor stands on, so compared up to the decimals).
  auto whole = [](const CString& text) {
    const std::wstring t = text.GetString();
    return t.substr(0, t.find(L'.'));
  };
  CString east, north;
  CQuantityUnits::Instance()->FormatXOrdinate(geo_nee{50, 40.01, 0}, east, 1, 1);
  CQuantityUnits::Instance()->FormatYOrdinate(geo_nee{50.01, 40, 0}, north, 1, 1);
  EXPECT_EQ(whole(profile->PaneText(ID_INDICATOR_VIEW_2)), whole(east));
  EXPECT_EQ(whole(profile->PaneText(ID_INDICATOR_VIEW_3)), whole(north));
  EXPECT_TRUE(profile->PaneText(ID_INDICATOR_VIEW_1).IsEmpty()) << "no station without a snapped road";
  // The program's idle time puts the texts into the window's panes.
  CQJ3ProfileFrame* frame = profile->ProfileFrame();
  AfxGetApp()->OnIdle(0);
  EXPECT_EQ(std::wstring(frame->StatusBar().GetPaneText(2).GetString()),
            std::wstring(profile->PaneText(ID_INDICATOR_VIEW_2).GetString()));
  EXPECT_NE(std::wstring(frame->StatusBar().GetPaneText(4).GetString()).find(L"(1 : 1)"), std::wstring::npos);

  // The cursor outside: the leave check turns the tip plain.
  POINT was{0, 0};
  ::GetCursorPos(&was);
  ::SetCursorPos(5000, 5000);
  profile->SendMessage(WM_TIMER, CQJ3ProfileView::kTipTimer, 0);
  EXPECT_EQ(profile->m_toolTipMode, 1);
  ::SetCursorPos(was.x, was.y);
}

// Printed on the platform's PDF printer: one page whose map holds the TIN's line at the screen's
// scale times the map's fit to the window, centred on the map and wholly inside it, with the
// title block below; the screen keeps its scale.
TEST_F(QJ3ProfileViewTest, PrintingFitsTheWindowToTheMap)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  const double screenScale = profile->Scale();

  CPrintInfo info;
  info.m_pPD = std::make_unique<CPrintDialog>();
  const std::filesystem::path pdf = Folder() / "profile.pdf";
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(profile->OnPreparePrinting(&info));
  EXPECT_EQ(info.GetMaxPage(), 1u);
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  ASSERT_TRUE(profile->PrintToFile(info));
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_EQ(profile->Scale(), screenScale);

  const std::filesystem::path page = Folder() / "page.pdf";
  HDC hdc = platform::gui::CreatePdfDC(page.wstring().c_str(), 297, 210, 100);
  ASSERT_NE(hdc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), L"Profile", nullptr, nullptr, 0};
  ASSERT_GT(::StartDoc(hdc, &doc), 0);
  ASSERT_GT(::StartPage(hdc), 0);
  CDC dc;
  dc.Attach(hdc);
  profile->OnDraw(&dc);
  const CRect map = profile->PrintMapRect();
  ASSERT_GT(map.Width(), 300);
  const CSize window = profile->ClientSize();
  const double fit =
      std::min(static_cast<double>(map.Height()) / window.cy, static_cast<double>(map.Width()) / window.cx);
  EXPECT_NEAR(profile->PrintScale(), screenScale * fit, 1e-9);
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, outside = 0;
  for (int y = 0; y < ::GetDeviceCaps(hdc, VERTRES); y += 1)
    for (int x = 0; x < ::GetDeviceCaps(hdc, HORZRES); x += 1)
      if ((::GetPixel(hdc, x, y) & 0xFFFFFF) == kProfileTestTinColour) {
        if (!map.PtInRect(CPoint(x, y)))
          ++outside;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "the TIN's line is printed";
  EXPECT_EQ(outside, 0);
  const double length = profile->Sections().front().Length();
  EXPECT_NEAR(right - left, length * profile->PrintScale(), 3);
  EXPECT_NEAR((left + right) / 2.0, map.CenterPoint().x, 3);
  dc.Detach();
  ::EndPage(hdc);
  ::EndDoc(hdc);
  ::DeleteDC(hdc);
  EXPECT_EQ(profile->Scale(), screenScale);
}

// Pan mode: a drag with the left button moves the world with the cursor; the middle button pans
// from select mode and gives select mode back on release. The mode commands show their checks.
TEST_F(QJ3ProfileViewTest, DraggingPansAndTheMiddleButtonPansFromSelectMode)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  auto checked = [&](UINT id) {
    velmora::test::RecordedCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(profile, FALSE);
    return ui.checked;
  };
  EXPECT_EQ(checked(ID_SELECT), 1);
  EXPECT_EQ(checked(ID_PAN), 0);
  const double scale = profile->Scale();
  struct Case {
    const char* how;
    UINT down, up, button;
  } cases[] = {{"left button in pan mode", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
               {"middle button from select mode", WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}};
  for (const Case& c : cases) {
    if (c.down == WM_LBUTTONDOWN)
      ProfileCommand(profile, ID_PAN);
    else
      ProfileCommand(profile, ID_SELECT);
    const int mode = profile->CursorMode();
    const double station = profile->CentreStation(), elevation = profile->CentreElevation();
    profile->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
    profile->SendMessage(c.down, c.button, MAKELPARAM(200, 150));
    EXPECT_EQ(profile->CursorMode(), 0) << c.how;
    profile->SendMessage(WM_MOUSEMOVE, c.button, MAKELPARAM(230, 140));
    EXPECT_NEAR(profile->CentreStation(), station - 30 / scale, 1e-9) << c.how;
    EXPECT_NEAR(profile->CentreElevation(), elevation - 10 / scale, 1e-9) << c.how;
    profile->SendMessage(c.up, 0, MAKELPARAM(230, 140));
    EXPECT_EQ(profile->CursorMode(), mode) << c.how;
  }
  EXPECT_EQ(checked(ID_SELECT), 1);
  ProfileCommand(profile, ID_PAN);
  EXPECT_EQ(checked(ID_PAN), 1);
  EXPECT_EQ(checked(ID_SELECT), 0);
}

// Zoom extents after a pan that took the section off the window brings it back: the centre goes
// to the middle of the section's length and of its sampled elevations, and every sample is
// inside the window again, whichever way the view was dragged.
TEST_F(QJ3ProfileViewTest, ZoomExtentsAfterAPanCentresTheSectionAgain)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  for (bool up : {true, false}) {
    DrawLine(view, 10, 50, 90, 50);
    CQJ3ProfileView* profile = ProfileOf(view);
    ASSERT_NE(profile, nullptr) << up;
    const CGeoSection& section = profile->Sections().front();
    ASSERT_GT(section.NumberOfSegments(), 0) << up;
    double low = 1e9, high = -1e9;
    for (int j = 0; j < section.NumberOfSegments(); ++j)
      if (section.NthSegmentType(j) != geosect_Gap) {
        low = std::min(low, section.NthElevation(j));
        high = std::max(high, section.NthElevation(j));
      }
    const CSize size = profile->ClientSize();
    ASSERT_GT(size.cy, 40) << up;
    const int from = up ? 10 : size.cy - 10, to = up ? size.cy - 10 : 10;
    ProfileCommand(profile, ID_PAN);
    profile->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(size.cx / 2, from));
    profile->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(size.cx / 2, from));
    profile->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(size.cx / 2, to));
    profile->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(size.cx / 2, to));
    int x = 0, y = 0;
    ASSERT_FALSE(profile->WorldToWindow(section.Length() / 2, (low + high) / 2, x, y))
        << up << ": the pan took the section off the window";
    ProfileCommand(profile, ID_ZOOM_EXTENTS);
    EXPECT_NEAR(profile->CentreStation(), section.Length() / 2, 1e-9) << up;
    EXPECT_NEAR(profile->CentreElevation(), (low + high) / 2, 1e-9) << up;
    for (int j = 0; j < section.NumberOfSegments(); ++j) {
      if (section.NthSegmentType(j) != geosect_Gap) {
        EXPECT_TRUE(profile->WorldToWindow(section.NthStation(j), section.NthElevation(j), x, y))
            << up << ": sample " << j << " at " << section.NthElevation(j);
      }
    }
    profile->ProfileFrame()->SendMessage(WM_CLOSE);
    PumpMessages();
  }
}

// ----- Playback along a road --------------------------------------------------------------------

// Snapping to the road crossed at station 43 moves the plan view's line square across the road
// there; stepping forward goes to the next interval station (60) and from one on the interval a
// whole interval (80); backward from between intervals to the one below, from one on the
// interval a whole interval; the station pane reads the station.
TEST_F(QJ3ProfileViewTest, SteppingMovesOnAndBetweenIntervals)
{
  CQJ3PlanView* view = OpenProject({50});
  ASSERT_NE(view, nullptr);
  DrawLine(view, 30, 43, 70, 43);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_SNAP_TO_ROAD));
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_STEP_FORWARD)) << "not snapped yet";
  ProfileCommand(profile, ID_PROFILE_SNAP_TO_ROAD);
  EXPECT_EQ(profile->RoadIndex(), 1);
  EXPECT_NEAR(profile->Station(), 43, 1e-6);
  auto [a, b] = PlanLine(view);
  EXPECT_NEAR(a.north, 43, 1e-6);
  EXPECT_NEAR(b.north, 43, 1e-6);
  EXPECT_NEAR((a.east + b.east) / 2, 50, 1e-6);
  EXPECT_EQ(profile->ProfileFrame()->StatusBar().GetPaneStyle(1) & SBPS_NOBORDERS, 0u);
  // The plan's answer (hint 0x200) re-sampled the square line and centred the view on the road.
  const CGeoSection& road = profile->Sections()[1];
  ASSERT_GT(road.NumberOfSegments(), 0);
  EXPECT_NEAR(profile->CentreStation(), road.Length() / 2, 1e-9);
  double low = 1e9, high = -1e9;
  for (int j = 0; j < road.NumberOfSegments(); ++j)
    if (road.NthSegmentType(j) != geosect_Gap) {
      low = std::min(low, road.NthElevation(j));
      high = std::max(high, road.NthElevation(j));
    }
  EXPECT_NEAR(profile->CentreElevation(), (low + high) / 2, 1e-9);
  // The road's centre line at station 43: 100 + 43 / 185 over the profile from 5 to 190.
  EXPECT_NEAR(high, 100 + (43.0 - 5) / 185, 1e-6);
  EXPECT_NE(std::wstring(profile->PaneText(ID_INDICATOR_VIEW_1).GetString()).find(L"Sta "),
            std::wstring::npos);

  struct Step {
    UINT command;
    double station;
  } steps[] = {
      {ID_PROFILE_STEP_FORWARD, 60},  {ID_PROFILE_STEP_FORWARD, 80},  {ID_PROFILE_STEP_BACKWARD, 60},
      {ID_PROFILE_STEP_BACKWARD, 40}, {ID_PROFILE_STEP_BACKWARD, 20}, {ID_PROFILE_STEP_BACKWARD, 5},
      {ID_PROFILE_STEP_FORWARD, 20},
  };
  for (const Step& s : steps) {
    ProfileCommand(profile, s.command);
    EXPECT_NEAR(profile->Station(), s.station, 1e-6) << s.command;
    std::tie(a, b) = PlanLine(view);
    EXPECT_NEAR(a.north, s.station, 1e-6) << "the plan's line follows";
    EXPECT_NEAR(b.north, s.station, 1e-6);
  }
  // Between intervals.
  profile->GoToStation(65);
  ProfileCommand(profile, ID_PROFILE_STEP_BACKWARD);
  EXPECT_NEAR(profile->Station(), 60, 1e-6);
  profile->GoToStation(65);
  ProfileCommand(profile, ID_PROFILE_STEP_FORWARD);
  EXPECT_NEAR(profile->Station(), 80, 1e-6);
  // At the start "Step backward" and "Snap to road" are off.
  profile->GoToStation(0);
  EXPECT_NEAR(profile->Station(), 5, 1e-9);
  EXPECT_TRUE(profile->AtStart());
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_STEP_BACKWARD));
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_SNAP_TO_ROAD));
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_STEP_FORWARD));
}

// Play starts at the road's later start (5, not 0) and advances one metre a tick; stepping back
// while playing moves back a whole interval even from a station between intervals; Pause stops
// the ticks and Play continues from there; after Stop, Play starts again at 5; reaching the end
// (190, the earlier end) stops the playback and disables "Step forward".
TEST_F(QJ3ProfileViewTest, PlaybackRunsPausesStopsAndEndsAtTheRoadsEnd)
{
  CQJ3PlanView* view = OpenProject({50});
  ASSERT_NE(view, nullptr);
  DrawLine(view, 30, 43, 70, 43);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ProfileCommand(profile, ID_PROFILE_SNAP_TO_ROAD);
  ASSERT_EQ(profile->RoadIndex(), 1);
  auto tick = [&](int n) {
    for (int i = 0; i < n; ++i)
      profile->SendMessage(WM_TIMER, CQJ3ProfileView::kPlayTimer, 0);
  };
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_PLAY));
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_PAUSE));
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_STOP));
  ProfileCommand(profile, ID_PROFILE_PLAY);
  EXPECT_EQ(profile->PlayState(), 1);
  EXPECT_NEAR(profile->Station(), 5, 1e-9);
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_PLAY));
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_PAUSE));
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_STOP));
  tick(37);
  EXPECT_NEAR(profile->Station(), 42, 1e-9);
  ProfileCommand(profile, ID_PROFILE_STEP_BACKWARD); // between intervals, playing: 40 - 20
  EXPECT_NEAR(profile->Station(), 20, 1e-9);
  ProfileCommand(profile, ID_PROFILE_STEP_BACKWARD); // on the interval, playing
  EXPECT_NEAR(profile->Station(), 5, 1e-9) << "0 is before the start";
  tick(3);
  EXPECT_NEAR(profile->Station(), 8, 1e-9);

  ProfileCommand(profile, ID_PROFILE_PAUSE);
  EXPECT_EQ(profile->PlayState(), 2);
  tick(5);
  EXPECT_NEAR(profile->Station(), 8, 1e-9) << "a paused playback does not move";
  ProfileCommand(profile, ID_PROFILE_PLAY);
  EXPECT_EQ(profile->PlayState(), 1);
  EXPECT_NEAR(profile->Station(), 8, 1e-9) << "Play after Pause continues";
  tick(2);
  EXPECT_NEAR(profile->Station(), 10, 1e-9);

  ProfileCommand(profile, ID_PROFILE_STOP);
  EXPECT_EQ(profile->PlayState(), 0);
  tick(2);
  EXPECT_NEAR(profile->Station(), 10, 1e-9);
  ProfileCommand(profile, ID_PROFILE_PLAY);
  EXPECT_NEAR(profile->Station(), 5, 1e-9) << "Play after Stop starts again";

  profile->GoToStation(187.5);
  tick(2);
  EXPECT_NEAR(profile->Station(), 189.5, 1e-9);
  EXPECT_EQ(profile->PlayState(), 1);
  tick(1);
  EXPECT_NEAR(profile->Station(), 190, 1e-9) << "the earlier end";
  EXPECT_EQ(profile->PlayState(), 0);
  EXPECT_TRUE(profile->AtEnd());
  EXPECT_FALSE(ProfileEnabled(profile, ID_PROFILE_STEP_FORWARD));
  EXPECT_TRUE(ProfileEnabled(profile, ID_PROFILE_PLAY));
  tick(3);
  EXPECT_NEAR(profile->Station(), 190, 1e-9);
}

// A line crossing two roads: "Snap to road" takes the first, then the second, then the first
// again; each snap stops a running playback.
TEST_F(QJ3ProfileViewTest, SnapToRoadAlternatesBetweenTwoCrossedRoads)
{
  CQJ3PlanView* view = OpenProject({50, 62});
  ASSERT_NE(view, nullptr);
  DrawLine(view, 30, 43, 80, 43);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  const int expected[] = {1, 2, 1, 2};
  double north = 43;
  for (int index : expected) {
    ProfileCommand(profile, ID_PROFILE_SNAP_TO_ROAD);
    EXPECT_EQ(profile->RoadIndex(), index);
    EXPECT_EQ(profile->PlayState(), 0);
    EXPECT_NEAR(profile->Station(), north, 1e-6) << "where the line crossed the road";
    const auto [a, b] = PlanLine(view);
    EXPECT_NEAR((a.east + b.east) / 2, index == 1 ? 50 : 62, 1e-6);
    EXPECT_NEAR(a.north, north, 1e-6);
    // Playing on a little: the next snap stops it, square across the other road.
    ProfileCommand(profile, ID_PROFILE_PLAY);
    profile->GoToStation(north + 3);
    north += 3;
    EXPECT_EQ(profile->PlayState(), 1);
  }
}

// A zoom asks the plan view to lengthen or shorten the line by the zoom factor and the answer
// (hint 0x400) centres the profile on the new line's middle.
TEST_F(QJ3ProfileViewTest, ZoomInShortensThePlansLineByTheFactor)
{
  CQJ3PlanView* view = OpenProject();
  ASSERT_NE(view, nullptr);
  DrawLine(view, 10, 50, 90, 50);
  CQJ3ProfileView* profile = ProfileOf(view);
  ASSERT_NE(profile, nullptr);
  ProfileCommand(profile, ID_ZOOM_IN);
  auto [a, b] = PlanLine(view);
  EXPECT_NEAR(b.east - a.east, 80 / 1.5, 1e-6);
  EXPECT_NEAR((a.east + b.east) / 2, 50, 1e-6);
  EXPECT_NEAR(profile->CentreStation(), 40 / 1.5, 1e-6);
  EXPECT_NEAR(profile->Sections().front().Length(), 80 / 1.5, 0.3);
  // Two wheel notches away from the user: the scale times 2.2, the line shorter by that.
  profile->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
  PumpMessages();
  std::tie(a, b) = PlanLine(view);
  EXPECT_NEAR(b.east - a.east, 80 / (1.5 * 2.2), 1e-6);
  ProfileCommand(profile, ID_ZOOM_OUT);
  std::tie(a, b) = PlanLine(view);
  EXPECT_NEAR(b.east - a.east, 80 / 2.2, 1e-6);
  // The wheel's rule: two notches away multiply the scale by 2.2; a result below 2.2e-8 is
  // refused.
  EXPECT_DOUBLE_EQ(CQJ3ProfileView::WheelScale(10, 240), 22);
  EXPECT_DOUBLE_EQ(CQJ3ProfileView::WheelScale(10, -240), 4.5);
  EXPECT_DOUBLE_EQ(CQJ3ProfileView::WheelScale(10, 100), 10);
  EXPECT_DOUBLE_EQ(CQJ3ProfileView::WheelScale(2e-8, -120), 2e-8);
}

// The wheel's lower bound: a result under 2.2e-8 keeps the scale (also a zoom in from a scale
// already under it), one above it is taken. Notches away multiply the notches by the scale first:
// 0.7 at three notches is 2.3099999999999996, where 0.7 x 1.1 x 3 rounds to 2.31.
TEST(QJ3ProfileWheel, KeepsItsLowerBoundAndItsRounding)
{
  const struct {
    double scale;
    short delta;
    double want;
  } cases[] = {{2e-8, -120, 2e-8}, {3e-8, -120, 2.7e-8}, {1e-9, 120, 1e-9}, {3e-8, -360, 3e-8}};
  for (const auto& c : cases)
    EXPECT_NEAR(CQJ3ProfileView::WheelScale(c.scale, c.delta), c.want, 1e-12 * c.want)
        << c.scale << " " << c.delta;
  EXPECT_EQ(CQJ3ProfileView::WheelScale(0.7, 360), 3 * 0.7 * 1.1);
  EXPECT_NE(CQJ3ProfileView::WheelScale(0.7, 360), 0.7 * 1.1 * 3);
}

} // namespace
