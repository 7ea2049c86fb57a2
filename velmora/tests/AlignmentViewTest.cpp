// The alignment drawing of the alignment table window, alone in a child frame of the program's
// main frame on a headless screen: the drawing at opening, the zoom-to-road rule, key points and
// their labels, the scale bar and its kept setting, the element commands' state and the printed
// page on the platform's PDF printer.
#include "velmora/views/AlignmentView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/GdiPrint.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace alignment_view_test {

using velmora::test::PumpMessages;

constexpr double kNorth = 1000, kEast = 2000;

// A road of straight legs (azimuth in radians, length) from N 1000, E 2000.
std::unique_ptr<CGeoRoad> LegsRoad(std::initializer_list<std::pair<double, double>> legs)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"Haul road");
  road->SetPOBInfo(0.0, kNorth, kEast, 20.0, false);
  for (const auto& [azimuth, length] : legs) {
    CGeoLine line(road->EndPtHorizontal(), azimuth, length, 0.0);
    road->AddHorizontal(georoad_HorzLine, &line);
  }
  return road;
}

// 100 m north, then 60 m east.
std::unique_ptr<CGeoRoad> NorthThenEast()
{
  return LegsRoad({{0.0, 100.0}, {std::numbers::pi / 2, 60.0}});
}

bool Reddish(COLORREF c)
{
  return GetRValue(c) > 150 && GetGValue(c) < 60 && GetBValue(c) < 60;
}

struct CommandState : CCmdUI {
  BOOL enabled = FALSE;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
};

class AlignmentViewTest : public velmora::test::FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }

  // Writes a project whose current alignment is the road, opens it, then the drawing alone in a
  // child frame of the window's own menu, sized to cx by cy.
  CAlignmentView* OpenDrawing(std::unique_ptr<CGeoRoad> road, int cx = 600, int cy = 400)
  {
    CQJ3File project;
    if (road) {
      project.AddAlignment(road.release(), 0xFFFF, 0x100, 0, 0);
      project.SetCurrentAlignmentIndex(0);
    }
    const fs::path file = Folder() / "alignment.qj3";
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    if (!AfxGetDocManager()->OpenDocumentFile(Wide(file)))
      return nullptr;
    PumpMessages();
    CDocument* doc = frame->ActiveChildDocument();
    if (!doc)
      return nullptr;
    if (!drawingTemplate)
      drawingTemplate =
          std::make_unique<CMultiDocTemplate>(IDR_TOOLBAR_ALIGNMENTTABLE, RUNTIME_CLASS(CQJ3Doc),
                                              RUNTIME_CLASS(CMDIChildWndEx), RUNTIME_CLASS(CAlignmentView));
    CFrameWnd* child = drawingTemplate->CreateNewFrame(doc, nullptr);
    if (!child)
      return nullptr;
    // The client gets its size before the views' initial update, as the window's splitter gives it.
    child->MoveWindow(0, 0, cx + 40, cy + 80);
    drawingTemplate->InitialUpdateFrame(child, doc, TRUE);
    PumpMessages();
    auto* view = dynamic_cast<CAlignmentView*>(child->GetActiveView());
    if (view)
      Resize(view, cx, cy);
    return view;
  }
  static void Resize(CView* view, int cx, int cy)
  {
    CRect window, client;
    view->GetWindowRect(&window);
    view->GetClientRect(&client);
    CWnd* parent = view->GetParent();
    CRect parentWindow, parentClient;
    parent->GetWindowRect(&parentWindow);
    parent->GetClientRect(&parentClient);
    parent->MoveWindow(
        0, 0, cx + window.Width() - client.Width() + parentWindow.Width() - parentClient.Width(),
        cy + window.Height() - client.Height() + parentWindow.Height() - parentClient.Height());
    PumpMessages();
  }
  static COLORREF Pixel(CAlignmentView* view, int x, int y)
  {
    return view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF;
  }
  static COLORREF Complement(CAlignmentView* view)
  {
    return _complementarycolor(view->BackgroundColor()) & 0xFFFFFF;
  }
  // Pixels of the complementary colour in a rectangle of the frame buffer.
  static int MarkedPixels(CAlignmentView* view, const CRect& r)
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += Pixel(view, x, y) == Complement(view);
    return n;
  }

  // Pixels that are not the background in a rectangle of the frame buffer (text is smoothed).
  static int InkedPixels(CAlignmentView* view, const CRect& r)
  {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += Pixel(view, x, y) != (view->BackgroundColor() & 0xFFFFFF);
    return n;
  }

  std::unique_ptr<CMultiDocTemplate> drawingTemplate;
};

