// The project plan view in the program's main frame on a headless screen, on the test clock:
// the redraw timer never runs by itself (its period is an hour), the tests deliver its ticks.
// Redraw counting, update hints, zooming to the extents, the reuse of the content query, the
// drawing of points by their flags and the printing of a white layer.
#include "velmora/views/QJ3PlanView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/GdiPrint.h"
#include "platform/gui/Input.h"
#include "platform/gui/QuietAnswer.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "testsupport/ModalScript.h"
#include "velmora/AppSettings.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/tests/PrintPageSupport.h"
#include "velmora/views/QJ3PlanViewLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::PumpMessages;

// The palette index of a colour in the project's palette.
std::uint8_t PaletteIndex(const CQJ3File& project, COLORREF colour)
{
  for (int i = 0; i < 256; ++i)
    if ((project.GetColorPalette()[i] & 0xFFFFFF) == colour)
      return static_cast<std::uint8_t>(i);
  ADD_FAILURE() << "no palette entry " << std::hex << colour;
  return 0;
}

class QJ3PlanViewTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown();
  }
  // Opens the project file and answers its plan view.
  CQJ3PlanView* Open(const fs::path& file)
  {
    return PlanViewFixture::Open(file);
  }
  // A project with one point layer whose symbol is a 3 x 3 block at its centre (rows and
  // columns 7-9), holding the points given (east, north, flags).
  fs::path WritePointProject(const char* name, std::initializer_list<std::array<double, 3>> points)
  {
    CQJ3File project;
    const std::uint16_t layer = project.CreateNewLayer(L"Points", PaletteIndex(project, RGB(255, 0, 0)), L"1", L"");
    std::uint16_t rows[16] = {};
    rows[7] = rows[8] = rows[9] = 0x0380;
    project.SetSymbol(layer, rows);
    int n = 0;
    for (const auto& p : points) {
      CGeoPoint at(geo_nee{p[1], p[0], 10});
      const CString pointName = CString(L"P") + CString(std::to_wstring(++n).c_str());
      project.AddPointBasic(pointName, L"", at, layer, static_cast<std::uint32_t>(p[2]), 0, 0);
    }
    const fs::path file = Folder() / name;
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    return file;
  }
  // Pixels of the colour in the frame buffer within `radius` of a window point.
  static int PixelsNear(CQJ3PlanView* view, int x, int y, int radius, COLORREF colour)
  {
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
      for (int i = x - radius; i <= x + radius; ++i)
        n += (view->FrameBufferDC().GetPixel(i, j) & 0xFFFFFF) == colour;
    return n;
  }

};

// The first tick draws without any request; ticks without requests draw nothing; ten requests
// between two ticks cost one pass.
TEST_F(QJ3PlanViewTest, TheFirstTickDrawsAndTenRequestsBetweenTicksDrawOnce)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  const std::uint64_t before = view->DrawPasses();
  EXPECT_GT(view->RequestedChange(), view->DrawnChange());
  Tick(view);
  EXPECT_EQ(view->DrawPasses(), before + 1);
  EXPECT_EQ(view->DrawnChange(), view->RequestedChange());
  Tick(view);
  Tick(view);
  EXPECT_EQ(view->DrawPasses(), before + 1);
  for (int i = 0; i < 10; ++i)
    view->SetView(view->Centre(), view->Scale(), 0);
  Tick(view);
  EXPECT_EQ(view->DrawPasses(), before + 2);
  view->SendMessage(WM_TIMER, 2, 0); // another timer never draws
  view->SetView(view->Centre(), view->Scale(), 0);
  view->SendMessage(WM_TIMER, 2, 0);
  EXPECT_EQ(view->DrawPasses(), before + 2);
}

