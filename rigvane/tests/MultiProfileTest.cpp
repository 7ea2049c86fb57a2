// The multi-surface profile views: which surfaces they take (none from an empty vector or one
// null entry), the main surface chosen by name (first in order, ignoring case, never a hidden
// one), every visible surface drawn in its colour on the rows its plane gives, the main surface in
// the view's pen with its vertex ticks, and the surface names placed by the site's reversal.
#include "rigvane/views/MultiProfile.h"

#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "rigvane/views/ProfileGeometry.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"

#include <climits>
#include <cmath>
#include <deque>
#include <memory>
#include <thread>

namespace {

using viewstest::HandClock;
using viewstest::kMachineColour;
using viewstest::ProfileTestMachine;

using viewstest::kFrameWait;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kMainPen = RGB(0, 200, 200);
constexpr COLORREF kTickPen = RGB(200, 100, 0);
using viewstest::kWhiteBackground;

// A site whose profile machine runs reversed, installed for one test.
class ReversedSite : public CSiteParameters {
public:
  bool IsProfileMachineReversed() override { return true; }
};

struct SiteScope {
  explicit SiteScope(CSiteParameters* site) : previous(CSiteParameters::m_singleton) { CSiteParameters::m_singleton = site; }
  ~SiteScope() { CSiteParameters::m_singleton = previous; }
  CSiteParameters* previous;
};

// The surfaces of a project: TINs at given elevations at north 1050, east 2000, flat or rising
// `grade` metres a metre north, and the parallel iterator array.
struct Project {
  std::vector<std::unique_ptr<CQJ3Surface>> owned;
  std::vector<CQJ3Surface*> surfaces;
  std::vector<CGeoSurfaceIterator> iterators;

  CQJ3Surface* Add(const wchar_t* name, double elevation, COLORREF colour, bool visible = true,
                   double grade = 0.0)
  {
    owned.push_back(std::make_unique<CQJ3Surface>(
        nullptr, viewstest::PlaneTIN(900.0, 1900.0, 1200.0, 2100.0, elevation - 150.0 * grade, grade, 0.0),
        geosurf_TIN));
    CQJ3Surface* s = owned.back().get();
    s->SetName(name);
    s->SetProfileColor(colour);
    if (!visible)
      s->SetFlags(0);
    surfaces.push_back(s);
    return s;
  }
  void AddNull() { surfaces.push_back(nullptr); }
  CGeoSurfaceIterator* Iterators()
  {
    iterators.assign(surfaces.size(), CGeoSurfaceIterator());
    for (std::size_t i = 0; i < surfaces.size(); ++i)
      if (surfaces[i])
        iterators[i].Set(surfaces[i]);
    return iterators.data();
  }
};

using Box = viewstest::ColourBox;

class MultiProfile : public viewstest::MachineViewHost {
protected:
  void TearDown() override
  {
    EndViews();
    MachineViewHost::TearDown();
  }

public:
  // Stops every view's drawing thread and lets the views go.
  void EndViews()
  {
    for (auto& view : windows)
      if (::IsWindow(view->m_hWnd))
        view->DestroyWindow();
    windows.clear();
    buttons.clear();
  }

protected:
  CMultiProfileWindow* MakeWindow()
  {
    windows.push_back(std::make_unique<CMultiProfileWindow>(clock.Source()));
    CMultiProfileWindow* view = windows.back().get();
    EXPECT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), frame, 4100));
    view->SetColors(kMainPen, kTickPen);
    return view;
  }
  CMultiProfileViewButton* MakeButton()
  {
    buttons.push_back(
        std::make_unique<CMultiProfileViewButton>(frame, Placeholder(10, 400, 302, 152), RGB(0, 0, 64), clock.Source()));
    buttons.back()->SetColors(kMainPen, kTickPen);
    return buttons.back().get();
  }
  // Two frames: the window draws the section of a request one frame after it.
  void Draw(CMultiProfileWindow& view, std::uint64_t flags, double elevation = 100.0)
  {
    for (int i = 0; i < 2; ++i) {
      clock.now += 150;
      const unsigned long before = view.DrawingThread().FrameCount();
      CGeoPoint p(geo_nee{1050.0, 2000.0, elevation});
      view.SetView(machine.get(), p, 0.0, 0.0, 10.0, flags);
      ASSERT_TRUE(view.DrawingThread().WaitForFrames(before + 1, kFrameWait));
    }
  }
  void Draw(CMultiProfileViewButton& button, std::uint64_t flags)
  {
    clock.now += 150;
    const unsigned long before = button.DrawingThread().FrameCount();
    CGeoPoint p(geo_nee{1050.0, 2000.0, 100.0});
    button.SetView(machine.get(), p, 10.0, flags);
    ASSERT_TRUE(button.DrawingThread().WaitForFrames(before + 1, kFrameWait));
  }
  static Box BoxOf(const CMultiProfileWindow& view, COLORREF colour, int top = 0, int bottom = INT_MAX)
  {
    return viewstest::FrontBox(view.BackBuffers(), colour, top, bottom);
  }
  static Box BoxOf(CMultiProfileViewButton& button, COLORREF colour, int top = 0, int bottom = INT_MAX)
  {
    Box box;
    button.LockBitmap();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(button.Bitmap());
    const int w = button.Rect().Width() - 2, h = button.Rect().Height() - 2;
    for (int y = std::max(0, top); y < std::min(h, bottom); ++y)
      for (int x = 0; x < w; ++x)
        if (dc.GetPixel(x, y) == colour)
          box.Add(x, y);
    dc.SelectObject(old);
    button.UnlockBitmap();
    return box;
  }

  std::vector<std::unique_ptr<CMultiProfileWindow>> windows;
  std::vector<std::unique_ptr<CMultiProfileViewButton>> buttons;
};

