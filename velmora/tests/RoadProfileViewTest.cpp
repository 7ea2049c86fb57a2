// The road profile window onto an open project, in the program's main frame on a headless
// screen: the samples and labels read from the vertical elements, clipping, zoom extents, the
// wheel and pan, the drawn design line, the printed page and the window's binding (template row,
// toolbar kind).
#include "velmora/views/RoadProfileView.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/GdiPrint.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/RoadProfileFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::PumpMessages;

// One vertical element: type, PVI station, PVI elevation, curve length.
struct Vert {
  int type;
  double station;
  double elevation;
  double length;
};

std::unique_ptr<CGeoRoad> MakeRoad(std::initializer_list<Vert> elements)
{
  auto road = std::make_unique<CGeoRoad>();
  road->SetName(L"Main road");
  for (const Vert& v : elements) {
    georoad_Error error{};
    EXPECT_TRUE(road->AddVertical(v.type, v.station, v.elevation, v.length, &error))
        << v.type << " at " << v.station;
  }
  return road;
}

std::vector<std::wstring> Texts(const std::vector<ProfileLabelPoint>& labels)
{
  std::vector<std::wstring> texts;
  for (const auto& l : labels)
    texts.emplace_back(l.text);
  return texts;
}

// The label text the view writes, from the unit system's own formatting.
std::wstring Expected(const wchar_t* prefix, double station, double elevation)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  wchar_t e[64] = {}, s[64] = {};
  units.FormatVDistance(elevation, units.HDistPrecision(), e, 64);
  units.FormatStationing(station, units.HDistPrecision(), s, 64);
  return std::wstring(prefix) + L" " + e + L" @ " + s;
}

TEST(RoadProfileSamples, PointsOnlyGiveTheirStationsAndOnePviLabelEach)
{
  auto road = MakeRoad({{0, 0, 100, 0}, {0, 120, 103.5, 0}, {0, 250, 101.25, 0}});
  std::vector<double> samples;
  std::vector<ProfileLabelPoint> labels;
  CRoadProfileView::CollectProfileSamples(road.get(), *CQuantityUnits::Instance(), samples, labels);
  EXPECT_EQ(samples, (std::vector<double>{0, 120, 250}));
  EXPECT_EQ(Texts(labels), (std::vector<std::wstring>{Expected(L"PVI", 0, 100), Expected(L"PVI", 120, 103.5),
                                                      Expected(L"PVI", 250, 101.25)}));
  // Elevation first, station second, in the default units (feet).
  EXPECT_STREQ(labels[1].text, L"PVI 339.566' @ 3+93.700'");
  EXPECT_EQ(labels[1].station, 120);
  EXPECT_EQ(labels[1].elevation, 103.5);
}

// Curves, by the grades around them and by whether they end: the samples and the labels.
TEST(RoadProfileSamples, CurvesContributeByTheirGradesAndTheirEnd)
{
  struct Case {
    const char* name;
    std::vector<Vert> elements;
    std::vector<double> samples; // empty: checked by the sagitta rule below
    std::vector<std::wstring> prefixes;
  } cases[] = {
      {"equal grades: the PVI station only, three labels",
       {{0, 0, 100, 0}, {1, 100, 101, 40}, {0, 200, 102, 0}},
       {0, 100, 200},
       {L"PVI", L"PVC", L"PVI", L"PVT", L"PVI"}},
      {"circular with equal grades",
       {{0, 0, 100, 0}, {2, 100, 101, 40}, {0, 200, 102, 0}},
       {0, 100, 200},
       {L"PVI", L"PVC", L"PVI", L"PVT", L"PVI"}},
      {"no end station: start and PVI, no PVT",
       {{0, 0, 100, 0}, {1, 100, 104, 40}},
       {0, 80, 100},
       {L"PVI", L"PVC", L"PVI"}},
  };
  for (const Case& c : cases) {
    auto road = std::make_unique<CGeoRoad>();
    for (const Vert& v : c.elements) {
      georoad_Error error{};
      ASSERT_TRUE(road->AddVertical(v.type, v.station, v.elevation, v.length, &error)) << c.name;
    }
    std::vector<double> samples;
    std::vector<ProfileLabelPoint> labels;
    CRoadProfileView::CollectProfileSamples(road.get(), *CQuantityUnits::Instance(), samples, labels);
    ASSERT_EQ(samples.size(), c.samples.size()) << c.name;
    for (size_t i = 0; i < samples.size(); ++i)
      EXPECT_NEAR(samples[i], c.samples[i], 1e-9) << c.name << " sample " << i;
    ASSERT_EQ(labels.size(), c.prefixes.size()) << c.name;
    for (size_t i = 0; i < labels.size(); ++i)
      EXPECT_EQ(std::wstring(labels[i].text).rfind(c.prefixes[i] + L" ", 0), 0u)
          << c.name << ": " << labels[i].text;
  }
}