// While a change waits for the tick the view holds the program's quiet answer (a desktop tool
// told the program is quiet would otherwise find the view not yet drawn); the tick that draws
// it lets the answer go, and so does the view's closing.
TEST_F(QJ3PlanViewTest, AChangeWaitingForTheTickHoldsTheQuietAnswer)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(platform::gui::QuietAnswerHeld()) << "the first drawing is owed";
  Tick(view);
  EXPECT_FALSE(platform::gui::QuietAnswerHeld());
  view->SetView(view->Centre(), view->Scale(), 0);
  view->SetView(view->Centre(), view->Scale(), 0);
  EXPECT_TRUE(platform::gui::QuietAnswerHeld());
  view->SendMessage(WM_TIMER, 2, 0); // another timer draws nothing
  EXPECT_TRUE(platform::gui::QuietAnswerHeld());
  Tick(view);
  EXPECT_FALSE(platform::gui::QuietAnswerHeld()) << "two requests, one hold";
  view->SetView(view->Centre(), view->Scale(), 0);
  ASSERT_TRUE(platform::gui::QuietAnswerHeld());
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();
  EXPECT_FALSE(platform::gui::QuietAnswerHeld());
}

// Triangles deleted while the window stays where it is: the next pass draws the TIN as it now
// is (the view's selection of the TIN's tree is made again), not the lists of the tree before.
TEST_F(QJ3PlanViewTest, ATinChangedUnderAStillWindowIsDrawnAsItNowIs)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  CGeoTIN* tin = view->GetDocument()->Project()->CurrentTin();
  ASSERT_NE(tin, nullptr);
  Tick(view);
  // The square's diagonal (0, 0)-(100, 100) and its north side belong to the second triangle.
  int x = 0, y = 0;
  ASSERT_TRUE(view->WorldToWindow(50, 100, x, y));
  const COLORREF edges = tin->TriangleColor() & 0xFFFFFF;
  ASSERT_GT(PixelsNear(view, x, y, 2, edges), 0) << "the north side is drawn";
  for (int round = 0; round < 3; ++round) // the tree changes more than once
    tin->RebuildTinQuadTree();
  tin->SelectedTriangles().clear();
  tin->SelectedTriangles().push_back(1);
  tin->DeleteSelectedTriangles();
  view->SetView(view->Centre(), view->Scale(), 0);
  Tick(view);
  EXPECT_EQ(PixelsNear(view, x, y, 2, edges), 0) << "the deleted triangle's north side is still drawn";
  int sx = 0, sy = 0;
  ASSERT_TRUE(view->WorldToWindow(50, 0, sx, sy));
  EXPECT_GT(PixelsNear(view, sx, sy, 2, edges), 0) << "the remaining triangle's south side";
}

// The current TIN's elevations adjusted through TIN > Adjust Elevations while the plan shows its
// contours: the next pass draws the contours at the heights the TIN now has, as after the TIN's
// other transformations, and not none at all (the TIN's tree was filed again without them).
TEST_F(QJ3PlanViewTest, ContoursFollowTheTinsAdjustedElevations)
{
  // A 100 m square rising 1 m every 10 m to the east, from 10 m on its west side to 20 m.
  CQJ3File project;
  auto* tin = new CGeoTIN;
  const double corners[] = {0, 0, 10, 100, 0, 20, 100, 100, 20, 0, 100, 10};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  tin->SetBasicTINData(corners, 4, triangles, 2, nullptr);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  CQJ3PlanView* view = PlanViewFixture::Open(project, "slope.qj3");
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  doc->m_nPlanDrawFlags |= qj3display_TinContours;
  doc->m_dContourInterval = 1.0;
  doc->UpdateAllViews(nullptr, qj3hint_Tins, nullptr);
  // The east of each contour segment drawn, by its elevation.
  auto drawnContours = [view, doc] {
    Tick(view);
    std::map<double, std::vector<double>> eastByElevation;
    CGeoTIN* current = doc->Project()->CurrentTin();
    if (view->m_tinSelections.empty() || !view->m_tinSelections[0] || !current)
      return eastByElevation;
    view->m_tinSelections[0]->ForEach(2, [&](std::uint32_t s) {
      geo_nee a{}, b{};
      if (current->ContourSegmentEnds(s, a, b))
        eastByElevation[std::round(a.elev * 1000) / 1000].push_back((a.east + b.east) / 2);
    });
    return eastByElevation;
  };
  view->SetView(geo_nee{50, 50, 0}, 5.0, 0);
  const auto before = drawnContours();
  ASSERT_EQ(before.count(12.0), 1u) << "the 12 m contour is drawn";
  EXPECT_NEAR(before.at(12.0).front(), 20.0, 1e-6);

  CQuantityUnits& units = *CQuantityUnits::Instance();
  CQuantityUnits* saved = CQuantityUnits::LocalInstance();
  units.EnablePopUps(0);
  units.SetVerticalDistance(vdist_Meters);
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] {
                HWND edit = ::GetDlgItem(::GetActiveWindow(), IDC_PD_ADJUST_ELEVATION);
                ::SetFocus(edit);
                ::SendMessageW(edit, EM_SETSEL, 0, -1);
                for (const wchar_t* c = L"0.5"; *c; ++c)
                  platform::gui::InjectChar(*c);
              },
              [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }});
  Command(view, ID_TIN_ADJUST_ELEVATIONS);
  EXPECT_FALSE(script.GaveUp());
  *CQuantityUnits::Instance() = *saved;
  CQuantityUnits::DestroyLocalInstance(saved);
  ASSERT_NEAR(doc->Project()->CurrentTin()->MaxElevation(), 20.5, 1e-9) << "the TIN was adjusted";

  const auto after = drawnContours();
  ASSERT_EQ(after.count(12.0), 1u) << "the 12 m contour is no longer drawn";
  for (double east : after.at(12.0))
    EXPECT_NEAR(east, 15.0, 1e-6) << "the 12 m contour lies 5 m further west";
  EXPECT_EQ(after.count(20.0), 1u) << "the new 20 m contour along the east side";
}

