// The single-surface section window and button on a headless screen and a hand-driven clock:
// the clipper, the steer feature's segment and side rule, the design line of a plane on the rows
// the view transform gives, the machine at its point, a view without a surface, the steer line of
// a road, clicks posted with their world point, the button's text slots, its fitting scale and
// its scale bar.
#include "rigvane/views/SectionViewButton.h"
#include "rigvane/views/SectionWnd.h"

#include "pemvis/tests/FixedUnits.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace sectionview_test {
namespace {

using viewtest::kBound;
constexpr double kPi = 3.14159265358979323846;
constexpr COLORREF kGreen = RGB(0, 0xDF, 0); // the section line before SetColors
constexpr COLORREF kRed = RGB(0xFF, 0, 0);   // the window's steer line and feature ticks
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// ---- Clipping ----

struct ClipCase {
  // Coordinates are window pixels, with y growing downwards. The cx/cy fields hold the line
  // expected after the cut and are read only when result is 1.
  const char* what;
  long x0, y0, x1, y1;
  int result;
  long cx0, cy0, cx1, cy1;
};

// The view is 100 by 50 and its far edges belong to it, so x = 100 and y = 50 are kept while x =
// 101 is outside.
TEST(SectionClip, LinesAreCutAtTheViewEdgesOrRejected)
{
  // Cut points follow the slope of the line. From (-50, 20) to (50, 40) y rises 0.2 per pixel, so
  // at x = 0 it is 30. From (50, 25) to (150, 75) the slope is 0.5, so the line reaches x = 100
  // and y = 50 together, in the corner.
  const ClipCase cases[] = {
      {"inside", 10, 10, 90, 40, 1, 10, 10, 90, 40},
      {"wholly above", 10, -5, 90, -1, 0, 0, 0, 0, 0},
      {"wholly right", 101, 10, 150, 40, 0, 0, 0, 0, 0},
      {"crossing x = 0", -50, 20, 50, 40, 1, 0, 30, 50, 40},
      {"crossing the top", 20, -20, 20, 20, 1, 20, 0, 20, 20},
      {"crossing the bottom and right", 50, 25, 150, 75, 1, 50, 25, 100, 50},
      {"on the far edges", 0, 50, 100, 50, 1, 0, 50, 100, 50},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The clipper changes its four coordinates in place, so it works on copies and the table row
    // stays intact for the comparison.
    long x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(SectionClipLine(x0, y0, x1, y1, 100, 50), c.result);
    if (!c.result) {
      EXPECT_EQ(x0, c.x0); // a rejected line is left as it was
      continue;
    }
    EXPECT_EQ(x0, c.cx0);
    EXPECT_EQ(y0, c.cy0);
    EXPECT_EQ(x1, c.cx1);
    EXPECT_EQ(y1, c.cy1);
  }
  // The outcodes of opposite corners share no bit: above and left gives 9 = 8 + 1, below and right
  // gives 6 = 4 + 2. A line lies wholly beyond one edge only if both its ends have a bit in
  // common.
  EXPECT_EQ(SectionOutCode(-1, -1, 100, 50), 9);
  EXPECT_EQ(SectionOutCode(101, 51, 100, 50), 6);
  // Converting a double outside the int range to int is undefined in C++, so values that are too
  // large must stop at the int limits instead of being cast.
  EXPECT_EQ(SectionPixel(1e300), INT_MAX);
  EXPECT_EQ(SectionPixel(-1e300), INT_MIN);
}

// ---- Steer feature ----

CGeoSection RoadLikeSection()
{
  // The section runs 20 m east from the origin, since geo_nee holds north, east and elevation in
  // that order. The named points lie symmetrically about the middle at station 10.
  CGeoSection s(geo_nee{0, 0, 0}, geo_nee{0, 20, 0});
  // The word carries the side: 0xFFFFFFFF, which is -1 when read as signed, counts as left, while
  // 0 and 1 count as right. The tests below rely on "EP" being there twice, once for each side,
  // and on the last segment having no name.
  const struct {
    double station;
    std::uint32_t word;
    const wchar_t* name;
  } segments[] = {{6.5, 0xFFFFFFFF, L"EP"}, {10, 0, L"CL###"}, {13.5, 1, L"EP"}, {20, 0x10000000, L""}};
  for (const auto& g : segments)
    s.AddSegment(g.station, 100.0, g.word, g.name, geosect_OnSurface, GEO_UNSET, 0.0, false);
  return s;
}

// side is a mask: 1 for left, 2 for right, 3 for both. segment is the expected index from 0, or -1
// when nothing matches.
struct SteerCase {
  const wchar_t* name;
  std::uint32_t side;
  bool first;
  int segment;
};

// Name and side must both match, and first then picks the end from which the match is taken. "EP"
// with side 3 matches segments 0 and 2, giving 0 when first is set and 2 otherwise.
TEST(SectionSteer, SegmentByNameAndSideFirstOrLast)
{
  // Names compare with case, so "ep" finds nothing. "CL###" has word 0 and is found on side 2 but
  // not on side 1. An empty name gives -1 although the last segment is itself unnamed.
  const SteerCase cases[] = {
      {L"EP", 3, false, 2}, {L"EP", 3, true, 0},  {L"EP", 1, false, 0}, {L"EP", 2, false, 2},
      {L"ep", 3, false, -1}, {L"CL###", 2, false, 1}, {L"CL###", 1, false, -1}, {L"", 3, false, -1},
      {L"XX", 3, false, -1},
  };
  const CGeoSection s = RoadLikeSection();
  for (const SteerCase& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString() << " side " << c.side << " first " << c.first);
    EXPECT_EQ(CSectionViewCore::SteerSegment(s, c.name, c.side, c.first), c.segment);
  }
}