// A crest curve: samples from its start in steps of the half chord whose sagitta is 0.5 mm,
// ending exactly on its end station; its labels sit on the design line.
TEST(RoadProfileSamples, ACurveIsSampledByTheSagittaRule)
{
  auto road = MakeRoad({{0, 0, 100, 0}, {1, 100, 104, 60}, {0, 200, 100, 0}});
  std::vector<double> samples;
  std::vector<ProfileLabelPoint> labels;
  CRoadProfileView::CollectProfileSamples(road.get(), *CQuantityUnits::Instance(), samples, labels);
  const double gIn = std::atan(0.04), gOut = std::atan(-0.04);
  const double radius = 60 / (2 * std::sin((gOut - gIn) / 2));
  const double step = std::sqrt(2 * std::fabs(radius) * 0.0005 - 0.0005 * 0.0005);
  ASSERT_GT(samples.size(), 4u);
  EXPECT_EQ(samples.front(), 0);
  EXPECT_NEAR(samples[1], 70, 1e-9) << "the curve starts 30 m before its PVI";
  EXPECT_NEAR(samples[2] - samples[1], step, 1e-9);
  EXPECT_NEAR(samples[samples.size() - 2], 130, 1e-9) << "the end station takes the first value beyond it";
  EXPECT_LT(samples[samples.size() - 3], 130);
  EXPECT_EQ(samples.back(), 200);
  EXPECT_EQ(samples.size(), static_cast<size_t>(std::floor(60 / step)) + 1 + 1 + 2);
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_NEAR(labels[1].elevation, 102.8, 1e-6) << "PVC on the incoming tangent";
  EXPECT_NEAR(labels[3].elevation, 102.8, 1e-6) << "PVT on the outgoing tangent";
}

TEST(RoadProfileSamples, NoRoadOrNoElementsGiveNothing)
{
  std::vector<double> samples{1, 2};
  std::vector<ProfileLabelPoint> labels(2);
  CRoadProfileView::CollectProfileSamples(nullptr, *CQuantityUnits::Instance(), samples, labels);
  EXPECT_TRUE(samples.empty());
  EXPECT_TRUE(labels.empty());
  CGeoRoad empty;
  CRoadProfileView::CollectProfileSamples(&empty, *CQuantityUnits::Instance(), samples, labels);
  EXPECT_TRUE(samples.empty());
}

TEST(RoadProfileSamples, ALongLabelIsCutToTheFieldWithAMark)
{
  ProfileLabelPoint point;
  CRoadProfileView::SetLabelText(point, CString(std::wstring(35, L'a').c_str()));
  EXPECT_EQ(std::wstring(point.text), std::wstring(35, L'a'));
  CRoadProfileView::SetLabelText(point, CString(std::wstring(50, L'b').c_str()));
  EXPECT_EQ(std::wstring(point.text), std::wstring(34, L'b') + L"~");
}