TEST_F(MultiProfile, AnEmptyVectorOrOneNullSurfaceDrawsNoProfileButTheMachineCompassAndTexts)
{
  for (bool oneNull : {false, true}) {
    SCOPED_TRACE(oneNull ? "one null surface" : "empty");
    Project project;
    if (oneNull)
      project.AddNull();
    CMultiProfileWindow* view = MakeWindow();
    CString label = L"Fill";
    view->SetText(&label, 300, 250, nullptr, kWhiteBackground, DT_CENTER);
    view->SetQJ3Data(project.surfaces, project.Iterators(), L"", 0.001);
    EXPECT_EQ(view->Sections().Count(), 0u);
    Draw(*view, kProfileCompass | kProfileVertexTicks);
    EXPECT_EQ(BoxOf(*view, kMainPen).count, 0);
    EXPECT_EQ(BoxOf(*view, kTickPen).count, 0);
    EXPECT_GT(BoxOf(*view, kMachineColour).count, 0);
    EXPECT_GT(BoxOf(*view, kWhiteBackground, 50, 140).count, 0); // the compass
    EXPECT_GT(BoxOf(*view, kWhiteBackground, 240, 300).count, 0); // the text
  }
}

// Surfaces are counted with 16-bit counters: a view takes the first 65,535.
TEST(MultiProfileSections, AViewTakesAtMost65535Surfaces)
{
  CMultiProfileSections sections;
  std::vector<CQJ3Surface*> surfaces(70000, nullptr);
  std::vector<CGeoSurfaceIterator> iterators(1);
  sections.Set(surfaces, iterators.data(), L"", 0.001);
  EXPECT_EQ(sections.Count(), 65535u);
  sections.Set({}, nullptr, L"", 0.001);
  EXPECT_EQ(sections.Count(), 0u);
}