// The geometry cache is built at the initial update: the centre line is in the frame buffer
// before any update of the horizontal elements reaches the view.
TEST_F(AlignmentViewTest, TheAlignmentIsDrawnAsSoonAsTheWindowOpens)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GeometryCache(), nullptr);
  EXPECT_GT(view->AlignmentDrawPasses(), 0);
  const CGeoRoadGeometryCache& cache = *view->GeometryCache();
  EXPECT_NEAR(cache.MinNorthing(), kNorth, 1e-6);
  EXPECT_NEAR(cache.MaxNorthing(), kNorth + 100, 1e-6);
  EXPECT_NEAR(cache.MaxEasting(), kEast + 60, 1e-6);
  // A point halfway along the first leg is on the dark red centre line.
  int x = 0, y = 0;
  ASSERT_TRUE(view->WorldToWindow(kEast, kNorth + 50, x, y));
  bool red = false;
  for (int dx = -1; dx <= 1; ++dx)
    red = red || Reddish(Pixel(view, x + dx, y));
  EXPECT_TRUE(red) << "pixel " << x << "," << y << " is " << std::hex << Pixel(view, x, y);
}

// Zoom to the road: an explicit request always centres the alignment at 90 % of the fitting
// scale; an update keeps a view that already shows the whole alignment and re-centres one that
// does not.
TEST_F(AlignmentViewTest, ZoomToTheRoadFollowsTheExtentsRule)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast(), 600, 400);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->ClientWidth(), 600);
  ASSERT_EQ(view->ClientHeight(), 400);
  // min(600 / 60, 400 / 100) = 4, of which 90 %.
  const double fitted = 0.9 * 4.0;
  const geo_nee middle{kNorth + 50, kEast + 30, 0};
  struct Case {
    const char* what;
    geo_nee centre;
    double scale;
    int request;
    bool recentres;
  } cases[] = {
      {"explicit request on a view zoomed in", middle, 20.0, CAlignmentView::kZoomExplicit, true},
      {"explicit request on a view showing it all",
       {kNorth, kEast, 0},
       0.5,
       CAlignmentView::kZoomExplicit,
       true},
      {"update while the whole alignment shows", {kNorth, kEast, 0}, 0.5, 0x8000, false},
      {"update while part of it is outside", {kNorth + 500, kEast, 0}, 2.0, 0x8000, true},
      {"update while it is wholly outside", {0, 0, 0}, 3.0, 0x8000, true},
  };
  for (const Case& c : cases) {
    view->SetView(c.centre, c.scale, 0.0);
    view->ZoomToExtents(c.request);
    if (c.recentres) {
      EXPECT_NEAR(view->Scale(), fitted, 1e-9) << c.what;
      EXPECT_NEAR(view->Centre().north, middle.north, 1e-9) << c.what;
      EXPECT_NEAR(view->Centre().east, middle.east, 1e-9) << c.what;
    } else {
      EXPECT_EQ(view->Scale(), c.scale) << c.what;
      EXPECT_EQ(view->Centre().north, c.centre.north) << c.what;
      EXPECT_EQ(view->Centre().east, c.centre.east) << c.what;
    }
  }
  // The document's update with the horizontal-elements hint takes the same rule.
  view->SetView({0, 0, 0}, 3.0, 0.0);
  view->GetDocument()->UpdateAllViews(nullptr, 0x8000, nullptr);
  EXPECT_NEAR(view->Scale(), fitted, 1e-9);
}