TEST(RoadProfileWheel, NotchesInOneMessageMultiplyNotCompound)
{
  const struct {
    short delta;
    double factor;
  } cases[] = {{120, 1.1}, {360, 3.3}, {-120, 0.9}, {-360, 0.3}, {240, 2.2}, {60, 1.0}, {-60, 1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(CRoadProfileView::WheelScale(2.0, c.delta), 2.0 * c.factor, 1e-12) << c.delta;
  // The scale takes the 1.1 before the notches: 0.7 at three notches is 2.31, where 3 x 0.7 x 1.1
  // rounds to 2.3099999999999996.
  EXPECT_EQ(CRoadProfileView::WheelScale(0.7, 360), 0.7 * 1.1 * 3);
  EXPECT_NE(CRoadProfileView::WheelScale(0.7, 360), 3 * 0.7 * 1.1);
}

TEST(RoadProfileClip, SegmentsAreClippedToTheWindow)
{
  const struct {
    int in[4];
    bool visible;
    int out[4];
  } cases[] = {
      {{10, 10, 90, 40}, true, {10, 10, 90, 40}},     // inside
      {{-50, 20, -10, 80}, false, {}},                // wholly left
      {{20, 120, 80, 150}, false, {}},                // wholly below
      {{-100, 50, 200, 50}, true, {0, 50, 100, 50}},  // across: entry and exit
      {{50, -50, 50, 150}, true, {50, 0, 50, 100}},   // across vertically
      {{-20, -20, 120, 120}, true, {0, 0, 100, 100}}, // diagonal through corners
      {{0, 0, 100, 100}, true, {0, 0, 100, 100}},     // on the edges: inside
  };
  for (const auto& c : cases) {
    int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    ASSERT_EQ(CRoadProfileView::ClipSegment(100, 100, x1, y1, x2, y2), c.visible)
        << c.in[0] << "," << c.in[1];
    if (c.visible) {
      EXPECT_EQ(x1, c.out[0]);
      EXPECT_EQ(y1, c.out[1]);
      EXPECT_EQ(x2, c.out[2]);
      EXPECT_EQ(y2, c.out[3]);
    }
  }
}

// ----- The window in the program's frame ---------------------------------------------------------

class RoadProfileViewTest : public velmora::test::FrameFixture {
protected:
  class App : public CWinAppEx {
  public:
    App() : CWinAppEx(TRUE) {}
  };
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<App>(); }

  // Writes a project whose current alignment has the elements, opens it and the profile window.
  CRoadProfileView* OpenProfile(std::initializer_list<Vert> elements)
  {
    CQJ3File project;
    if (elements.size() > 0) {
      project.AddAlignment(MakeRoad(elements).release(), 0xFFFF, 0x100, 0, 0);
      project.SetCurrentAlignmentIndex(0);
    }
    const fs::path file = Folder() / "road.qj3";
    EXPECT_TRUE(project.Write(Wide(file), nullptr));
    if (!AfxGetDocManager()->OpenDocumentFile(Wide(file)))
      return nullptr;
    PumpMessages();
    auto* view = dynamic_cast<CRoadProfileView*>(OpenViewOfRow(5, 0, nullptr));
    PumpMessages();
    return view;
  }
  // Sizes the view's window and lets it take the size.
  // Sizes the view so that its client area is cx by cy.
  static void Resize(CRoadProfileView* view, int cx, int cy)
  {
    CRect window, client;
    view->GetWindowRect(&window);
    view->GetClientRect(&client);
    view->MoveWindow(0, 0, cx + window.Width() - client.Width(), cy + window.Height() - client.Height());
    PumpMessages();
  }
  static CRect Client(CRoadProfileView* view)
  {
    CRect r;
    view->GetClientRect(&r);
    return r;
  }
};

TEST_F(RoadProfileViewTest, TheRoadProfileRowOpensItsFrameAndCountsAsTheProfileKind)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 100, 102, 0}});
  ASSERT_NE(view, nullptr) << "row 5 opens the road profile";
  EXPECT_NE(dynamic_cast<CRoadProfileFrame*>(view->GetParentFrame()), nullptr);
  ASSERT_NE(FindDocTemplateOfRow(5), nullptr);
  view->GetParentFrame()->ActivateFrame();
  PumpMessages();
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindProfile) << "the profile toolbar shows";
}