// Side 1 is asked for both times. With "CL###" it has to become 2, because a search for the centre
// line on the left gives -1 and no steer line would stand there; "EP" keeps the side it was given.
TEST(SectionSteer, CentreLineAlwaysTakesTheRightSide)
{
  CSectionViewCore core(40.0);
  core.SetSteer(1, L"CL###", 0.0);
  EXPECT_EQ(core.SteerSide(), 2u);
  core.SetSteer(1, L"EP", 0.0);
  EXPECT_EQ(core.SteerSide(), 1u);
}

// ---- The window ----

// A plane z = 100 + kRise * (east - 2000), no perimeter.
constexpr double kRise = 0.1;
// Seen facing north the ground rises to the right, facing south to the left, and facing east the
// section across the view is level. One plane thus tests direction and sign together.
std::unique_ptr<CGeoSurface> EastRisingPlane()
{
  auto* plane = new CGeoPlane;
  // The bearing kPi / 2 is east, and the slope goes in as an angle, hence the atan of the rise.
  // One metre further east the plane is 0.1 m higher.
  plane->SetSlopingPlane(geo_nee{1000, 2000, 100}, kPi / 2, std::atan(kRise), 0.0);
  return std::make_unique<CGeoSurface>(plane, geosurf_Plane);
}

std::unique_ptr<CGeoSurface> StraightRoadNorth()
{
  // The new road is passed on to the CGeoSurface as a raw pointer and is not deleted here.
  auto* road = new CGeoRoad;
  roadtest::StraightRoad(*road, 200.0, 0.0, true);
  return std::make_unique<CGeoSurface>(road, geosurf_Road);
}

// Whether a pixel of `colour` lies within one row of (x, y).
bool NearRow(const CViewBackBuffers& b, int x, int y, COLORREF colour)
{
  // One row of slack on either side allows for the rounding of a sloping line to whole pixels.
  for (int dy = -1; dy <= 1; ++dy)
    if (b.FrontPixel(x, y + dy) == colour)
      return true;
  return false;
}

// A full-height column of `colour` within one pixel of x (checked at the top and bottom rows).
bool ColumnAt(const CViewBackBuffers& b, int x, COLORREF colour)
{
  // Two rows near opposite edges are enough to tell a steer line from a feature tick: a tick some
  // 20 px tall cannot reach both in a window 300 high.
  for (int dx = -1; dx <= 1; ++dx)
    if (b.FrontPixel(x + dx, 2) == colour && b.FrontPixel(x + dx, b.Height() - 2) == colour)
      return true;
  return false;
}