// The centre line's style: dark red, solid and one pixel wide; in a mine project white, a
// geometric dashed pen with square ends, five wide. The drawn pixels follow the style.
TEST_F(AlignmentViewTest, TheCentreLineIsStyledByTheKindOfProject)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast());
  ASSERT_NE(view, nullptr);
  const struct {
    const wchar_t* type;
    COLORREF colour;
    std::uint32_t style, width;
  } cases[] = {{L"QJ3", RGB(192, 0, 0), 0, 1}, {L"ms3", RGB(255, 255, 255), 0x10101, 5}};
  for (const auto& c : cases) {
    view->GetDocument()->m_strFileType = c.type;
    view->GetDocument()->UpdateAllViews(nullptr, 0x8000, nullptr);
    ASSERT_NE(view->GeometryCache(), nullptr);
    const CGeoRoad2DLine& line = view->GeometryCache()->Lines().front();
    EXPECT_EQ(line.colour & 0xFFFFFF, static_cast<std::uint32_t>(c.colour)) << CStringA(c.type).GetString();
    EXPECT_EQ(line.flags1, c.style);
    EXPECT_EQ(line.flags2, c.width);
    for (std::size_t k = 1; k < view->GeometryCache()->Lines().size(); ++k)
      EXPECT_EQ(view->GeometryCache()->Lines()[k].colour & 0xFFFFFF,
                static_cast<std::uint32_t>(RGB(255, 255, 0)));
  }
  // The mine project's wide line: across the north leg more than one pixel is white.
  view->ZoomToExtents(CAlignmentView::kZoomExplicit);
  int x = 0, y = 0;
  ASSERT_TRUE(view->WorldToWindow(kEast, kNorth + 50, x, y));
  int white = 0;
  for (int dx = -6; dx <= 6; ++dx)
    white += Pixel(view, x + dx, y) == RGB(255, 255, 255);
  EXPECT_GE(white, 3) << "a five-pixel line";
  view->GetDocument()->m_strFileType = L"QJ3";
}

// An alignment running exactly east-west has no northing range: the zoom takes scale 100, 90.
TEST_F(AlignmentViewTest, AnEastWestAlignmentZoomsWithScaleNinety)
{
  CAlignmentView* view = OpenDrawing(LegsRoad({{std::numbers::pi / 2, 80.0}}));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GeometryCache(), nullptr);
  ASSERT_NEAR(view->GeometryCache()->MaxNorthing() - view->GeometryCache()->MinNorthing(), 0.0, 1e-9);
  view->ZoomToExtents(CAlignmentView::kZoomExplicit);
  EXPECT_NEAR(view->Scale(), 90.0, 1e-9);
  EXPECT_NEAR(view->Centre().east, kEast + 40, 1e-9);
  EXPECT_EQ(CAlignmentView::FittingScale(600, 400, 0.0, 80.0), 100.0);
  EXPECT_EQ(CAlignmentView::FittingScale(600, 400, 50.0, 0.0), 8.0) << "north-south: the height limits";
}