TEST_F(RoadProfileViewTest, ZoomExtentsUnderOneMetreSetsScaleHundredAndCentres)
{
  CRoadProfileView* view = OpenProfile({{0, 10, 50.2, 0}, {0, 10.6, 50.8, 0}});
  ASSERT_NE(view, nullptr);
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  view->OnZoomExtents();
  EXPECT_EQ(view->Scale(), 100);
  EXPECT_NEAR(view->OriginStation(), 10.3, 1e-12);
  EXPECT_NEAR(view->OriginElevation(), 50.5, 1e-12);
}

TEST_F(RoadProfileViewTest, ZoomExtentsWithoutElementsGoesToScaleHundredAtZero)
{
  CRoadProfileView* view = OpenProfile({});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Scale(), 100);
  EXPECT_EQ(view->OriginStation(), 0);
  EXPECT_EQ(view->OriginElevation(), 0);
  EXPECT_TRUE(view->Samples().empty());
}

// The fit by height: a short window uses its whole height, a taller one loses two logical inches;
// the lowest PVI moves towards the bottom edge.
TEST_F(RoadProfileViewTest, ZoomExtentsFitsTheHeightByTheWindowsSize)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 200, 140, 0}, {0, 400, 110, 0}});
  ASSERT_NE(view, nullptr);
  CClientDC dc(view);
  const int inch = dc.GetDeviceCaps(LOGPIXELSY);
  for (int height : {inch * 3 - 10, inch * 3 + 200}) {
    Resize(view, 1000, height);
    ASSERT_EQ(Client(view).Height(), height);
    view->OnZoomExtents();
    const double usable = 1.5 * 2 * inch > height ? height : height - 2 * inch;
    const double expected = 0.95 * std::min(usable / 40.0, 1000 / 400.0);
    EXPECT_NEAR(view->Scale(), expected, 1e-9) << height;
    EXPECT_NEAR(view->OriginStation(), 200, 1e-9);
    // The lowest PVI lies 95 % of the way from the centre row to the bottom edge.
    int x = 0, y = 0;
    view->WorldToProfile(0, 100, x, y);
    const double centreY = height / 2;
    EXPECT_NEAR(y, centreY + 0.95 * (height - centreY) + 0.05 * 20 * view->Scale(), 1.5) << height;
  }
}

TEST_F(RoadProfileViewTest, TheWheelZoomsAboutTheCentreAndDraggingKeepsTheGrabbedPoint)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 200, 140, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 800, 600);
  view->OnZoomExtents();
  const double scale = view->Scale();
  ASSERT_EQ(Client(view).Width(), 800);
  double cs = 0, ce = 0;
  view->ProfileToWorld(400, 300, cs, ce);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(360)), MAKELPARAM(10, 10));
  EXPECT_NEAR(view->Scale(), scale * 3.3, 1e-9);
  double s = 0, e = 0;
  view->ProfileToWorld(400, 300, s, e);
  EXPECT_NEAR(s, cs, 1e-9);
  EXPECT_NEAR(e, ce, 1e-9);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(10, 10));
  EXPECT_NEAR(view->Scale(), scale * 3.3 * 0.9, 1e-9);

  // Pan: the point under the press follows the cursor.
  double gs = 0, ge = 0;
  view->ProfileToWorld(100, 100, gs, ge);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(250, 180));
  view->ProfileToWorld(250, 180, s, e);
  EXPECT_NEAR(s, gs, 1e-9);
  EXPECT_NEAR(e, ge, 1e-9);
  // A move without a button does not pan; a new press re-anchors.
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(400, 400));
  view->ProfileToWorld(250, 180, s, e);
  EXPECT_NEAR(s, gs, 1e-9);
  double hs = 0, he = 0;
  view->ProfileToWorld(400, 400, hs, he);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 400));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
  view->ProfileToWorld(300, 300, s, e);
  EXPECT_NEAR(s, hs, 1e-9);
  EXPECT_NEAR(e, he, 1e-9);
  // Select mode: the left button does not pan, the middle one does.
  view->SendMessage(WM_COMMAND, ID_SELECT, 0);
  const double before = view->OriginStation();
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
  view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 300));
  EXPECT_EQ(view->OriginStation(), before);
  view->SendMessage(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(300, 300));
  view->SendMessage(WM_MOUSEMOVE, MK_MBUTTON, MAKELPARAM(200, 300));
  EXPECT_NE(view->OriginStation(), before);
  view->SendMessage(WM_MBUTTONUP, 0, MAKELPARAM(200, 300));
  EXPECT_EQ(view->CursorMode(), 1) << "the middle button gives the mode back";
}