TEST_F(MultiProfile, TheMainSurfaceIsTheFirstVisibleMatchIgnoringCaseAndAHiddenSurfaceKeepsItsPlace)
{
  struct Case {
    const wchar_t* mainName;
    int main;
  } cases[] = {{L"finish", 2}, {L"FINISH", 2}, {L"Subgrade", 0}, {L"subgrade ", -1}, {L"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mainName);
    Project project;
    project.Add(L"Subgrade", 94.0, kBlue);
    project.Add(L"Finish", 96.0, kYellow, false); // hidden
    project.Add(L"finish", 98.0, kMagenta);
    project.Add(L"FINISH", 97.0, kBlue);
    CMultiProfileWindow* view = MakeWindow();
    view->SetQJ3Data(project.surfaces, project.Iterators(), c.mainName, 0.001);
    EXPECT_EQ(view->Sections().MainIndex(), c.main);
    EXPECT_EQ(view->Sections().Count(), 4u);
    Draw(*view, 0);
    EXPECT_EQ(view->Sections().Drawn(1).NumberOfSegments(), 0);
    EXPECT_GT(view->Sections().Drawn(0).NumberOfSegments(), 0);
    EXPECT_EQ(BoxOf(*view, kYellow).count, 0);
  }
}

// Flat surfaces at 98, 96 and 94 m under a position at 100 m, 10 px/m: rows 170, 190 and 210.
TEST_F(MultiProfile, EachVisibleSurfaceIsDrawnInItsColourOnItsRowAndTheMainOneInTheViewPenWithTicks)
{
  Project project;
  project.Add(L"Top", 98.0, kBlue);
  project.Add(L"Middle", 96.0, kYellow);
  project.Add(L"Bottom", 94.0, kMagenta);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"none", 0.001);
  Draw(*view, 0);
  const struct {
    COLORREF colour;
    int row;
  } rows[] = {{kBlue, 170}, {kYellow, 190}, {kMagenta, 210}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    const Box box = BoxOf(*view, r.colour);
    EXPECT_EQ(box.top, r.row);
    EXPECT_EQ(box.bottom, r.row);
    EXPECT_LE(box.left, 1);
    EXPECT_GE(box.right, 598);
  }
  // "middle" is the main surface: the view's surface pen takes its place, and ticks mark its
  // vertices in the second pen.
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"middle", 0.001);
  Draw(*view, kProfileVertexTicks);
  EXPECT_EQ(BoxOf(*view, kYellow).count, 0);
  const Box main = BoxOf(*view, kMainPen);
  EXPECT_NEAR(main.top, 189, 1);
  EXPECT_NEAR(main.bottom, 191, 1);
  const Box ticks = BoxOf(*view, kTickPen);
  EXPECT_GT(ticks.count, 0);
  EXPECT_NEAR(ticks.top, 180, 1);
  EXPECT_NEAR(ticks.bottom, 200, 1);
  EXPECT_GT(BoxOf(*view, kBlue).count, 0);
}

// A view point whose height went wrong, a million kilometres above or below the surfaces: their
// vertices lie past the int range of window rows, and their ticks stay out of the view.
TEST_F(MultiProfile, VertexTicksFarAboveOrBelowTheViewStayOutOfIt)
{
  Project project;
  project.Add(L"Middle", 96.0, kYellow);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"middle", 0.001);
  Draw(*view, kProfileVertexTicks);
  ASSERT_GT(BoxOf(*view, kTickPen).count, 0) << "the ticks of a view at the surface";
  for (double elevation : {1e9, -1e9}) {
    SCOPED_TRACE(elevation);
    for (int i = 0; i < 2; ++i) { // the section of a request is drawn one frame after it
      clock.now += 150;
      const unsigned long before = view->DrawingThread().FrameCount();
      CGeoPoint p(geo_nee{1050.0, 2000.0, elevation});
      view->SetView(machine.get(), p, 0.0, 0.0, 10.0, kProfileVertexTicks);
      ASSERT_TRUE(view->DrawingThread().WaitForFrames(before + 1, kFrameWait));
    }
    EXPECT_EQ(BoxOf(*view, kTickPen).count, 0);
  }
}

