// The multi-surface section window and button on a headless screen and a hand-driven clock:
// nothing drawn for an empty project or a single null surface, a hidden surface keeping its
// place, the design surface as the first with its id, surfaces in their own colours and a grid
// dotted, the design surface in colour 1, the isolated design surface, and the steer line at the
// first matching feature in the window and the last in the button.
#include "rigvane/views/MultiSectionView.h"

#include "project/QJ3Surface.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace multisection_test {
namespace {

using viewtest::kBound;
constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kColour1 = RGB(0, 0xDF, 0); // the section pen before SetColors
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A project's surfaces and their parallel iterators, owned by the test.
struct Project {
  std::vector<std::unique_ptr<CQJ3Surface>> owned;
  std::vector<CQJ3Surface*> surfaces;
  std::vector<CGeoSurfaceIterator> iterators;

  CQJ3Surface* Add(CGeoSurfaceImpl* impl, geosurf_SurfaceType kind, std::uint16_t id, COLORREF colour)
  {
    owned.push_back(std::make_unique<CQJ3Surface>(nullptr, impl, kind));
    CQJ3Surface* s = owned.back().get();
    s->SetId(id);
    s->SetPlanColor(colour);
    surfaces.push_back(s);
    return s;
  }
  // A flat plane at `z`.
  CQJ3Surface* Plane(std::uint16_t id, COLORREF colour, double z)
  {
    auto* plane = new CGeoPlane;
    plane->SetFlatPlane(geo_nee{1000, 2000, z});
    return Add(plane, geosurf_Plane, id, colour);
  }
  CQJ3Surface* Grid(std::uint16_t id, COLORREF colour, double z)
  {
    auto* grid = new CGeoZGrid;
    grid->SetGrid(1980.0, 1090.0, 0.0, 1.0, 40, 20);
    const float value = static_cast<float>(z);
    for (int c = 0; c < 40; ++c)
      for (int r = 0; r < 20; ++r)
        grid->SetValue(c, r, &value, nullptr, nullptr, nullptr, nullptr);
    return Add(grid, geosurf_Grid, id, colour);
  }
  CQJ3Surface* Road(std::uint16_t id, COLORREF colour, bool sideSlope = true)
  {
    auto* road = new CGeoRoad;
    roadtest::StraightRoad(*road, 200.0, 0.0, sideSlope);
    return Add(road, geosurf_Road, id, colour);
  }
  // Makes the iterators once every surface is added.
  CGeoSurfaceIterator* Iterators()
  {
    iterators.assign(surfaces.size(), CGeoSurfaceIterator());
    for (size_t i = 0; i < surfaces.size(); ++i)
      if (surfaces[i])
        iterators[i].Set(surfaces[i]);
    return iterators.data();
  }
};

// Rows of a column that hold `colour`.
int RowsOf(const CViewBackBuffers& b, int x, COLORREF colour)
{
  return viewtest::Count(b, colour, CRect(x, 0, x + 1, b.Height()));
}
// Whether `colour` lies within one row of (x, y).
bool Near(const CViewBackBuffers& b, int x, int y, COLORREF colour)
{
  return b.FrontPixel(x, y - 1) == colour || b.FrontPixel(x, y) == colour || b.FrontPixel(x, y + 1) == colour;
}

class MultiSectionWindowTest : public viewtest::HostedViewTest {
protected:
  void SetUp() override
  {
    HostedViewTest::SetUp();
    window = new CMultiSectionWindow(clock.Source(), 150);
    ASSERT_TRUE(Host(window, 400, 300));
    machine.mark = geo_nee{1100, 2000, 101};
  }
  // One accepted view at the view point (1100, 2000, 101), 20 px/m: y = 150 - 20 * (z - 101).
  bool Draw(double heading = 0.0, std::uint64_t flags = 0)
  {
    const unsigned long frames = window->DrawingThread().FrameCount();
    clock.now += 150;
    CGeoPoint point(1100, 2000, 101);
    window->SetView(&machine, point, 0.0, heading, 20.0, flags);
    return window->DrawingThread().WaitForFrames(frames + 1, kBound);
  }
  const CViewBackBuffers& Picture() { return window->BackBuffers(); }