// A zoom to the road while the drawing has no width or no height (its frame minimised, or split
// to nothing) has nothing to fit the road to: the view keeps a usable scale, so that once the
// window is sized back the road is drawn along its length and zoom in spreads it further.
TEST_F(AlignmentViewTest, ZoomToTheRoadInAWindowOfNoAreaKeepsAUsableScale)
{
  struct Case {
    const char* what;
    int cx, cy;
    double azimuth;
  };
  const Case cases[] = {
      {"no width", 0, 300, std::numbers::pi / 4},
      {"no height", 300, 0, std::numbers::pi / 4},
      {"no width and no height", 0, 0, std::numbers::pi / 4},
      {"no width, the road running north", 0, 300, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAlignmentView* view = OpenDrawing(LegsRoad({{c.azimuth, 3.0}}), 600, 400);
    ASSERT_NE(view, nullptr);
    Resize(view, c.cx, c.cy);
    ASSERT_TRUE(view->ClientWidth() == 0 || view->ClientHeight() == 0);
    view->ZoomToExtents(CAlignmentView::kZoomExplicit);
    EXPECT_TRUE(view->Scale() > 0 && std::isfinite(view->Scale())) << view->Scale();
    Resize(view, 600, 400);
    ASSERT_NE(view->GeometryCache(), nullptr);
    const CGeoRoadGeometryCache& cache = *view->GeometryCache();
    ASSERT_NEAR(cache.MaxNorthing() - cache.MinNorthing(), 3 * std::cos(c.azimuth), 1e-6);
    auto length = [&] {
      int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      view->WorldToWindow(cache.MinEasting(), cache.MinNorthing(), x1, y1);
      view->WorldToWindow(cache.MaxEasting(), cache.MaxNorthing(), x2, y2);
      return std::hypot(x2 - x1, y2 - y1);
    };
    const double before = length();
    EXPECT_GT(before, 10) << "the road's ends lie apart on the screen";
    view->SetView(view->Centre(), 2 * view->Scale(), 0.0);
    EXPECT_NEAR(length(), 2 * before, 4.0) << "a doubled scale doubles its length";
    view->GetDocument()->OnCloseDocument();
    PumpMessages();
  }
}

// The curve sampling of the drawn centre line: the view's chord tolerance samples an arc along
// its length; a step that is not positive (a tolerance of 0 or below) samples its ends only.
TEST(AlignmentViewSampling, ANonPositiveStepSamplesTheArcsEndsOnly)
{
  auto road = LegsRoad({{0.0, 50.0}});
  CGeoArc arc(road->EndPtHorizontal(), 0.0, 100.0, 80.0, 1, 0.0);
  ASSERT_GE(road->AddHorizontal(georoad_HorzArc, &arc), 0);
  ASSERT_EQ(road->NumberHorizontalElements(), 2);
  const struct {
    double tolerance;
    bool endsOnly;
  } cases[] = {{0.002, false}, {0.0, true}, {-0.5, true}};
  for (const auto& c : cases) {
    CGeoRoadGeometryCache cache;
    cache.Set(road.get(), c.tolerance);
    ASSERT_FALSE(cache.Lines().empty()) << c.tolerance;
    const int vertices = cache.Lines().front().NumberOfVertices();
    if (c.endsOnly)
      EXPECT_EQ(vertices, 3) << "start, the arc's start and its end at " << c.tolerance;
    else
      EXPECT_GT(vertices, 10) << c.tolerance;
  }
}

// Labels: kinds 0 to 9 carry their prefix; a key point of another kind shows its bare station,
// and only when it is the last one.
TEST(AlignmentViewLabels, KindsCarryTheirPrefixAndOtherKindsOnlyTheirStationAtTheEnd)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  wchar_t buffer[64];
  const std::wstring station(units.FormatStationing(123.4, units.HDistPrecision(), buffer, 64));
  const struct {
    int kind;
    bool last;
    std::wstring prefix; // "-" for no label at all
  } cases[] = {
      {0, false, L"POB "}, {1, false, L"PC "}, {2, false, L"PT "}, {3, false, L"TS "}, {4, false, L"TT "},
      {5, false, L"ST "},  {6, false, L"SS "}, {7, false, L"CC "}, {8, false, L"SC "}, {9, true, L"CS "},
      {10, true, L""},     {10, false, L"-"},  {15, true, L""},    {15, false, L"-"},  {11, true, L""},
  };
  for (const auto& c : cases) {
    RoadKeyPoint point;
    point.station = 123.4;
    point.code = c.kind;
    const std::wstring label(static_cast<LPCWSTR>(CAlignmentView::KeyPointLabel(point, c.last, units)));
    if (c.prefix == L"-")
      EXPECT_TRUE(label.empty()) << c.kind;
    else
      EXPECT_EQ(label, c.prefix + station) << c.kind << (c.last ? " last" : "");
  }
}