// A view point whose height went wrong, some 200,000 km above a surface that rises a metre a metre
// ahead: the surface's rows across the view lie about the end of the int range. It lies far below
// the view and none of it is drawn; no line of it wraps round to run across the view.
TEST_F(MultiProfile, ASurfaceWhoseRowsLieAboutTheEndOfTheIntRangeIsNotDrawnAcrossTheView)
{
  Project project;
  project.Add(L"Ramp", 98.0, kBlue, true, 1.0);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"none", 0.001);
  Draw(*view, 0);
  ASSERT_GT(BoxOf(*view, kBlue).count, 0) << "the surface of a view at it";
  // The surface's row at the position, 150 + 10 (elevation - 98), at the end of the int range.
  Draw(*view, 0, 98.0 + (INT_MAX - 150.0) / 10.0);
  EXPECT_EQ(BoxOf(*view, kBlue).count, 0);
}

// The machine's simulator moved by hand: each position it reports reaches the view through the
// machine, and the surfaces' rows follow its elevation.
TEST_F(MultiProfile, TheSimulatorDrivesTheMachineAndTheViewFollowsItsPosition)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  viewstest::SimulatedProfileMachine driven(*file, CGeoPoint(1040.0, 2000.0, 100.0));
  Project project;
  project.Add(L"Top", 98.0, kBlue);
  project.Add(L"Bottom", 94.0, kMagenta);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"", 0.001);
  const struct {
    double north, elevation;
    int topRow, bottomRow;
  } steps[] = {{1045.0, 100.0, 170, 210}, {1050.0, 101.0, 180, 220}, {1055.0, 99.5, 165, 205}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.north);
    driven.DriveTo(step.north, 2000.0, step.elevation);
    CGeoPoint position;
    double bearing = 0.0;
    driven.GetPositionAndBearing(position, bearing);
    ASSERT_NEAR(position.Northing(), step.north, 1e-6);
    for (int i = 0; i < 2; ++i) {
      clock.now += 150;
      const unsigned long before = view->DrawingThread().FrameCount();
      view->SetView(&driven, position, 0.0, 0.0, 10.0, 0);
      ASSERT_TRUE(view->DrawingThread().WaitForFrames(before + 1, kFrameWait));
    }
    EXPECT_EQ(BoxOf(*view, kBlue).top, step.topRow);
    EXPECT_EQ(BoxOf(*view, kMagenta).top, step.bottomRow);
    EXPECT_NEAR(BoxOf(*view, kMachineColour).top, 146, 1);
  }
  view->DestroyWindow();
}

// The main surface isolated: its full profile in its own colour at its own elevation (the
// iterator's additional offset taken off again), and its isolated region in the view's surface
// pen with the offset.
// A project of one surface "Design", flat at 98 m up to north 1050, then rising 0.5 m a metre
// (the grade change bounds the region about a seed in the flat part), isolated there with an
// additional offset of 0.5 m; its iterators, or null when the surface could not be made so.
CGeoSurfaceIterator* IsolatedDesign(Project& project)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (double n : {900.0, 1000.0, 1050.0, 1100.0, 1200.0})
    for (double e : {1900.0, 2000.0, 2100.0})
      points.push_back(geo_nee{n, e, n <= 1050.0 ? 98.0 : 98.0 + 0.5 * (n - 1050.0)});
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  const bool triangulated = tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error) == 1;
  project.owned.push_back(std::make_unique<CQJ3Surface>(nullptr, tin, geosurf_TIN));
  CQJ3Surface* surface = project.owned.back().get();
  surface->SetName(L"Design");
  surface->SetProfileColor(kYellow);
  project.surfaces.push_back(surface);
  geo_nee seed{1000.0, 2000.0, 98.0};
  if (!triangulated || !surface->IsolateSurfaceRegion(seed, 0.1, 0.0, GEO_UNSET, 0.0) ||
      !surface->SurfaceIsIsolated())
    return nullptr;
  CGeoSurfaceIterator* iterators = project.Iterators();
  iterators[0].EnableIsolatedSurfaceRegionOnly(true);
  iterators[0].SetAdditionalOffset(0.5);
  return iterators;
}