// Hints 32 and 64 only ask for a redraw; the as-built hint does nothing here; a TIN change
// renews the iterators and the per-TIN selections.
TEST_F(QJ3PlanViewTest, RedrawHintsRebuildNothing)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  CDocument* doc = view->GetDocument();
  const std::uint64_t rebuilds = view->IteratorRebuilds();
  for (LPARAM hint : {LPARAM(32), LPARAM(64)}) {
    const std::uint64_t requested = view->RequestedChange();
    doc->UpdateAllViews(nullptr, hint, nullptr);
    EXPECT_EQ(view->RequestedChange(), requested + 1) << hint;
    EXPECT_EQ(view->IteratorRebuilds(), rebuilds) << hint;
  }
  const std::uint64_t requested = view->RequestedChange();
  doc->UpdateAllViews(nullptr, 0x200000, nullptr);
  EXPECT_EQ(view->RequestedChange(), requested);
  EXPECT_EQ(view->IteratorRebuilds(), rebuilds);
  doc->UpdateAllViews(nullptr, 0x10000, nullptr);
  EXPECT_EQ(view->IteratorRebuilds(), rebuilds + 1);
  EXPECT_EQ(view->m_tinSelections.size(), 1u);
  EXPECT_EQ(view->m_surfaceIterators.size(), view->GetDocument()->ProjectFile().Surfaces().size());
}

// One point: 127 zooms to 90 pixels per metre around it; other kinds leave a window that already
// shows the content as it is; an empty project only redraws.
TEST_F(QJ3PlanViewTest, ZoomToExtentsOfOnePointGivesNinetyPixelsPerMetre)
{
  CQJ3PlanView* view = Open(WritePointProject("one.qj3", {{{5000.0, 7000.0, 0x01}}}));
  ASSERT_NE(view, nullptr);
  view->ZoomToExtents(127);
  EXPECT_DOUBLE_EQ(view->Scale(), 90.0);
  EXPECT_DOUBLE_EQ(view->Centre().east, 5000.0);
  EXPECT_DOUBLE_EQ(view->Centre().north, 7000.0);
  view->SetView(geo_nee{7001, 5002, 0}, 20.0, 0);
  view->ZoomToExtents(0x04);
  EXPECT_DOUBLE_EQ(view->Scale(), 20.0) << "the point lies inside the window already";
  EXPECT_DOUBLE_EQ(view->Centre().east, 5002.0);

  CQJ3File empty;
  const fs::path none = Folder() / "empty.qj3";
  ASSERT_TRUE(empty.Write(Wide(none), nullptr));
  CQJ3PlanView* other = Open(none);
  ASSERT_NE(other, nullptr);
  other->SetView(geo_nee{10, 20, 0}, 3.0, 0);
  const std::uint64_t requested = other->RequestedChange();
  other->ZoomToExtents(127);
  EXPECT_EQ(other->RequestedChange(), requested + 1);
  EXPECT_DOUBLE_EQ(other->Scale(), 3.0);
  EXPECT_DOUBLE_EQ(other->Centre().east, 20.0);
}