// The machine is a member of the fixture, so it outlives the locals of a test body. The window
// draws it on a thread of its own.
class SectionWndTest : public viewtest::HostedViewTest {
protected:
  // The gtest ASSERT macros need a function returning void, so a failed Host comes back as null
  // and the tests assert the pointer themselves.
  CSectionWnd* MakeWindow(int width = 400, int height = 300)
  {
    // The 150 given here is the interval between views, and Draw moves the clock by the same
    // amount. Change the two together.
    auto* window = new CSectionWnd(clock.Source(), 150);
    if (!Host(window, width, height))
      return nullptr;
    return window;
  }
  // One accepted view and its frame.
  bool Draw(CSectionWnd* window, CGeoPoint point, double heading, double scale = 20.0, std::uint64_t flags = 0)
  {
    // The count is read before SetView. Read afterwards, it could already include the new frame,
    // and the wait would be for one that does not come.
    const unsigned long frames = window->DrawingThread().FrameCount();
    // The clock stands still unless a test moves it, so without this step a second view would not
    // be due.
    clock.now += 150;
    window->SetView(&machine, point, 0.0, heading, scale, flags);
    return window->DrawingThread().WaitForFrames(frames + 1, kBound);
  }

  viewtest::MarkMachine machine;
};

// At 20 px per metre the ground 1 m under the view point lies 20 rows below the centre row 150, on
// row 170. Facing north, x = 250 is 2.5 m further east and 0.25 m higher, which is 5 px, so row
// 165. Facing south, the same column gives row 175.
TEST_F(SectionWndTest, PlaneDesignLineLiesOnTheRowsOfThePlaneAndTheViewTransform)
{
  auto plane = EastRisingPlane();
  CGeoSurfaceIterator iterator(plane.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  window->SetSurfaceData(plane.get(), &iterator);
  // The view point 1 m above the plane at east 2000; 20 px/m; the view centre (200, 150).
  const CGeoPoint point(1000, 2000, 101);
  machine.mark = geo_nee{1000, 2000, 101};
  const struct {
    const char* what;
    double heading;
    double slope; // pixels of y per pixel of x
  } cases[] = {{"facing north", 0.0, -kRise}, {"facing south", kPi, kRise}, {"facing east", kPi / 2, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Draw(window, point, c.heading));
    const CViewBackBuffers& b = window->BackBuffers();
    for (int x : {15, 100, 250, 385}) {
      const int y = static_cast<int>(std::lround(170 + c.slope * (x - 200)));
      EXPECT_TRUE(NearRow(b, x, y, kGreen)) << "x " << x << " y " << y;
      // Six rows higher there must be no green, which shows that a thin line was drawn and not a
      // filled area.
      EXPECT_FALSE(NearRow(b, x, y - 6, kGreen)) << "x " << x;
    }
    // The machine's section picture at the view point: the centre of the view.
    EXPECT_EQ(viewtest::BoundsOf(b, kMagenta, CRect(0, 0, 400, 300)), CRect(197, 147, 204, 154));
  }
  // The window holds the addresses of the plane and the iterator, both locals of this test, so the
  // views are ended before these go out of scope.
  EndViews();
}

TEST_F(SectionWndTest, WithoutAConcreteSurfaceOnlyTheMachineAndTextsAreDrawn)
{
  CGeoSurface empty; // no implementation
  CGeoSurfaceIterator iterator(&empty, 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  CString& text = strings[0];
  text = L"WWW";
  // The red passed here does not show up in the picture: the checks below find white pixels in the
  // text's 100 by 20 rectangle and no red. Any red pixel would therefore come from a steer line or
  // a tick.
  window->SetText(&text, 10, 10, Font(), RGB(255, 0, 0), DT_LEFT | DT_SINGLELINE);
  // A steer feature is set, and ticks are asked for below, so that the missing red is due to the
  // missing surface and not to a feature that was left off.
  window->SetSteerFeature(geodef_BothSides, L"EP", 0.0);
  machine.mark = geo_nee{1000, 2000, 101};
  const struct {
    const char* what;
    CGeoSurface* surface;
    CGeoSurfaceIterator* iterator;
  } cases[] = {{"no surface", nullptr, nullptr}, {"surface of no kind", &empty, &iterator}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetSurfaceData(c.surface, c.iterator);
    ASSERT_TRUE(Draw(window, CGeoPoint(1000, 2000, 101), 0.0, 20.0, SECTION_FLAG_FEATURE_TICKS));
    const CViewBackBuffers& b = window->BackBuffers();
    EXPECT_EQ(viewtest::Count(b, kGreen), 0);
    EXPECT_EQ(viewtest::Count(b, kRed), 0);
    EXPECT_GT(viewtest::Count(b, kMagenta), 0);
    EXPECT_GT(viewtest::Count(b, RGB(255, 255, 255), CRect(10, 10, 110, 30)), 0);
  }
  EndViews();
}

// The view stands on the centre line, so "EP" at 3.5 m is 70 px from column 200, at 130 and 270.
// With both sides allowed the last match wins, which is the right one. "CL###" asked for on the
// left still stands at 200, because the centre line takes the right side.
TEST_F(SectionWndTest, SteerLineStandsAtTheLastSegmentOfItsNameAndSide)
{
  auto road = StraightRoadNorth();
  CGeoSurfaceIterator iterator(road.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  window->SetSurfaceData(road.get(), &iterator);
  // Across the road at station 100: "EP" at 3.5 m left and right, "CL###" on the centre line.
  const struct {
    geodef_RoadSide side;
    const wchar_t* name;
    int x; // -1: no steer line
  } cases[] = {{geodef_BothSides, L"EP", 270}, {geodef_LeftSide, L"EP", 130}, {geodef_RightSide, L"EP", 270},
               {geodef_LeftSide, L"CL###", 200}, {geodef_BothSides, L"XX", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString() << " side " << c.side);
    window->SetSteerFeature(c.side, c.name, 0.0);
    ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, 101), 0.0));
    const CViewBackBuffers& b = window->BackBuffers();
    if (c.x < 0) {
      EXPECT_EQ(viewtest::Count(b, kRed), 0);
      continue;
    }
    EXPECT_TRUE(ColumnAt(b, c.x, kRed));
    // Equal counts mean that the red in the top five rows lies within two columns of the expected
    // place, so no second steer line stands elsewhere.
    EXPECT_EQ(viewtest::Count(b, kRed, CRect(0, 0, 400, 5)), viewtest::Count(b, kRed, CRect(c.x - 2, 0, c.x + 3, 5)));
  }
  EndViews();
}