// The key points of the two legs (start, the angle point between two straights, the end) are
// marked at their computed pixels after the zoom, labelled while the document's station-text bit
// is set, unlabelled when it is clear.
TEST_F(AlignmentViewTest, KeyPointsAreMarkedAtTheirPixelsAndLabelledByStation)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast(), 600, 400);
  ASSERT_NE(view, nullptr);
  const std::vector<RoadKeyPoint>& keys = view->GeometryCache()->HorizontalKeyPoints();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].code, georoad_KeyPOB);
  EXPECT_EQ(keys[1].code, georoad_KeyTT);
  EXPECT_NEAR(keys[2].station, 160.0, 1e-6);
  const CQuantityUnits& units = *view->GetDocument()->Units();
  EXPECT_EQ(CAlignmentView::KeyPointLabel(keys[1], false, units).Left(3), L"TT ");
  EXPECT_FALSE(CAlignmentView::KeyPointLabel(keys[2], true, units).IsEmpty());

  view->GetDocument()->m_nPlanDrawFlags |= qj3draw_StationTexts;
  view->ZoomToExtents(CAlignmentView::kZoomExplicit);
  // Centre (1050, 2030) at 3.6 pixels a metre about the client's centre (300, 200).
  const struct {
    double north, east;
    int x, y;
  } expected[] = {
      {kNorth, kEast, 192, 380}, {kNorth + 100, kEast, 192, 20}, {kNorth + 100, kEast + 60, 408, 20}};
  for (const auto& e : expected) {
    int x = 0, y = 0;
    ASSERT_TRUE(view->WorldToWindow(e.east, e.north, x, y));
    EXPECT_EQ(x, e.x);
    EXPECT_EQ(y, e.y);
    EXPECT_EQ(MarkedPixels(view, CRect(e.x - 1, e.y - 1, e.x + 2, e.y + 2)), 9)
        << "marker at " << e.x << "," << e.y;
    EXPECT_GT(InkedPixels(view, CRect(e.x + 2, e.y + 2, e.x + 100, e.y + 20)), 10)
        << "label at " << e.x << "," << e.y;
  }
  view->GetDocument()->m_nPlanDrawFlags &= ~qj3draw_StationTexts;
  view->SetView(view->Centre(), view->Scale(), 0.0);
  EXPECT_EQ(InkedPixels(view, CRect(408 + 2, 20 + 2, 408 + 100, 20 + 20)), 0) << "no label without the bit";
  EXPECT_EQ(MarkedPixels(view, CRect(407, 19, 410, 22)), 9) << "the marker stays";
}