  CMultiSectionWindow* window = nullptr;
  viewtest::MarkMachine machine;
};

TEST_F(MultiSectionWindowTest, EmptyProjectOrOneNullSurfaceDrawsOnlyTheMachineAndTexts)
{
  CString& text = strings[0];
  text = L"WWW";
  window->SetText(&text, 10, 10, Font(), 0, DT_LEFT | DT_SINGLELINE);
  window->SetSteerFeature(geodef_BothSides, L"EP", 0.0);
  Project earlier;
  earlier.Plane(1, kBlue, 100.0);
  window->SetQJ3Data(earlier.surfaces, earlier.Iterators(), 1, 1, 0.001);
  ASSERT_TRUE(Draw());
  ASSERT_GT(viewtest::Count(Picture(), kColour1), 0);

  const std::vector<std::vector<CQJ3Surface*>> cases = {{}, {nullptr}};
  for (const auto& surfaces : cases) {
    SCOPED_TRACE(surfaces.size());
    window->SetQJ3Data(surfaces, nullptr, 1, 1, 0.001);
    ASSERT_TRUE(Draw(0.0, SECTION_FLAG_FEATURE_TICKS));
    EXPECT_EQ(viewtest::Count(Picture(), kColour1), 0);
    EXPECT_EQ(viewtest::Count(Picture(), RGB(255, 255, 255), CRect(0, 40, 400, 300)), 0); // no steer line
    EXPECT_GT(viewtest::Count(Picture(), kMagenta), 0);
    EXPECT_GT(viewtest::Count(Picture(), RGB(255, 255, 255), CRect(10, 10, 110, 30)), 0);
    EXPECT_EQ(window->Multi().DesignIndex(), -1);
  }
  EndViews();
}

TEST_F(MultiSectionWindowTest, HiddenSurfaceKeepsItsPlaceAndIsNeitherDrawnNorTheDesign)
{
  Project p;
  p.Plane(1, kBlue, 100.0)->SetFlags(0); // hidden
  p.Plane(2, kYellow, 99.0);
  window->SetQJ3Data(p.surfaces, p.Iterators(), 1, 1, 0.001);
  ASSERT_TRUE(Draw());
  EXPECT_EQ(window->Multi().DesignIndex(), -1);
  EXPECT_EQ(window->Multi().SteerIndex(), -1);
  const std::vector<CGeoSection> sections = window->Multi().DrawnSections();
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].NumberOfSegments(), 0);
  EXPECT_GT(sections[1].NumberOfSegments(), 0);
  EXPECT_EQ(viewtest::Count(Picture(), kBlue), 0);
  EXPECT_TRUE(Near(Picture(), 100, 190, kYellow)); // z 99: y = 150 + 40
  EXPECT_EQ(viewtest::Count(Picture(), kColour1), 0);
  EndViews();
}

TEST_F(MultiSectionWindowTest, DesignIsTheFirstWithItsIdAndDrawnInColourOneOthersInTheirOwn)
{
  Project p;
  p.Plane(7, kBlue, 100.0);  // design: colour 1
  p.Plane(7, kYellow, 99.0); // the same id later in the vector: its own colour
  p.Grid(8, kCyan, 98.0);    // a grid that is not the design: dotted
  window->SetQJ3Data(p.surfaces, p.Iterators(), 7, 7, 0.001);
  EXPECT_EQ(window->Multi().DesignIndex(), 0);
  EXPECT_EQ(window->Multi().SteerIndex(), 0);
  ASSERT_TRUE(Draw());
  EXPECT_TRUE(Near(Picture(), 100, 170, kColour1));
  EXPECT_EQ(viewtest::Count(Picture(), kBlue), 0);
  EXPECT_TRUE(Near(Picture(), 100, 190, kYellow));
  // The grid line at z 98 (y 210) is dotted: far fewer of its pixels than the solid line's.
  const int grid = viewtest::Count(Picture(), kCyan, CRect(20, 205, 380, 215));
  const int solid = viewtest::Count(Picture(), kYellow, CRect(20, 185, 380, 195));
  EXPECT_GT(grid, 20);
  EXPECT_LT(grid, solid * 3 / 4);
  EndViews();
}