// Content that lies along one north (or one east) fits the window all the same: both ends are
// drawn inside it, 90% of the window's width (or height) apart.
TEST_F(QJ3PlanViewTest, ZoomToExtentsFitsContentAlongOneLine)
{
  struct Case {
    const char* what;
    const char* file;
    double east1, north1, east2, north2;
  };
  const Case cases[] = {
      {"a row along one north", "row.qj3", 5000, 7000, 6000, 7000},
      {"a column along one east", "column.qj3", 5000, 7000, 5000, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3PlanView* view =
        Open(WritePointProject(c.file, {{{c.east1, c.north1, 0x01}}, {{c.east2, c.north2, 0x01}}}));
    ASSERT_NE(view, nullptr);
    view->ZoomToExtents(127);
    CRect client;
    view->GetClientRect(&client);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_TRUE(view->WorldToWindow(c.east1, c.north1, x1, y1));
    EXPECT_TRUE(view->WorldToWindow(c.east2, c.north2, x2, y2));
    EXPECT_TRUE(client.PtInRect(CPoint(x1, y1))) << x1 << "," << y1;
    EXPECT_TRUE(client.PtInRect(CPoint(x2, y2))) << x2 << "," << y2;
    const int extent = c.north1 == c.north2 ? client.Width() : client.Height();
    EXPECT_NEAR(std::hypot(x2 - x1, y2 - y1), 0.9 * extent, 2.0);
  }
}

// A zoom to the extents while the window has no width or no height (minimised, or split to
// nothing) has nothing to fit the content to: the view keeps a usable scale, so that once the
// window is sized back the content is drawn apart and zoom in spreads it further.
TEST_F(QJ3PlanViewTest, ZoomToExtentsInAWindowOfNoAreaKeepsAUsableScale)
{
  struct Case {
    const char* what;
    int cx, cy;
    double east2, north2;
  };
  const Case cases[] = {
      {"no width and no height", 0, 0, 5002, 7001},
      {"no width", 0, 300, 5002, 7001},
      {"no height", 300, 0, 5002, 7001},
      {"no width, content along one east", 0, 300, 5000, 7002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3PlanView* view =
        Open(WritePointProject("apart.qj3", {{{5000.0, 7000.0, 0x01}}, {{c.east2, c.north2, 0x01}}}));
    ASSERT_NE(view, nullptr);
    CRect window;
    view->GetWindowRect(&window);
    view->GetParent()->ScreenToClient(&window);
    view->MoveWindow(window.left, window.top, c.cx, c.cy);
    CRect client;
    view->GetClientRect(&client);
    ASSERT_TRUE(client.Width() == 0 || client.Height() == 0);
    view->ZoomToExtents(127);
    EXPECT_TRUE(view->Scale() > 0 && std::isfinite(view->Scale())) << view->Scale();
    view->MoveWindow(&window);
    Tick(view);
    auto apart = [&] {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      view->WorldToWindow(5000, 7000, x1, y1);
      view->WorldToWindow(c.east2, c.north2, x2, y2);
      return std::hypot(x2 - x1, y2 - y1);
    };
    const double before = apart();
    EXPECT_GT(before, 10) << "the two points lie apart on the screen";
    view->SendMessage(WM_COMMAND, 32777, 0);
    EXPECT_NEAR(apart(), 2 * before, 2.0) << "zoom in doubles their distance";
  }
}

// Zoom in (menu and tool bar) doubles every distance from the window's centre; zoom out halves it.
TEST_F(QJ3PlanViewTest, ZoomInDoublesDistancesFromTheCentre)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{50, 50, 0}, 2.0, 0);
  CRect client;
  view->GetClientRect(&client);
  const int cx = client.Width() / 2, cy = client.Height() / 2;
  auto offset = [&] {
    int x = 0, y = 0;
    view->WorldToWindow(70, 40, x, y);
    return std::pair{x - cx, y - cy};
  };
  const auto before = offset();
  EXPECT_EQ(before, (std::pair{40, 20}));
  for (UINT command : {32777u, 32786u}) {
    const std::uint64_t requested = view->RequestedChange();
    view->SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(view->RequestedChange(), requested + 1);
  }
  EXPECT_EQ(offset(), (std::pair{160, 80}));
  view->SendMessage(WM_COMMAND, 32778, 0);
  EXPECT_EQ(offset(), (std::pair{80, 40}));
}