// The scale bar is drawn while its flag is set; the view's own command and the window's "Scale
// Bar" both toggle it and show its check; the choice is kept for the next window under the
// drawing's own registry value, leaving the project plan's value as the plan left it.
TEST_F(AlignmentViewTest, TheScaleBarTogglesAndIsKeptApartFromThePlans)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->ShowsScaleBar()) << "shown by default";
  const CRect bar(20, 15, 100, 16);
  EXPECT_EQ(MarkedPixels(view, bar), bar.Width());
  EXPECT_EQ(MarkedPixels(view, CRect(10, 10, 11, 22)), 11) << "left tick from 10 to 21";
  auto checked = [&](UINT id) {
    CommandState ui;
    ui.m_nID = id;
    ui.DoUpdate(view, FALSE);
    return ui.checked;
  };
  EXPECT_EQ(checked(CAlignmentView::kCmdToggleScaleBar), 1);
  EXPECT_EQ(checked(CAlignmentView::kCmdFrameScaleBar), 1);
  view->SendMessage(WM_COMMAND, CAlignmentView::kCmdFrameScaleBar, 0);
  EXPECT_FALSE(view->ShowsScaleBar());
  EXPECT_EQ(MarkedPixels(view, bar), 0);
  EXPECT_EQ(checked(CAlignmentView::kCmdToggleScaleBar), 0);
  view->SendMessage(WM_COMMAND, CAlignmentView::kCmdToggleScaleBar, 0);
  EXPECT_TRUE(view->ShowsScaleBar());
  view->SendMessage(WM_COMMAND, CAlignmentView::kCmdToggleScaleBar, 0);
  ASSERT_FALSE(view->ShowsScaleBar());

  // A project plan window closes meanwhile with its own bar switched off.
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD off = 0;
  ::RegSetValueExW(key, velmora::ResourceString(IDS_QJ3_SCALE_BAR_VALUE), 0, REG_BINARY,
                   reinterpret_cast<const BYTE*>(&off), sizeof(off));
  ::RegCloseKey(key);

  view->GetParentFrame()->SendMessage(WM_CLOSE);
  PumpMessages();
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, CAlignmentView::ScaleBarKey(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD value = 7, size = sizeof(value), type = 0;
  ASSERT_EQ(::RegQueryValueExW(key, L"Alignment view display scale bar?", nullptr, &type,
                               reinterpret_cast<LPBYTE>(&value), &size),
            ERROR_SUCCESS);
  ::RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(value, 0u);
  // The plan's choice stands: the drawing's closing does not write back what it read at opening.
  DWORD plan = 1;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, CQJ3Doc::SettingsKeyName(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    size = sizeof(plan);
    ::RegQueryValueExW(key, velmora::ResourceString(IDS_QJ3_SCALE_BAR_VALUE), nullptr, &type,
                       reinterpret_cast<LPBYTE>(&plan), &size);
    ::RegCloseKey(key);
  }
  EXPECT_EQ(plan, 0u);

  CAlignmentView next;
  EXPECT_FALSE(next.ShowsScaleBar()) << "the next drawing starts without the bar";
}

// "Insert" and "Current record" are offered while the alignment has elements.
TEST_F(AlignmentViewTest, TheElementCommandsNeedElements)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast());
  ASSERT_NE(view, nullptr);
  auto enabled = [&](UINT id) {
    CommandState ui;
    ui.m_nID = id;
    ui.DoUpdate(view, FALSE);
    return ui.enabled;
  };
  EXPECT_TRUE(enabled(CAlignmentView::kCmdElementInsert));
  EXPECT_TRUE(enabled(CAlignmentView::kCmdElementDelete));
  CGeoRoad* road = view->GetDocument()->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  while (road->NumberHorizontalElements() > 0)
    road->DeleteNthHorizontal(0, 0);
  EXPECT_FALSE(enabled(CAlignmentView::kCmdElementInsert));
  EXPECT_FALSE(enabled(CAlignmentView::kCmdElementDelete));
  // With no elements left the update drops the cache and the zoom leaves the view alone.
  const double scale = view->Scale();
  view->GetDocument()->UpdateAllViews(nullptr, 0x8000, nullptr);
  EXPECT_EQ(view->GeometryCache(), nullptr);
  EXPECT_EQ(view->Scale(), scale);
}

// The drawing takes the view commands of its window but none of the project plan's editing
// commands, which would change points and linework it does not show.
TEST_F(AlignmentViewTest, ThePlansEditingCommandsDoNotReachTheDrawing)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast());
  ASSERT_NE(view, nullptr);
  const struct {
    UINT id;
    bool handled;
  } cases[] = {
      {ID_PAN, true}, {ID_SELECT, true}, {ID_ZOOM_EXTENTS, true}, {32777, true},  {32940, true},
      {57634, false}, {57635, false},    {57637, false},          {32865, false}, {32914, false},
  };
  for (const auto& c : cases) {
    AFX_CMDHANDLERINFO info{};
    EXPECT_EQ(view->OnCmdMsg(c.id, CN_COMMAND, nullptr, &info) != FALSE, c.handled) << c.id;
  }
}