TEST_F(MultiProfile, AnIsolatedMainSurfaceShowsItsRegionInTheViewPenOverItsLoweredFullProfile)
{
  Project project;
  CGeoSurfaceIterator* iterators = IsolatedDesign(project);
  ASSERT_NE(iterators, nullptr);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, iterators, L"design", 0.001);
  Draw(*view, 0);
  ASSERT_EQ(view->Sections().MainIndex(), 0);
  EXPECT_GT(view->Sections().MainDrawn().NumberOfSegments(), 0);
  // The region's section ends where the region does (north 1050, 30 m along), with the offset.
  const CGeoSection& region = view->Sections().MainDrawn();
  for (int n = 0; n < region.NumberOfSegments(); ++n) {
    EXPECT_LE(region.NthStation(n), 30.0 + 1e-6);
    EXPECT_NEAR(region.NthElevation(n), 98.5, 1e-6);
  }
  // Behind the machine (north 1020..1050) the full profile lies at 98 m (row 170), without the
  // offset; ahead it climbs; the region's pen stays behind the machine.
  const CViewBackBuffers& b = view->BackBuffers();
  for (int x : {50, 150, 250})
    EXPECT_EQ(b.FrontPixel(x, 170), kYellow) << x;
  EXPECT_GT(BoxOf(*view, kYellow).right, 500);
  EXPECT_LT(BoxOf(*view, kYellow).top, 100);
  const Box pen = BoxOf(*view, kMainPen);
  EXPECT_GT(pen.count, 0);
  EXPECT_LE(pen.right, 305);
}

// A project without surfaces after one with an isolated main surface: nothing of the earlier
// project stays drawn, neither its region nor its ticks.
TEST_F(MultiProfile, NothingOfAnEarlierProjectStaysDrawnAfterOneWithoutSurfaces)
{
  const std::vector<std::vector<CQJ3Surface*>> cases = {{}, {nullptr}};
  for (const auto& surfaces : cases) {
    SCOPED_TRACE(surfaces.size());
    Project earlier;
    CGeoSurfaceIterator* iterators = IsolatedDesign(earlier);
    ASSERT_NE(iterators, nullptr);
    CMultiProfileWindow* view = MakeWindow();
    CMultiProfileViewButton* button = MakeButton();
    // The project shown, then what the twins draw of the main surface: its segments and the
    // pixels in the surface pen and in the tick pen, the window's first.
    auto show = [&](const std::vector<CQJ3Surface*>& project, CGeoSurfaceIterator* its) {
      view->SetQJ3Data(project, its, L"design", 0.001);
      button->SetQJ3Data(project, its, L"design", 0.001);
      Draw(*view, kProfileVertexTicks);
      Draw(*button, kProfileVertexTicks);
      return std::vector<int>{view->Sections().MainDrawn().NumberOfSegments(),
                              button->Sections().MainDrawn().NumberOfSegments(),
                              BoxOf(*view, kMainPen).count,
                              BoxOf(*button, kMainPen).count,
                              BoxOf(*view, kTickPen).count,
                              BoxOf(*button, kTickPen).count};
    };
    for (int shown : show(earlier.surfaces, iterators))
      ASSERT_GT(shown, 0);
    EXPECT_EQ(show(surfaces, nullptr), std::vector<int>(6, 0));
    EndViews();
  }
}

// A grid that is not the main surface is drawn dotted in its colour; a TIN at the same height
// solid.
TEST_F(MultiProfile, AGridThatIsNotTheMainSurfaceIsDrawnDotted)
{
  Project project;
  auto* grid = new CGeoZGrid;
  grid->SetGrid(1990.0, 1000.0, 0.0, 1.0, 20, 100);
  const float z = 97.0f;
  for (int c = 0; c < 20; ++c)
    for (int r = 0; r < 100; ++r)
      grid->SetValue(c, r, &z, nullptr, nullptr, nullptr, nullptr);
  project.owned.push_back(std::make_unique<CQJ3Surface>(nullptr, grid, geosurf_Grid));
  project.owned.back()->SetProfileColor(kYellow);
  project.owned.back()->SetName(L"As built");
  project.surfaces.push_back(project.owned.back().get());
  project.Add(L"Top", 98.0, kBlue);
  CMultiProfileWindow* view = MakeWindow();
  view->SetQJ3Data(project.surfaces, project.Iterators(), L"", 0.001);
  Draw(*view, 0);
  // 97 m at row 180 over north 1020..1080 (the whole view), 98 m at row 170.
  int dotted = 0, solid = 0;
  for (int x = 20; x < 580; ++x) {
    dotted += view->BackBuffers().FrontPixel(x, 180) == kYellow;
    solid += view->BackBuffers().FrontPixel(x, 170) == kBlue;
  }
  EXPECT_EQ(solid, 560);
  EXPECT_GT(dotted, 100);
  EXPECT_LT(dotted, 460);
}