TEST_F(MultiSectionWindowTest, SteerLineStandsAtTheFirstMatchingFeature)
{
  Project p;
  p.Road(3, kBlue);
  window->SetQJ3Data(p.surfaces, p.Iterators(), 3, 3, 0.001);
  // "EP" 3.5 m left (x 130) and right (x 270) of the centre line; the steer line is white.
  const struct {
    geodef_RoadSide side;
    const wchar_t* name;
    int x;
  } cases[] = {{geodef_BothSides, L"EP", 130}, {geodef_RightSide, L"EP", 270}, {geodef_LeftSide, L"CL###", 200},
               {geodef_BothSides, L"XX", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    window->SetSteerFeature(c.side, c.name, 0.0);
    ASSERT_TRUE(Draw());
    const int top = viewtest::Count(Picture(), RGB(255, 255, 255), CRect(0, 0, 400, 5));
    if (c.x < 0) {
      EXPECT_EQ(top, 0);
      continue;
    }
    EXPECT_GT(top, 0);
    EXPECT_EQ(top, viewtest::Count(Picture(), RGB(255, 255, 255), CRect(c.x - 2, 0, c.x + 3, 5)));
    EXPECT_GE(RowsOf(Picture(), c.x, RGB(255, 255, 255)) + RowsOf(Picture(), c.x + 1, RGB(255, 255, 255)), 280);
  }
  // A steer offset at right angles to the road (facing east): no line in view.
  window->SetSteerFeature(geodef_RightSide, L"EP", 0.5);
  ASSERT_TRUE(Draw(kPi / 2));
  EXPECT_EQ(viewtest::Count(Picture(), RGB(255, 255, 255), CRect(0, 0, 400, 5)), 0);
  EndViews();
}

TEST_F(MultiSectionWindowTest, IsolatedDesignShowsItsFullLineLoweredAndItsRegionInColourOne)
{
  // Flat at z 100 west of east 2005, rising 1 in 1 east of it: the region isolated from a seed
  // at east 2000 ends at the kink.
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 6; ++j) {
      const double e = 1985.0 + 5.0 * j;
      points.push_back(geo_nee{1090.0 + 5.0 * i, e, e <= 2005.0 ? 100.0 : 100.0 + (e - 2005.0)});
    }
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  ASSERT_EQ(tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1);
  Project p;
  CQJ3Surface* surface = p.Add(tin, geosurf_TIN, 4, kBlue);
  CGeoSurfaceIterator* iterators = p.Iterators();
  geo_nee seed{1100, 2000, 100};
  ASSERT_TRUE(surface->IsolateSurfaceRegion(seed, 0.1, 0.0, GEO_UNSET, GEO_UNSET));
  iterators[0].SetAdditionalOffset(0.5);
  iterators[0].EnableIsolatedSurfaceRegionOnly(true);
  window->SetQJ3Data(p.surfaces, iterators, 4, 4, 0.001);
  ASSERT_TRUE(Draw());
  ASSERT_GT(window->Multi().DrawnMainSection().NumberOfSegments(), 0);
  // The full line lowered by the offset in the surface's colour: z 100 (y 170) at x 200 and
  // z 102.5 (y 120) at x 350; the isolated region's line 0.5 m higher (y 160) in colour 1, only inside
  // the region (west of x 300).
  EXPECT_TRUE(Near(Picture(), 200, 170, kBlue));
  EXPECT_TRUE(Near(Picture(), 350, 120, kBlue));
  EXPECT_TRUE(Near(Picture(), 200, 160, kColour1));
  EXPECT_FALSE(Near(Picture(), 200, 170, kColour1));
  EXPECT_EQ(viewtest::Count(Picture(), kColour1, CRect(310, 0, 400, 300)), 0);
  EXPECT_TRUE(iterators[0].UsesIsolatedSurfaceRegionOnly()); // switched back after the full section
  EndViews();
}