// The number of pages of a PDF file: its page objects.
int AlignmentPdfPages(const fs::path& pdf)
{
  std::ifstream in(pdf, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  int pages = 0;
  for (size_t at = text.find("/Type /Page"); at != std::string::npos; at = text.find("/Type /Page", at + 1))
    pages += text.compare(at, 12, "/Type /Pages") != 0;
  return pages;
}

// Printed on the platform's PDF printer: one page; the title block (its rectangle from the low-
// metric layout) below the map; the alignment fitted so that its limiting extent fills 90 % of
// the map; afterwards the screen keeps its centre and scale, its rotation back at 0.
TEST_F(AlignmentViewTest, ThePrintedGraphFitsTheAlignmentOverTheTitleBlock)
{
  CAlignmentView* view = OpenDrawing(NorthThenEast(), 600, 400);
  ASSERT_NE(view, nullptr);
  view->ZoomToExtents(CAlignmentView::kZoomExplicit);
  view->SetView(view->Centre(), view->Scale(), 0.25);
  const double scale = view->Scale();
  const geo_nee centre = view->Centre();

  CPrintInfo info;
  info.m_pPD = std::make_unique<CPrintDialog>();
  const fs::path pdf = Folder() / "graph.pdf";
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(view->OnPreparePrinting(&info));
  EXPECT_EQ(info.GetMaxPage(), 1u);
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  ASSERT_TRUE(view->PrintToFile(info));
  EXPECT_EQ(AlignmentPdfPages(pdf), 1);
  EXPECT_EQ(view->Scale(), scale);
  EXPECT_EQ(view->Centre().north, centre.north);
  EXPECT_EQ(view->Centre().east, centre.east);
  EXPECT_EQ(view->Rotation(), 0.0);

  // The page again, on a DC the test reads (A4 landscape at 100 dots an inch).
  const fs::path page = Folder() / "page.pdf";
  HDC hdc = platform::gui::CreatePdfDC(page.wstring().c_str(), 297, 210, 100);
  ASSERT_NE(hdc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), L"Graph", nullptr, nullptr, 0};
  ASSERT_GT(::StartDoc(hdc, &doc), 0);
  ASSERT_GT(::StartPage(hdc), 0);
  CDC dc;
  dc.Attach(hdc);
  view->OnDraw(&dc);
  const CRect map = view->PrintMapRect(), title = view->PrintTitleRect();
  ASSERT_GT(map.Width(), 500);
  ASSERT_GT(map.Height(), 200);
  EXPECT_LE(map.bottom, title.top + 1) << "the title block lies under the map";
  EXPECT_LE(title.right, 1170) << "inside the 297 mm page";
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  for (int y = 0; y < 827; ++y)
    for (int x = 0; x < 1169; ++x)
      if (Reddish(::GetPixel(hdc, x, y) & 0xFFFFFF)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, left) << "the centre line is printed";
  EXPECT_GE(left, map.left);
  EXPECT_LE(right, map.right);
  EXPECT_GE(top, map.top);
  EXPECT_LE(bottom, map.bottom);
  // 100 m of northing against 60 m of easting on a wide map: the height limits. N = round(100 /
  // 0.9) = 111 whole metres fill the map's height.
  const double perMetre = map.Height() / 111.0;
  EXPECT_NEAR(view->PrintScale(), perMetre, 1e-9);
  EXPECT_NEAR(bottom - top, 100 * perMetre, 3);
  EXPECT_NEAR(right - left, 60 * perMetre, 3);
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

// The printed scale follows the extents alone: the limiting axis wins, an axis without extent
// does not count, none at all keeps the fallback.
TEST(AlignmentViewPrintFit, TheLimitingExtentSetsThePrintedScale)
{
  const struct {
    double north, east, expected;
  } cases[] = {
      {111, 67, 700.0 / 111},  // height limits
      {10, 500, 1000.0 / 500}, // width limits
      {0, 89, 1000.0 / 89},    // east-west: the width alone
      {200, 0, 700.0 / 200},   // north-south: the height alone
      {0, 0, 3.5},             // a single point: the fallback
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CAlignmentView::PrintFitScale(1000, -700, c.north, c.east, 3.5), c.expected)
        << c.north << " x " << c.east;
}

} // namespace alignment_view_test