TEST_F(SectionWndTest, SteerOffsetAtRightAnglesToTheRoadPutsNoLineInView)
{
  auto road = StraightRoadNorth();
  CGeoSurfaceIterator iterator(road.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  window->SetSurfaceData(road.get(), &iterator);
  // The right "EP" is at 3.5 m, column 270. With the offset it is at 4.0 m, and 200 + 4.0 * 20
  // gives column 280.
  window->SetSteerFeature(geodef_RightSide, L"EP", 0.5);
  // Facing north along the road: the offset moves the line 0.5 m (10 px) further.
  ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, 101), 0.0));
  EXPECT_TRUE(ColumnAt(window->BackBuffers(), 280, kRed));
  // Facing east, at right angles to the road (|c| < 0.01): the line leaves the view.
  ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, 101), kPi / 2));
  // The top five rows suffice, as a steer line runs the full height of the window.
  EXPECT_EQ(viewtest::Count(window->BackBuffers(), kRed, CRect(0, 0, 400, 5)), 0);
  EndViews();
}

TEST_F(SectionWndTest, FeatureTicksOnlyWithTheirFlagAndNotAtUnmarkedPoints)
{
  auto road = StraightRoadNorth();
  CGeoSurfaceIterator iterator(road.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  window->SetSurfaceData(road.get(), &iterator);
  // The same view is drawn first without the flag, so the red found afterwards can only come from
  // the ticks.
  ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, 101), 0.0));
  EXPECT_EQ(viewtest::Count(window->BackBuffers(), kRed), 0);
  ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, 101), 0.0, 20.0, SECTION_FLAG_FEATURE_TICKS));
  const CViewBackBuffers& b = window->BackBuffers();
  // Ticks 20 px tall at the three named points (x 130, 200, 270), none at the marked end (x 400).
  for (int x : {130, 200, 270})
    EXPECT_GE(viewtest::Count(b, kRed, CRect(x - 2, 0, x + 3, 300)), 20) << x;
  // The road's end lies 10 m out, at 200 + 200 = 400, one column past the last visible one. The
  // strip takes in the ten columns before it, where part of a tick might still show.
  EXPECT_EQ(viewtest::Count(b, kRed, CRect(390, 0, 400, 300)), 0);
  EndViews();
}