// A name's box starts 220 px (window) or 60 px (button) along the line, left-aligned; with the
// machine reversed it starts 120 px along in both twins and the name is right-aligned in it.
TEST_F(MultiProfile, SurfaceNamesStartAlongTheLineByTheTwinAndMoveTo120RightAlignedWhenReversed)
{
  ReversedSite reversedSite;
  const struct {
    bool reversed;
    bool button;
    int edge;      // the box's edge the name touches
    bool leftEdge; // whether that is the name's left edge
  } cases[] = {{false, false, 220, true}, {true, false, 220, false}, {false, true, 60, true}, {true, true, 220, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.button ? "button" : "window") << (c.reversed ? " reversed" : ""));
    SiteScope scope(c.reversed ? static_cast<CSiteParameters*>(&reversedSite) : CSiteParameters::m_singleton.load());
    Project project;
    project.Add(L"WWWW", 98.0, kMagenta);
    Box name;
    if (c.button) {
      CMultiProfileViewButton* button = MakeButton();
      button->SetQJ3Data(project.surfaces, project.Iterators(), L"", 0.001);
      Draw(*button, kProfileSurfaceNames);
      // The line at row 76 + 20 (2 m below the centre); the name below it.
      name = BoxOf(*button, kMagenta, 96 + 2, 96 + 40);
      buttons.clear();
    } else {
      CMultiProfileWindow* view = MakeWindow();
      view->SetQJ3Data(project.surfaces, project.Iterators(), L"", 0.001);
      Draw(*view, kProfileSurfaceNames);
      name = BoxOf(*view, kMagenta, 170 + 2, 170 + 40);
      view->DestroyWindow();
    }
    ASSERT_GT(name.count, 0);
    if (c.leftEdge) {
      EXPECT_NEAR(name.left, c.edge, 3);
      EXPECT_GT(name.right, c.edge + 10);
    } else {
      EXPECT_NEAR(name.right, c.edge, 5); // the last glyph's side bearing
      EXPECT_LT(name.left, c.edge - 10);
    }
  }
}

TEST(ProfileLabelFonts, AnglesTakeTheNearestWholeDegreeHeldToTheSetsRange)
{
  const double degree = 3.14159265358979323846 / 180.0;
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(0.0), 45);
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(10.4 * degree), 55);
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(-45.0 * degree), 0);
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(80.0 * degree), 89);
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(-90.0 * degree), 0);
  EXPECT_EQ(ProfileLabelFonts::DegreeIndex(GEO_UNSET), 45);
  ProfileLabelFonts fonts;
  EXPECT_NE(fonts.GetFont(0.0), nullptr);
  EXPECT_NE(fonts.GetFont(0.0), fonts.GetFont(20 * degree));
}

// ---- The owner and the drawing thread ----