// The design line, drawn into the memory picture, passes the PVIs' pixels.
TEST_F(RoadProfileViewTest, TheDesignLinePassesThePvisPixels)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 150, 120, 0}, {0, 300, 105, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->GetDocument()->m_nProfileDrawFlags = 0; // no marks over the line
  view->OnZoomExtents();
  view->RenderProfile();
  for (const auto& pvi : {std::pair{0.0, 100.0}, std::pair{150.0, 120.0}, std::pair{300.0, 105.0}}) {
    int x = 0, y = 0;
    ASSERT_TRUE(view->WorldToProfile(pvi.first, pvi.second, x, y)) << pvi.first;
    int red = 0;
    for (int j = y - 1; j <= y + 1; ++j)
      for (int i = x - 1; i <= x + 1; ++i)
        red += (view->MemoryDC().GetPixel(i, j) & 0xFFFFFF) == RGB(207, 0, 0);
    EXPECT_GT(red, 0) << "station " << pvi.first << " at " << x << "," << y;
  }
  // Halfway between the first two PVIs the line is on their chord, and nowhere else in the column.
  int x = 0, y = 0;
  view->WorldToProfile(75, 110, x, y);
  int rowsRed = 0, atChord = 0;
  for (int j = 0; j < 600; ++j)
    if ((view->MemoryDC().GetPixel(x, j) & 0xFFFFFF) == RGB(207, 0, 0)) {
      ++rowsRed;
      atChord += std::abs(j - y) <= 1;
    }
  EXPECT_GE(atChord, 1);
  EXPECT_LE(rowsRed, 3);
  // With the marks on, the PVI carries the mark's white centre.
  view->GetDocument()->m_nProfileDrawFlags = 0x2000;
  view->RenderProfile();
  view->WorldToProfile(150, 120, x, y);
  EXPECT_EQ(view->MemoryDC().GetPixel(x, y) & 0xFFFFFF, RGB(255, 255, 255));
}

// Zoomed in on the middle PVI until its neighbours lie past the int range of window pixels: the
// design line still leaves it toward each neighbour, falling to the right and to the left, and
// nowhere else in the columns it crosses.
TEST_F(RoadProfileViewTest, ZoomedInFarTheDesignLineRunsTowardPvisOffTheWindow)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 150, 120, 0}, {0, 300, 105, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->GetDocument()->m_nProfileDrawFlags = 0; // no marks over the line
  view->OnZoomExtents();
  const double exaggeration = view->Exaggeration();
  int zoomed = 0;
  for (int times : {10, 24, 28}) {
    SCOPED_TRACE(testing::Message() << times << " zoom-ins");
    view->SetProfileView(150, 120, view->Scale());
    for (; zoomed < times; ++zoomed)
      view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
    view->RenderProfile();
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(view->WorldToProfile(150, 120, x0, y0));
    // Rows fallen per column: 15 m over 150 m to the right, 20 m over 150 m to the left.
    const struct {
      int side;
      double fall;
    } neighbours[] = {{1, 15.0 / 150.0 * exaggeration}, {-1, 20.0 / 150.0 * exaggeration}};
    for (const auto& n : neighbours) {
      for (int along : {40, 120, 300}) {
        const int x = x0 + n.side * along;
        const int y = static_cast<int>(std::lround(y0 + along * n.fall));
        int near = 0, elsewhere = 0;
        for (int j = 0; j < 600; ++j)
          if ((view->MemoryDC().GetPixel(x, j) & 0xFFFFFF) == RGB(207, 0, 0))
            ++(std::abs(j - y) <= 1 ? near : elsewhere);
        EXPECT_GE(near, 1) << "column " << x << " row " << y;
        EXPECT_EQ(elsewhere, 0) << "column " << x;
      }
    }
  }
}