TEST_F(SectionWndTest, FeatureTicksFarAboveOrBelowTheViewStayOutOfIt)
{
  auto road = StraightRoadNorth();
  CGeoSurfaceIterator iterator(road.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  window->SetSurfaceData(road.get(), &iterator);
  // A view point whose height went wrong: the road's features lie across the view as ever, but
  // a million kilometres above or below it, past the int range of window rows.
  const struct {
    const char* what;
    double elevation;
  } cases[] = {{"far above the road", 1e9}, {"far below the road", -1e9}, {"no number", std::nan("")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Draw(window, CGeoPoint(1100, 2000, c.elevation), 0.0, 20.0, SECTION_FLAG_FEATURE_TICKS));
    EXPECT_EQ(viewtest::Count(window->BackBuffers(), kRed), 0);
  }
  EndViews();
}

TEST_F(SectionWndTest, ClickPostsTheWindowPointAndTheWorldPointUnderIt)
{
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  // A view has to be drawn first, since its point, heading and scale turn a pixel into a world
  // point.
  ASSERT_TRUE(Draw(window, CGeoPoint(1000, 2000, 101), 0.0));
  // The posted numbers lie above WM_APP, which is 0x8000. A mouse move is posted only while the
  // left button is held, as the move without keys further down shows.
  const struct {
    UINT mouse;
    WPARAM keys;
    UINT posted;
  } cases[] = {{WM_LBUTTONDOWN, MK_LBUTTON, 0x805A}, {WM_MOUSEMOVE, MK_LBUTTON, 0x805B}, {WM_RBUTTONDOWN, 0, 0x805C}};
  for (const auto& c : cases) {
    ::SendMessage(window->GetSafeHwnd(), c.mouse, c.keys, MAKELPARAM(300, 100));
    MSG msg{};
    ASSERT_TRUE(viewtest::TakePosted(frame->GetSafeHwnd(), c.posted, msg));
    // The message carries two addresses and no values, so they are read here, while the window
    // still exists.
    const auto* point = reinterpret_cast<const POINT*>(msg.wParam);
    const auto* world = reinterpret_cast<const geo_nee*>(msg.lParam);
    ASSERT_TRUE(point && world);
    EXPECT_EQ(point->x, 300);
    EXPECT_EQ(point->y, 100);
    // Pixel (300, 100) is 100 px right of the centre and 50 px above it. At 20 px per metre that
    // is 5 m east and 2.5 m up from (1000, 2000, 101). North stays as it was because the view
    // faces north.
    EXPECT_NEAR(world->east, 2005.0, 1e-9);
    EXPECT_NEAR(world->north, 1000.0, 1e-9);
    EXPECT_NEAR(world->elev, 103.5, 1e-9);
  }
  ::SendMessage(window->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
  MSG msg{};
  EXPECT_FALSE(viewtest::TakePosted(frame->GetSafeHwnd(), 0x805B, msg));
  EXPECT_NEAR(window->PixelsToMeters(50), 2.5, 1e-12);
  EndViews();
}

TEST_F(SectionWndTest, TextsArePlacedVerticallyToo)
{
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  CString& text = strings[0];
  text = L"A";
  // A text box is 100 by 20 and is placed about the point (300, 50) by its format. With DT_CENTER
  // and DT_VCENTER the rectangle has twice that size, 200 by 40, with the point in its middle.
  const struct {
    UINT format;
    CRect rect;
  } cases[] = {{DT_LEFT, CRect(300, 50, 400, 70)},
               {DT_RIGHT | DT_BOTTOM, CRect(200, 30, 300, 50)},
               {DT_CENTER | DT_VCENTER, CRect(200, 30, 400, 70)}};
  for (const auto& c : cases) {
    CSectionWnd::sw_text record;
    // SetText returns the number of the slot it filled, and GetTextRecord takes that number to
    // read the placed rectangle.
    ASSERT_TRUE(window->GetTextRecord(window->SetText(&text, 300, 50, nullptr, 0, c.format), record));
    EXPECT_EQ(record.rect, c.rect);
  }
  EndViews();
}

// The setters are called here while the window's thread may be drawing, without waiting for a
// frame in between. The pictures are not checked; what counts is that both threads get through.
TEST_F(SectionWndTest, OwnerSettersRunWhileFramesAreDrawn)
{
  auto road = StraightRoadNorth();
  CGeoSurfaceIterator iterator(road.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  CString* texts = strings;
  for (int i = 0; i < 4; ++i)
    texts[i] = CString(static_cast<wchar_t>(L'a' + i));
  for (int i = 0; i < 60; ++i) {
    clock.now += 150;
    CGeoPoint point(1100, 2000 + 0.01 * i, 101);
    window->SetView(&machine, point, 0.0, 0.0, 20.0, SECTION_FLAG_FEATURE_TICKS);
    // Surface and iterator come and go together, every third round with null for both, so the
    // window is not given one without the other.
    window->SetSurfaceData(i % 3 ? road.get() : nullptr, i % 3 ? &iterator : nullptr);
    window->SetSteerFeature(i % 2 ? geodef_LeftSide : geodef_RightSide, i % 2 ? L"EP" : L"CL###", 0.1 * (i % 4));
    window->SetColors(RGB(0, i, 0), RGB(i, 0, 0), RGB(0, 0, i));
    window->SetMapBkColor(i % 2 ? RGB(255, 255, 255) : 0);
    // The periodic RemoveAllText keeps the number of texts small: at most seven are added between
    // two removals.
    window->SetText(&texts[i % 4], i, i, Font(), 0, DT_LEFT);
    if (i % 7 == 0)
      window->RemoveAllText();
  }
  clock.now += 150;
  window->DrawingThread().WaitForFrames(1, kBound);
  // How many of the 60 views get a frame depends on thread timing, so only one is asked for.
  EXPECT_GE(window->DrawingThread().FrameCount(), 1u);
  EndViews();
}

// Destruction has to wait for a running frame, because that frame still uses the window's buffers
// and the machine. The gate holds the frame inside the machine's drawing so that the two are
// certain to overlap.
TEST_F(SectionWndTest, DestroyingTheWindowDuringAFrameWaitsForIt)
{
  viewtest::Gate gate;
  machine.gate = &gate;
  CSectionWnd* window = MakeWindow();
  ASSERT_NE(window, nullptr);
  gate.Close();
  CGeoPoint point(1000, 2000, 101);
  // SetView is called directly because Draw waits for a finished frame, and this one cannot finish
  // while the gate is closed.
  window->SetView(&machine, point, 0.0, 0.0, 20.0, 0);
  ASSERT_TRUE(gate.WaitEntered(1));
  // Let the frame go once the stop has begun; the destruction returns only after it.
  std::thread opener([&] {
    while (window->DrawingThread().IsRunning())
      std::this_thread::yield();
    gate.Open();
  });
  window->DestroyWindow();
  opener.join();
  // Only the window handle is gone after DestroyWindow. The C++ object is still there, so its
  // thread can be asked for its state.
  EXPECT_EQ(window->DrawingThread().FrameCount(), 1u);
  EXPECT_FALSE(window->DrawingThread().IsDrawing());
  // The gate is a local while the machine belongs to the fixture, so the pointer is cleared before
  // the gate goes out of scope.
  machine.gate = nullptr;
  EndViews();
}

// ---- The button ----

class SectionButtonTest : public viewtest::HostedViewTest {
protected:
  // Width and height are those of the control. The face drawn on is smaller by one pixel on each
  // side: a control of 302 by 202 has a face of 300 by 200.
  std::unique_ptr<CSectionViewButton> MakeButton(int width = 300, int height = 200)
  {
    const UINT id = viewtest::Placeholder(frame, 29700, 10, 10, width, height);
    return std::make_unique<CSectionViewButton>(frame, id, RGB(0, 0, 0), clock.Source(), 150);
  }
};

TEST_F(SectionButtonTest, ThirtyTextSlotsThenMinusOneAndSlotZeroAfterRemoval)
{
  auto button = MakeButton();
  CString& text = strings[0];
  text = L"t";
  // Slots are handed out in order from 0, so the last valid one is 29 and index 30 is already out
  // of range.
  for (int i = 0; i < SECTION_BUTTON_TEXT_SLOTS; ++i)
    ASSERT_EQ(button->SetText(&text, 300, 50, nullptr, 0, DT_RIGHT | DT_BOTTOM), i);
  EXPECT_EQ(button->SetText(&text, 0, 0, nullptr, 0, 0), -1);
  CRect rect;
  ASSERT_TRUE(button->GetTextRect(29, rect));
  EXPECT_EQ(rect, CRect(200, 50, 300, 70)); // no vertical placement on the button
  EXPECT_FALSE(button->GetTextRect(30, rect));
  EXPECT_EQ(button->GetText(3), CString(L"t"));
  // An index out of range gives an empty string, the same answer as a slot that was cleared.
  EXPECT_EQ(button->GetText(30), CString());
  button->RemoveAllText();
  EXPECT_EQ(button->GetText(0), CString());
  EXPECT_EQ(button->SetText(&text, 0, 0, nullptr, 0, 0), 0);
}

// The scale is a quarter of the control's height divided by the distance to the surface. The
// quarter is taken in whole pixels: 202 / 4 is 50, and 50 / 2 m gives 25, where 50.5 would give
// 25.25.
TEST_F(SectionButtonTest, FittingScaleFromTheHeightAboveTheSurface)
{
  auto plane = EastRisingPlane();
  CGeoSurfaceIterator iterator(plane.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  auto button = MakeButton(300, 202); // the control is 202 high
  CGeoPoint above(1000, 2000, 100.003);
  EXPECT_EQ(button->CalcMaxViewOfSectionWnd(above), 1.0); // no iterator yet
  button->SetSurfaceData(plane.get(), &iterator);
  // At 3 mm above the plane that quotient would be about 16667, so the result is held at 66.
  EXPECT_EQ(button->CalcMaxViewOfSectionWnd(above), 66.0);
  CGeoPoint twoMetres(1000, 2000, 102.0);
  EXPECT_DOUBLE_EQ(button->CalcMaxViewOfSectionWnd(twoMetres), 25.0); // (202 / 4) / 2
  CGeoPoint below(1000, 2000, 98.0);
  // The sign of the distance does not matter: 2 m below the plane gives the same scale as 2 m
  // above.
  EXPECT_DOUBLE_EQ(button->CalcMaxViewOfSectionWnd(below), 25.0);
}

// A machine whose primary point of interest lies 1 m ahead of its origin.
class PoiMachine : public viewtest::MarkMachine {
public:
  using CMachine::PrimaryPointOfInterest;
  // The point is given in the body frame, 1 m along the body's north axis. The test's body frame
  // then moves it to north 201.
  bool PrimaryPointOfInterest(CGeoPoint& point, bool) override
  {
    point.SetGrid(1.0, 0.0, 0.0);
    return true;
  }
  double DrawingBearing() override { return 0.25; }
};

TEST_F(SectionButtonTest, MachineFormTakesThePointOfInterestShiftedAcrossTheBody)
{
  auto button = MakeButton();
  PoiMachine machine;
  // The body frame: a plain shift of 100 m east, 200 m north and 10 m up.
  machine.Body().Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, 100.0, 200.0, 10.0, 1.0, 0.0, 0.0);
  // The shift acts across the body: 100 + 2 gives east 102 and 100 - 1.5 gives 98.5, with north
  // staying at 201. SECTION_UNSET takes the machine's DrawingBearing of 0.25, whereas 0.0 is a
  // real heading and is kept.
  const struct {
    double shift, heading, north, east, expectedHeading;
  } cases[] = {{2.0, SECTION_UNSET, 201.0, 102.0, 0.25}, {-1.5, 1.0, 201.0, 98.5, 1.0}, {0.0, 0.0, 201.0, 100.0, 0.0}};
  for (const auto& c : cases) {
    clock.now += 150;
    button->SetView(&machine, 20.0, c.shift, 0.0, c.heading, 0);
    const SectionViewRequest request = button->Request();
    EXPECT_NEAR(request.point.north, c.north, 1e-9) << c.shift;
    EXPECT_NEAR(request.point.east, c.east, 1e-9) << c.shift;
    EXPECT_NEAR(request.point.elev, 10.0, 1e-9);
    EXPECT_EQ(request.heading, c.expectedHeading);
    EXPECT_EQ(request.scale, 20.0);
  }
  // Locals are destroyed in reverse order, so the machine would go before the button that was
  // given its address. Destroying the button's window first avoids that.
  button->Destroy();
}

// The bar is 100 px long, so its length in metres is 100 / scale: 40 gives 2.5 and 200 gives 0.50.
// A length of 1 m still has two decimals and one of 10 m still has one, while 20 m has none.
TEST(SectionScaleBar, LabelDecimalsFollowTheLength)
{
  pemvistest::FixedUnits units;
  const struct {
    double scale;
    const wchar_t* text;
  } cases[] = {{40.0, L"2.5m"}, {5.0, L"20m"}, {200.0, L"0.50m"}, {100.0, L"1.00m"}, {10.0, L"10.0m"}};
  for (const auto& c : cases)
    EXPECT_EQ(SectionScaleBarText(c.scale), CString(c.text)) << c.scale;
}

// A frame shows the section calculated in the update before it, so the design line appears one
// view late. The machine and the scale bar do not lag like that.
TEST_F(SectionButtonTest, FaceShowsTheSectionOfThePreviousUpdateAndTheScaleBar)
{
  auto plane = EastRisingPlane();
  CGeoSurfaceIterator iterator(plane.get(), 0.0, CGeoSurfaceIterator::kNeverReassess, 0.001, false, false);
  auto button = MakeButton(302, 202); // a face of 300 x 200
  ASSERT_EQ(button->FaceWidth(), 300);
  button->SetSurfaceData(plane.get(), &iterator);
  button->ShowScaleBar(true);
  viewtest::MarkMachine machine;
  machine.mark = geo_nee{1000, 2000, 101};
  CGeoPoint point(1000, 2000, 101);
  button->SetView(&machine, point, 0.0, 0.0, 20.0, 0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kBound));
  // The first frame draws the section copied before the first calculation: none.
  EXPECT_NE(viewtest::FacePixel(*button, 150, 120), kGreen);
  EXPECT_EQ(viewtest::FacePixel(*button, 150, 100), kMagenta);
  clock.now += 150;
  button->SetView(&machine, point, 0.0, 0.0, 20.0, 0);
  // The wait is for the total count of frames, so 2 means the frame of the second view.
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(2, kBound));
  // y = 100 - 20 * (z - 101) with z = 100 at x = 150: row 120.
  bool green = false;
  for (int dy = -1; dy <= 1; ++dy)
    green = green || viewtest::FacePixel(*button, 150, 120 + dy) == kGreen;
  EXPECT_TRUE(green);
  // The scale bar in the complement of the button's background (dark: white).
  EXPECT_EQ(viewtest::FacePixel(*button, 60, 15), RGB(255, 255, 255));
  EXPECT_EQ(viewtest::FacePixel(*button, 10, 12), RGB(255, 255, 255));
  EXPECT_NEAR(button->PixelsToMeters(40), 2.0, 1e-12);
}

} // namespace
} // namespace sectionview_test