// The owner changes colours, texts, child buttons, surfaces and the view while frames are drawn (a run for the
// thread sanitizer as much as for the pictures), and the view ends in the middle of a frame: the
// frame finishes before the sections go.
TEST_F(MultiProfile, SettersRunWhileFramesAreDrawnAndTheViewsEndDuringAFrame)
{
  Project first, second;
  first.Add(L"Top", 98.0, kBlue);
  first.Add(L"Middle", 96.0, kYellow);
  second.Add(L"Bottom", 94.0, kMagenta);
  CGeoSurfaceIterator* firstIterators = first.Iterators();
  CGeoSurfaceIterator* secondIterators = second.Iterators();
  CMultiProfileWindow* view = MakeWindow();
  CMultiProfileViewButton* button = MakeButton();
  CString texts[3] = {L"A", L"B", L"C"};
  frame->ShowWindow(SW_SHOW);
  VU21BitmapButton child(frame, Placeholder(20, 410, 40, 30), L"", RGB(0, 0, 255), RGB(128, 128, 128),
                         static_cast<COLORREF>(-1), nullptr, kWhiteBackground, 0, false);
  // The views draw this test's surfaces, texts and child button: on every way out (a failed
  // assertion too) they end before those go.
  struct EndViewsFirst {
    MultiProfile& test;
    ~EndViewsFirst() { test.EndViews(); }
  } endViewsFirst{*this};
  for (int i = 0; i < 120; ++i) {
    if (i % 3 == 0)
      button->AddButton(&child);
    else if (i % 3 == 2)
      button->RemoveAllButtons();
    Project& project = i % 2 ? second : first;
    CGeoSurfaceIterator* iterators = i % 2 ? secondIterators : firstIterators;
    view->SetQJ3Data(project.surfaces, iterators, L"middle", 0.001);
    button->SetQJ3Data(project.surfaces, iterators, L"bottom", 0.001);
    view->SetColors(RGB(i, 200, 200), kTickPen);
    view->SetMapBkColor(RGB(0, 0, i));
    button->SetColors(kMainPen, RGB(i, 100, 0));
    if (i % 10 == 0) {
      view->RemoveAllText();
      button->RemoveAllText();
    }
    view->SetText(&texts[i % 3], 10 * (i % 50), 200, nullptr, kWhiteBackground, DT_LEFT);
    button->SetText(&texts[i % 3], 10, 10, nullptr, kWhiteBackground, DT_LEFT);
    clock.now += 150;
    CGeoPoint p(geo_nee{1050.0 + i % 7, 2000.0, 100.0});
    view->SetView(machine.get(), p, 0.0, 0.0, 10.0, kProfileCompass | kProfileSurfaceNames | kProfileVertexTicks);
    button->SetView(machine.get(), p, 10.0, kProfileSurfaceNames | kProfileVertexTicks | kProfileVertexNames);
  }
  EXPECT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  EXPECT_TRUE(button->DrawingThread().WaitForFrames(1, kFrameWait));

  // A frame held inside the machine's drawing while each view is taken down: the helper lets it
  // go once the owner waits for the thread (raised above normal to finish).
  for (bool isButton : {false, true}) {
    SCOPED_TRACE(isButton ? "button" : "window");
    CViewDrawingThread& thread = isButton ? button->DrawingThread() : view->DrawingThread();
    const int entered = machine->gate.Entered();
    machine->gate.Close();
    // The gate opens on every way out, so a failed wait cannot leave the thread held forever.
    struct Reopen {
      decltype(machine->gate)& gate;
      ~Reopen() { gate.Open(); }
    } reopen{machine->gate};
    // The request is taken at once, or (the thread still busy with a frame of the run above) put
    // off to the end of its throttle window, which the clock then reaches; either way the thread
    // draws it and the frame stops in the gate.
    clock.now += 150;
    CGeoPoint p(geo_nee{1050.0, 2000.0, 100.0});
    if (isButton)
      button->SetView(machine.get(), p, 10.0, 0);
    else
      view->SetView(machine.get(), p, 0.0, 0.0, 10.0, 0);
    if (thread.HasDeferred()) {
      clock.now += 150;
      thread.CheckDeferred();
    }
    ASSERT_TRUE(machine->gate.WaitEntered(entered + 1, kFrameWait));
    std::thread release([&] {
      while (thread.Priority() != THREAD_PRIORITY_ABOVE_NORMAL && thread.IsRunning())
        std::this_thread::yield();
      machine->gate.Open();
    });
    if (isButton) {
      buttons.clear();
    } else {
      view->DestroyWindow();
      windows.clear();
    }
    release.join();
  }
}

} // namespace