// The number of pages of a PDF file: its page objects.
int PdfPages(const fs::path& pdf)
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

// Printed on the platform's PDF printer: one page with the title block, the design line fitted
// to fill 90 % of the map in its limiting direction (it lies wholly inside the window), and
// afterwards the screen keeps its own scale.
TEST_F(RoadProfileViewTest, PrintingFitsTheLineToTheMapOnOnePage)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 150, 101, 0}, {0, 300, 100.5, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->GetDocument()->m_nProfileDrawFlags = 0;
  view->OnZoomExtents();
  const double screenScale = view->Scale();

  CPrintInfo info;
  info.m_pPD = std::make_unique<CPrintDialog>();
  const fs::path pdf = Folder() / "profile.pdf";
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  info.m_bDirect = TRUE;
  ASSERT_TRUE(view->OnPreparePrinting(&info));
  EXPECT_EQ(info.GetMaxPage(), 1u);
  info.m_pPD->m_strOutput = Wide(pdf);
  info.m_pPD->m_dpi = 100;
  ASSERT_TRUE(view->PrintToFile(info));
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_EQ(view->Scale(), screenScale);

  // The page again, on a DC the test can read.
  const fs::path page = Folder() / "page.pdf";
  HDC hdc = platform::gui::CreatePdfDC(page.wstring().c_str(), 297, 210, 100);
  ASSERT_NE(hdc, nullptr);
  DOCINFO doc{sizeof(DOCINFO), L"Profile", nullptr, nullptr, 0};
  ASSERT_GT(::StartDoc(hdc, &doc), 0);
  ASSERT_GT(::StartPage(hdc), 0);
  CDC dc;
  dc.Attach(hdc);
  view->OnDraw(&dc);
  const CRect map = view->MapRect(), title = view->TitleRect();
  ASSERT_GT(map.Width(), 500);
  EXPECT_LE(map.bottom, title.top + 1);
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  for (int y = map.top; y < map.bottom; ++y)
    for (int x = map.left; x < map.right; ++x)
      if ((::GetPixel(hdc, x, y) & 0xFFFFFF) == RGB(207, 0, 0)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  int ink = 0;
  for (int y = map.top; y < map.bottom; y += 2)
    for (int x = map.left; x < map.right; x += 2)
      ink += (::GetPixel(hdc, x, y) & 0xFFFFFF) != RGB(255, 255, 255);
  ASSERT_GE(right, left) << "the design line is printed; ink " << ink << " map " << map.left << "," << map.top
                         << "," << map.right << "," << map.bottom << " scale " << view->PrintScale();
  // The long flat line is limited by the map's width: 90 % of it, centred.
  EXPECT_NEAR(static_cast<double>(right - left) / map.Width(), 0.9, 0.01);
  EXPECT_NEAR((left + right) / 2.0, (map.left + map.right) / 2.0, 3);
  // The zoom put the line near the window's bottom: on paper it stays inside the map, centred.
  EXPECT_NEAR((top + bottom) / 2.0, (map.top + map.bottom) / 2.0, 3);
  int titleInk = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.right; x += 3)
      titleInk += ::GetPixel(hdc, x, y) == RGB(0, 0, 0);
  EXPECT_GT(titleInk, 100) << "the title block is on the page";
  dc.Detach();
  ::EndPage(hdc);
  ::EndDoc(hdc);
  ::DeleteDC(hdc);
  EXPECT_EQ(view->Scale(), screenScale);
}

TEST_F(RoadProfileViewTest, ScaleBarAndModeCommandsShowTheirState)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 100, 102, 0}});
  ASSERT_NE(view, nullptr);
  const BOOL shown = view->ShowsScaleBar();
  view->SendMessage(WM_COMMAND, 32940, 0);
  EXPECT_EQ(view->ShowsScaleBar(), !shown);
  view->SendMessage(WM_COMMAND, 32940, 0);
  const double scale = view->Scale();
  view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(view->Scale(), scale * 2);
  view->SendMessage(WM_COMMAND, 32778, 0);
  EXPECT_EQ(view->Scale(), scale);
  view->SendMessage(WM_COMMAND, ID_SELECT, 0);
  EXPECT_EQ(view->CursorMode(), 1);
  view->SendMessage(WM_COMMAND, ID_PAN, 0);
  EXPECT_EQ(view->CursorMode(), 0);
}

} // namespace