TEST_F(MultiSectionWindowTest, DesignTicksAndNamesWithTheirFlags)
{
  Project p;
  p.Road(5, kBlue);
  window->SetColors(RGB(0, 0xDF, 0), RGB(255, 128, 0), RGB(128, 0, 255));
  window->SetQJ3Data(p.surfaces, p.Iterators(), 5, 5, 0.001);
  ASSERT_TRUE(Draw());
  EXPECT_EQ(viewtest::Count(Picture(), RGB(255, 128, 0)), 0);
  ASSERT_TRUE(Draw(0.0, SECTION_FLAG_FEATURE_TICKS | SECTION_FLAG_FEATURE_NAMES));
  // "EP" ticks in colour 2, the centre line's in colour 3, names in white above the points.
  EXPECT_GE(viewtest::Count(Picture(), RGB(255, 128, 0), CRect(128, 0, 133, 300)), 15);
  EXPECT_GE(viewtest::Count(Picture(), RGB(128, 0, 255), CRect(198, 0, 203, 300)), 15);
  EXPECT_GT(viewtest::Count(Picture(), RGB(255, 255, 255), CRect(130, 50, 240, 170)), 0);
  EndViews();
}

TEST_F(MultiSectionWindowTest, ProjectsChangeWhileFramesAreDrawn)
{
  Project a;
  a.Road(3, kBlue);
  a.Plane(4, kYellow, 99.0);
  CGeoSurfaceIterator* aIterators = a.Iterators();
  Project b;
  b.Grid(5, kCyan, 98.0);
  CGeoSurfaceIterator* bIterators = b.Iterators();
  window->SetSteerFeature(geodef_BothSides, L"EP", 0.2);
  for (int i = 0; i < 60; ++i) {
    clock.now += 150;
    CGeoPoint point(1100, 2000, 101);
    window->SetView(&machine, point, 0.0, 0.0, 20.0, SECTION_FLAG_FEATURE_TICKS | SECTION_FLAG_SURFACE_NAMES);
    if (i % 3 == 0)
      window->SetQJ3Data(a.surfaces, aIterators, 3, 3, 0.001);
    else if (i % 3 == 1)
      window->SetQJ3Data(b.surfaces, bIterators, 5, 5, 0.01);
    else
      window->SetQJ3Data({}, nullptr, 0, 0, 0.001);
  }
  ASSERT_TRUE(window->DrawingThread().WaitForFrames(1, kBound));
  // The last project stays until the window's drawing thread has stopped.
  window->DestroyWindow();
  EXPECT_FALSE(window->DrawingThread().IsRunning());
  EndViews();
}

class MultiSectionButtonTest : public viewtest::HostedViewTest {};

TEST_F(MultiSectionButtonTest, SteerLineStandsAtTheLastMatchingFeature)
{
  Project p;
  p.Road(3, kBlue);
  const UINT id = viewtest::Placeholder(frame, 29900, 10, 10, 302, 202);
  auto button = std::make_unique<CMultiSectionViewButton>(frame, id, RGB(0, 0, 0), clock.Source(), 150);
  button->SetQJ3Data(p.surfaces, p.Iterators(), 3, 3, 0.001);
  button->SetSteerFeature(geodef_BothSides, L"EP", 0.0);
  viewtest::MarkMachine machine;
  CGeoPoint point(1100, 2000, 101);
  button->SetView(&machine, point, 0.0, 0.0, 20.0, 0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kBound));
  // The face is 300 wide: "EP" at x 150 - 70 and 150 + 70; the steer pen is the complement of
  // the button's colour (black: white).
  int right = 0, left = 0;
  for (int y : {3, 100, 196}) {
    for (int dx = -1; dx <= 1; ++dx) {
      right += viewtest::FacePixel(*button, 220 + dx, y) == RGB(255, 255, 255);
      left += viewtest::FacePixel(*button, 80 + dx, y) == RGB(255, 255, 255);
    }
  }
  EXPECT_GE(right, 3);
  EXPECT_EQ(left, 0);
}

} // namespace
} // namespace multisection_test