// A pan that moves every window edge by at most the margin (here 5 m) reuses the last content
// query; a longer one queries again.
TEST_F(QJ3PlanViewTest, APanWithinTheMarginReusesTheQuery)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  view->SetView(geo_nee{50, 50, 0}, 4.0, 0);
  Tick(view);
  const std::uint64_t queries = view->ExtentQueries();
  view->SetView(geo_nee{53, 46, 0}, 4.0, 0);
  Tick(view);
  EXPECT_EQ(view->ExtentQueries(), queries);
  view->SetView(geo_nee{53, 60, 0}, 4.0, 0);
  Tick(view);
  EXPECT_EQ(view->ExtentQueries(), queries + 1);
}

// Point flags on screen: a hidden point (0x10) shows only when selected (0x40), a point that is
// never drawn (0x20) does not show even then; a plain point shows its symbol in its colour.
TEST_F(QJ3PlanViewTest, PointsShowByTheirFlags)
{
  CQJ3PlanView* view = Open(WritePointProject("flags.qj3", {{{0.0, 0.0, 0x01}}}));
  ASSERT_NE(view, nullptr);
  CQJ3File& project = view->GetDocument()->ProjectFile();
  // The flags as the project holds them in memory (a saved file keeps neither the selection nor
  // deleted points).
  for (const auto& [east, flags] : {std::pair{10.0, 0x11u}, std::pair{20.0, 0x51u}, std::pair{30.0, 0x61u}}) {
    CGeoPoint at(geo_nee{0, east, 10});
    project.AddPointBasic(L"Q", L"", at, 0, flags, 0, 0);
  }
  ASSERT_EQ(project.NumberOfPoints(0, 1), 4u);
  view->SetView(geo_nee{0, 15, 0}, 10.0, 0);
  Tick(view);
  const COLORREF red = project.PointColor(0, 0) & 0xFFFFFF;
  auto shown = [&](double east) {
    int x = 0, y = 0;
    view->WorldToWindow(east, 0, x, y);
    return PixelsNear(view, x, y, 1, red) >= 9;
  };
  EXPECT_TRUE(shown(0));
  EXPECT_FALSE(shown(10)) << "hidden unless selected";
  EXPECT_TRUE(shown(20)) << "hidden but selected";
  EXPECT_FALSE(shown(30)) << "never drawn";
}

// Printing onto the PDF page: the page holds the title block and the map; a white layer's
// linework prints black, fitted to the map rectangle; a hidden point prints not even when
// selected.
TEST_F(QJ3PlanViewTest, AWhiteLayerPrintsBlackInsideTheMapRectangle)
{
  CQJ3File project;
  const std::uint16_t layer = project.CreateNewLayer(L"Edge", PaletteIndex(project, RGB(255, 255, 255)), L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, pline, geo_nee{1000, 2000, 0}, 0);
  project.AddPLineVertex(layer, pline, geo_nee{1040, 2100, 0}, 0);
  const fs::path file = Folder() / "white.qj3";
  ASSERT_TRUE(project.Write(Wide(file), nullptr));
  CQJ3PlanView* view = Open(file);
  ASSERT_NE(view, nullptr);
  view->ZoomToExtents(127);
  Tick(view);

  const fs::path pdf = Folder() / "page.pdf";
  HDC hdc = platform::gui::CreatePdfDC(pdf.wstring().c_str(), 210, 297, 100);
  ASSERT_NE(hdc, nullptr);
  DOCINFO info{sizeof(DOCINFO), L"Plan", nullptr, nullptr, 0};
  ASSERT_GT(::StartDoc(hdc, &info), 0);
  ASSERT_GT(::StartPage(hdc), 0);
  CDC dc;
  dc.Attach(hdc);
  view->OnDraw(&dc);
  const CRect map = view->m_printMapRect, title = view->m_printTitleRect;
  EXPECT_GT(map.Width(), 700);
  EXPECT_GT(title.Height(), 50);
  EXPECT_LE(map.bottom, title.top + 1);
  // The polyline crosses the map's middle (the view fits it to 0.9 of the window, the page fits
  // the window to the map); nothing of it reaches the map's left and right edges.
  int black = 0, edges = 0;
  for (int y = map.top; y < map.bottom; ++y) {
    for (int x = map.left + map.Width() / 4; x < map.right - map.Width() / 4; ++x)
      black += ::GetPixel(hdc, x, y) == RGB(0, 0, 0);
    for (int x : {map.left + 1, map.right - 2})
      edges += ::GetPixel(hdc, x, y) == RGB(0, 0, 0);
  }
  EXPECT_GT(black, 200) << "the white line printed in black across the map";
  EXPECT_LT(edges, 10) << "the line stays inside the map";
  int titleInk = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.right; x += 3)
      titleInk += ::GetPixel(hdc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(titleInk, 100) << "the title block is on the page";
  dc.Detach();
  ::EndPage(hdc);
  ::EndDoc(hdc);
  ::DeleteDC(hdc);
}