namespace {

// The texts an update handler leaves on a status pane.
struct PaneText : CCmdUI {
  CString text;
  bool set = false;
  void Enable(BOOL) override {}
  void SetText(LPCTSTR t) override
  {
    text = t;
    set = true;
  }
};

PaneText Pane(CRoadProfileView* view, UINT id)
{
  PaneText ui;
  ui.m_nID = id;
  ui.DoUpdate(view, FALSE);
  return ui;
}

// The read-outs follow the cursor: the design elevation ("Elev", or "Z" for X-Y-Z coordinates),
// the station and the grade under it; the fourth pane is cleared.
TEST_F(RoadProfileViewTest, TheStatusPanesReadTheDesignUnderTheCursor)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 150, 120, 0}, {0, 300, 105, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->OnZoomExtents();
  int x = 0, y = 0;
  view->WorldToProfile(75, 0, x, y);
  view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, 300));
  const double station = view->CursorStation();
  ASSERT_NEAR(station, 75, 1);
  CQuantityUnits& units = *CQuantityUnits::Instance();
  wchar_t value[64] = {};
  units.FormatVDistance(100 + station * 20 / 150, 3, value, 64);
  EXPECT_EQ(Pane(view, ID_INDICATOR_VIEW_1).text, CString(L"Elev ") + value);
  units.FormatStationing(station, units.HDistPrecision(), value, 64);
  EXPECT_EQ(Pane(view, ID_INDICATOR_VIEW_2).text, CString(L"Sta ") + value);
  units.FormatGrade(std::atan(20.0 / 150), 3, value, 64);
  EXPECT_EQ(Pane(view, ID_INDICATOR_VIEW_3).text, CString(L"Grade ") + value);
  const PaneText fourth = Pane(view, ID_INDICATOR_VIEW_4);
  EXPECT_TRUE(fourth.set);
  EXPECT_TRUE(fourth.text.IsEmpty());
  const units_Coords coords = units.Coords();
  units.SetCoords(coords_XYZ);
  EXPECT_EQ(Pane(view, ID_INDICATOR_VIEW_1).text.Left(2), L"Z ");
  units.SetCoords(coords);
}

// The scale bar's setting outlives the window: a new profile window shows what the last one had.
TEST_F(RoadProfileViewTest, TheScaleBarSettingIsKeptForTheNextWindow)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 100, 102, 0}});
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->ShowsScaleBar()) << "shown by default";
  view->SendMessage(WM_COMMAND, 32940, 0);
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  PumpMessages();
  auto* next = dynamic_cast<CRoadProfileView*>(OpenViewOfRow(5, 0, nullptr));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->ShowsScaleBar());
}

} // namespace

namespace {

struct CheckUI : CCmdUI {
  BOOL enabled = FALSE;
  int checked = -1;
  void Enable(BOOL on) override { enabled = on; }
  void SetCheck(int check) override { checked = check; }
};

int Checked(CRoadProfileView* view, UINT id)
{
  CheckUI ui;
  ui.m_nID = id;
  ui.DoUpdate(view, FALSE);
  return ui.enabled ? ui.checked : -2;
}

// The window's own menu holds the view's modes and scale bar, checked as they stand.
TEST_F(RoadProfileViewTest, TheProfileMenuShowsTheModesAndTheScaleBar)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 100, 102, 0}});
  ASSERT_NE(view, nullptr);
  view->GetParentFrame()->ActivateFrame();
  PumpMessages();
  CMenu* menu = CMenu::FromHandle(::GetMenu(frame->m_hWnd));
  ASSERT_NE(menu, nullptr);
  CString text;
  menu->GetMenuString(1, text, MF_BYPOSITION);
  ASSERT_EQ(text, L"&View");
  CMenu* viewMenu = menu->GetSubMenu(1);
  ASSERT_NE(viewMenu, nullptr);
  std::vector<UINT> ids;
  for (int i = 0; i < static_cast<int>(viewMenu->GetMenuItemCount()); ++i)
    ids.push_back(viewMenu->GetMenuItemID(i));
  for (int id : {ID_ZOOM_EXTENTS, ID_PAN, ID_SELECT, 32940})
    EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<UINT>(id)), ids.end()) << id;
  EXPECT_EQ(Checked(view, ID_PAN), 1);
  EXPECT_EQ(Checked(view, ID_SELECT), 0);
  view->SendMessage(WM_COMMAND, ID_SELECT, 0);
  EXPECT_EQ(Checked(view, ID_PAN), 0);
  EXPECT_EQ(Checked(view, ID_SELECT), 1);
  EXPECT_EQ(Checked(view, 32940), 1);
  view->SendMessage(WM_COMMAND, 32940, 0);
  EXPECT_EQ(Checked(view, 32940), 0);
  view->SendMessage(WM_COMMAND, 32940, 0);
}

} // namespace

namespace {

// The extent a page is fitted to: the visible design line's pixels, widened to fill 90 % of the
// map when all of it is inside, as it is when part is outside, the whole window for a level line.
TEST_F(RoadProfileViewTest, ThePrintedExtentIsTheVisiblePartOfTheDesignLine)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {1, 150, 120, 200}, {0, 300, 105, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->OnZoomExtents();
  CGeoRoadIterator design(view->GetDocument()->Project()->CurrentAlignment());
  // The span of the samples' pixels inside the window, and whether any lay outside.
  auto box = [&](bool& outside) {
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    outside = false;
    for (double station : view->Samples()) {
      double elevation = 0, grade = 0;
      design.VerticalCurveDeltas(station, elevation, grade);
      int x = 0, y = 0;
      if (!view->WorldToProfile(station, elevation, x, y)) {
        outside = true;
        continue;
      }
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    return std::pair{maxX - minX, maxY - minY};
  };
  ASSERT_GT(view->Samples().size(), 10u);
  bool outside = false;
  auto [w, h] = box(outside);
  ASSERT_FALSE(outside);
  int width = 0, height = 0;
  view->DesignExtentPixels(width, height);
  EXPECT_EQ(width, static_cast<int>(w / 0.9));
  EXPECT_EQ(height, static_cast<int>(h / 0.9));

  // Panned 100 m on: the line's start leaves the window.
  view->SetProfileView(view->OriginStation() + 100, view->OriginElevation(), view->Scale());
  std::tie(w, h) = box(outside);
  ASSERT_TRUE(outside) << "the pan puts the start outside the window";
  ASSERT_GT(w, 0);
  view->DesignExtentPixels(width, height);
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
}

TEST_F(RoadProfileViewTest, ALevelProfileIsFittedByTheWholeWindow)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 300, 100, 0}});
  ASSERT_NE(view, nullptr);
  Resize(view, 900, 600);
  view->OnZoomExtents();
  int width = 0, height = 0;
  view->DesignExtentPixels(width, height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 600);
}

} // namespace

namespace {

// The table window's profile pane enables the table's delete and insert commands while the
// current alignment has vertical elements.
TEST_F(RoadProfileViewTest, TheTablePaneEnablesTheElementCommandsWhileThereAreElements)
{
  CRoadProfileView* view = OpenProfile({{0, 0, 100, 0}, {0, 100, 102, 0}});
  ASSERT_NE(view, nullptr);
  CQJ3Doc* doc = view->GetDocument();
  CProfileView pane;
  pane.m_pDocument = doc;
  auto enabled = [&](UINT id) {
    CheckUI ui;
    ui.m_nID = id;
    ui.DoUpdate(&pane, FALSE);
    return ui.enabled;
  };
  EXPECT_TRUE(enabled(33028));
  EXPECT_TRUE(enabled(33027));
  CGeoRoad* road = doc->Project()->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  while (road->NumberVerticalElements() > 0)
    road->DeleteNthVertical(0);
  EXPECT_FALSE(enabled(33028));
  EXPECT_FALSE(enabled(33027));
  pane.m_pDocument = nullptr;
}

} // namespace