// The printed plan is one page and its title block numbers it so: the right of the strip's last
// row (date and page) is as a title block numbered page 1 of 1 prints it, not "Page 0 of 0".
TEST_F(QJ3PlanViewTest, ThePrintedPlanIsNumberedPageOneOfOne)
{
  CQJ3File project;
  const std::uint16_t layer =
      project.CreateNewLayer(L"Edge", PaletteIndex(project, RGB(0, 0, 255)), L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, pline, geo_nee{1000, 2000, 0}, 0);
  project.AddPLineVertex(layer, pline, geo_nee{1040, 2100, 0}, 0);
  const fs::path file = Folder() / "numbered.qj3";
  ASSERT_TRUE(project.Write(Wide(file), nullptr));
  CQJ3PlanView* view = Open(file);
  ASSERT_NE(view, nullptr);
  view->ZoomToExtents(127);
  Tick(view);
  // The title font is the settings' print font, 10 points without settings.
  const auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  const int fontSize = app && app->Settings() ? app->Settings()->printFontSize : 10;

  // 254 dots per inch: a pixel is a tenth of a millimetre, the title block's unit.
  velmora::test::PdfPage printed(Folder() / "plan.pdf", 210, 297, 254);
  velmora::test::PdfPage numbered(Folder() / "numbered.pdf", 210, 297, 254);
  ASSERT_TRUE(printed.Open() && numbered.Open());
  view->OnDraw(&printed.Dc());
  const CRect title = view->m_printTitleRect;
  {
    CPrintTitleBlock block(&numbered.Dc());
    block.SetMargins(static_cast<unsigned short>(view->m_printMargins));
    block.SetFontSize(static_cast<unsigned short>(fontSize));
    block.SetCurrentPageNum(1, 1);
    block.SetMaxPageNum(1);
    block.PrintTitleBlock(0);
  }
  int ink = 0, differ = 0;
  for (int y = title.bottom - 59; y < title.bottom; ++y) {
    for (int x = title.right - title.Width() / 4; x < title.right; ++x) {
      const COLORREF page = ::GetPixel(printed.Handle(), x, y);
      ink += GetRValue(page) < 128;
      differ += page != ::GetPixel(numbered.Handle(), x, y);
    }
  }
  EXPECT_GT(ink, 50) << "the page number is printed";
  EXPECT_EQ(differ, 0) << "the page is numbered as page 1 of 1";
}

// The screen scale bar's label decimals follow the length of 100 pixels.
TEST(QJ3PlanViewScaleBar, DecimalsFollowTheLengthOfTheBar)
{
  const struct {
    double metres;
    int decimals;
  } cases[] = {{250, 0}, {10.5, 0}, {10, 1}, {1.5, 1}, {1, 2}, {0.2, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(CQJ3PlanView::ScaleBarDecimals(c.metres), c.decimals) << c.metres;
}

TEST(QJ3PlanViewKeyPoints, LabelsCarryTheirTypePrefix)
{
  EXPECT_STREQ(CQJ3PlanView::KeyPointLabelText(1), L"PC %s");
  EXPECT_STREQ(CQJ3PlanView::KeyPointLabelText(13), L"PVT %s");
  EXPECT_STREQ(CQJ3PlanView::KeyPointLabelText(15), L"%s");
  EXPECT_EQ(CQJ3PlanView::KeyPointLabelFormat(15), 0u);
}

} // namespace
