// The machine profile views: the button's ten text slots, its throttle and the section of a
// held-back request; the window's throttle through the shared drawing thread, its compass,
// its profile line and what it draws without a surface, the view transform (the position at the centre, ahead to the right,
// up the screen), window points back to the section plane, clipping, the text rectangles of the
// window and the button, the compass place and arrow, and the section line.
#include "rigvane/views/ProfileGeometry.h"
#include "rigvane/views/ProfileViewButton.h"
#include "rigvane/views/ProfileWnd.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Window position of a point `ahead` metres along the bearing and `up` metres above the position.
POINT AheadAndUp(CGeo7PTrans& trans, const geo_nee& position, double bearing, double ahead, double up)
{
  geo_nee p;
  geo_grid_follow3(position, bearing, ahead, up, p);
  return ProfileWorldToWindow(trans, p);
}

TEST(ProfileGeometry, ThePositionSitsAtTheCentreAheadIsRightAndHigherIsUp)
{
  const geo_nee position{5000.0, 2000.0, 120.0};
  struct Case {
    double bearing, scale;
    int width, height;
  } cases[] = {{0.0, 10.0, 400, 300}, {kPi / 3, 4.0, 400, 300}, {-2.5, 25.0, 201, 99}, {kPi, 7.5, 640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bearing " << c.bearing << " scale " << c.scale);
    CGeo7PTrans trans;
    ProfileSetViewTransform(trans, position, c.bearing, c.scale, c.width, c.height);
    const POINT centre = AheadAndUp(trans, position, c.bearing, 0.0, 0.0);
    EXPECT_NEAR(centre.x, c.width / 2.0, 1.0);
    EXPECT_NEAR(centre.y, c.height / 2.0, 1.0);
    const POINT ahead = AheadAndUp(trans, position, c.bearing, 10.0, 0.0);
    EXPECT_NEAR(ahead.x, c.width / 2.0 + 10.0 * c.scale, 1.0);
    EXPECT_NEAR(ahead.y, c.height / 2.0, 1.0);
    const POINT up = AheadAndUp(trans, position, c.bearing, -4.0, 3.0);
    EXPECT_NEAR(up.x, c.width / 2.0 - 4.0 * c.scale, 1.0);
    EXPECT_NEAR(up.y, c.height / 2.0 - 3.0 * c.scale, 1.0);
    // Sideways from the line does not move the point on the screen.
    geo_nee side;
    geo_grid_follow3(position, c.bearing + kPi / 2, 6.0, 0.0, side);
    const POINT aside = ProfileWorldToWindow(trans, side);
    EXPECT_NEAR(aside.x, centre.x, 1.0);
    EXPECT_NEAR(aside.y, centre.y, 1.0);
  }
}

// A point to window and back is the point projected into the section plane, within a pixel.
TEST(ProfileGeometry, APointToTheWindowAndBackLiesInTheSectionPlaneWithinAPixel)
{
  const geo_nee position{1000.0, 3000.0, 50.0};
  const double bearing = 0.7, scale = 8.0;
  CGeo7PTrans trans;
  ProfileSetViewTransform(trans, position, bearing, scale, 300, 200);
  const struct {
    double ahead, across, up;
  } points[] = {{0, 0, 0}, {5.3, 0, 1.7}, {-12.2, 3.0, -4.4}, {17.9, -8.0, 9.05}};
  for (const auto& q : points) {
    SCOPED_TRACE(testing::Message() << q.ahead << " " << q.across << " " << q.up);
    geo_nee along, p;
    geo_grid_follow3(position, bearing, q.ahead, q.up, along);
    geo_grid_follow3(along, bearing + kPi / 2, q.across, 0.0, p);
    const geo_nee back = ProfileWindowToWorld(trans, ProfileWorldToWindow(trans, p));
    // The projection: the point along the line, at its elevation.
    const double pixel = 1.0 / scale;
    EXPECT_NEAR(back.north, along.north, 1.5 * pixel);
    EXPECT_NEAR(back.east, along.east, 1.5 * pixel);
    EXPECT_NEAR(back.elev, along.elev, 1.5 * pixel);
    // The result lies in the plane: no distance across the line.
    const double across = -(back.north - position.north) * std::sin(bearing) +
                          (back.east - position.east) * std::cos(bearing);
    EXPECT_NEAR(across, 0.0, 1e-6);
  }
}

TEST(ProfileGeometry, TheSectionLineRunsHalfTheViewEitherSideAtThePositionsElevation)
{
  const geo_nee position{100.0, 200.0, 30.0};
  geo_nee start, end;
  ProfileSectionLine(position, kPi / 2, 20.0, start, end);
  EXPECT_NEAR(start.east, 180.0, 1e-9);
  EXPECT_NEAR(start.north, 100.0, 1e-9);
  EXPECT_NEAR(end.east, 220.0, 1e-9);
  EXPECT_NEAR(end.north, 100.0, 1e-9);
  EXPECT_EQ(start.elev, 30.0);
  EXPECT_EQ(end.elev, 30.0);
}

TEST(ProfileGeometry, ClippingKeepsTheVisiblePartAndDropsLinesOutsideOneSide)
{
  struct Case {
    const char* name;
    int x0, y0, x1, y1;
    int visible;
    int cx0, cy0, cx1, cy1;
  } cases[] = {
      {"inside", 10, 10, 90, 40, 1, 10, 10, 90, 40},
      {"both above", 10, -5, 90, -50, 0, 10, -5, 90, -50},
      {"both left", -1, 10, -20, 40, 0, -1, 10, -20, 40},
      {"both below", 10, 51, 90, 60, 0, 10, 51, 90, 60},
      {"across the top", 50, -50, 50, 25, 1, 50, 0, 50, 25},
      {"across the right", 50, 25, 150, 25, 1, 50, 25, 100, 25},
      {"through the view", -100, 25, 200, 25, 1, 0, 25, 100, 25},
      {"diagonal truncates", 0, 0, 200, 100, 1, 0, 0, 100, 50},
      {"edges are inside", 0, 0, 100, 50, 1, 0, 0, 100, 50},
      {"corner to corner outside", -10, 60, 110, -10, 1, 7, 50, 92, 0},
      {"far outside", -2000000000, 25, 2000000000, 25, 1, 0, 25, 100, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(ProfileClipLine(x0, y0, x1, y1, 100, 50), c.visible);
    EXPECT_EQ(x0, c.cx0);
    EXPECT_EQ(y0, c.cy0);
    EXPECT_EQ(x1, c.cx1);
    EXPECT_EQ(y1, c.cy1);
  }
  EXPECT_EQ(ProfileOutCode(-1, -1, 100, 50), profile_Left | profile_Top);
  EXPECT_EQ(ProfileOutCode(101, 51, 100, 50), profile_Right | profile_Bottom);
}

TEST(ProfileGeometry, TextRectanglesFollowTheFormatTheWindowBothWaysTheButtonAcrossOnly)
{
  struct Case {
    UINT format;
    CRect window, button;
  } cases[] = {
      {DT_LEFT, CRect(200, 100, 300, 120), CRect(200, 100, 300, 120)},
      {DT_RIGHT, CRect(100, 100, 200, 120), CRect(100, 100, 200, 120)},
      {DT_CENTER, CRect(100, 100, 300, 120), CRect(100, 100, 300, 120)},
      {DT_BOTTOM, CRect(200, 80, 300, 100), CRect(200, 100, 300, 120)},
      {DT_VCENTER | DT_RIGHT, CRect(100, 80, 200, 120), CRect(100, 100, 200, 120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(ProfileWindowTextRect(200, 100, c.format), c.window);
    EXPECT_EQ(ProfileButtonTextRect(200, 100, c.format), c.button);
  }
}

TEST(ProfileGeometry, TheCompassMovesToTheRightEdgeWhenReversedAndItsArrowTurnsAgainstTheBearing)
{
  EXPECT_EQ(ProfileCompassLeft(600, 0), 8);
  EXPECT_EQ(ProfileCompassLeft(600, kProfileCompassInset), 134);
  EXPECT_EQ(ProfileCompassLeft(600, kProfileReversed), 456);
  EXPECT_EQ(ProfileCompassLeft(600, kProfileReversed | kProfileCompassInset), 456);
  POINT arrow[7];
  ProfileCompassArrow(8, 0.0, arrow);
  EXPECT_EQ(arrow[0].x, 48);
  EXPECT_EQ(arrow[0].y, 59);
  EXPECT_EQ(arrow[6].x, 28); // the left barb at -20
  // A quarter turn: the tip (0, -35) goes to (-35, 0) about the centre (48, 94).
  ProfileCompassArrow(8, kPi / 2, arrow);
  EXPECT_EQ(arrow[0].x, 48 - 35);
  EXPECT_NEAR(arrow[0].y, 94, 1);
}

// ---- Drawing far off the view ----

// A view of 400 x 300 zoomed in to a millimetre a pixel (1000 px/m), looking north about
// (1000, 2000, 100): the position at (200, 150).
class ProfileDrawing : public testing::Test {
protected:
  static constexpr COLORREF kInk = RGB(255, 255, 0);
  const geo_nee position{1000.0, 2000.0, 100.0};

  void SetUp() override { ProfileSetViewTransform(trans, position, 0.0, 1000.0, 400, 300); }
  // The world point `ahead` metres north of the position and `up` metres above it.
  geo_nee At(double ahead, double up) const
  {
    return geo_nee{position.north + ahead, position.east, position.elev + up};
  }
  // Whether the ink lies within a pixel of (x, y).
  bool InkNear(int x, int y) const
  {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (canvas.Is(x + dx, y + dy, kInk))
          return true;
    return false;
  }
  // The rows between top and bottom (excluded) with ink within a pixel of column x.
  int InkRowsAbout(int x, int top, int bottom) const
  {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      n += canvas.Is(x - 1, y, kInk) || canvas.Is(x, y, kInk) || canvas.Is(x + 1, y, kInk);
    return n;
  }

  CGeo7PTrans trans;
  drawtest::Canvas canvas{400, 300, RGB(0, 0, 0)};
  CPen pen{PS_SOLID, 1, kInk};
};

// A line from the position to a point 3,000 km off (3e9 px, past the int range) runs toward that
// point, not toward the side its wrapped-round pixels lie on.
TEST_F(ProfileDrawing, AWorldLineToAPointFarOffRunsTowardIt)
{
  const struct {
    const char* what;
    double ahead, up;
    POINT on, off; // a pixel on the line, and its mirror about the position
  } cases[] = {
      {"far ahead", 3e6, 0.0, {350, 150}, {50, 150}},
      {"far behind", -3e6, 0.0, {50, 150}, {350, 150}},
      {"far below", 0.0, -3e6, {200, 280}, {200, 20}},
      {"far above", 0.0, 3e6, {200, 20}, {200, 280}},
      {"far ahead and below", 3e6, -3e6, {300, 250}, {100, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    canvas.Dc()->FillSolidRect(0, 0, 400, 300, RGB(0, 0, 0));
    CPen* old = canvas.Dc()->SelectObject(&pen);
    ProfileDrawWorldLine(*canvas.Dc(), trans, At(0.0, 0.0), At(c.ahead, c.up), 400, 300);
    canvas.Dc()->SelectObject(old);
    EXPECT_TRUE(InkNear(c.on.x, c.on.y));
    EXPECT_FALSE(InkNear(c.off.x, c.off.y));
  }
}

// A surface's profile with a vertex 3,000 km below the position (a wild elevation, past the int
// range of window rows): the lines to and from it run down out of the view, never up across it.
TEST_F(ProfileDrawing, ASurfaceProfileToAVertexFarBelowRunsDownOutOfTheView)
{
  const struct {
    const char* what;
    geosect_SegmentType toFar; // the piece ending at the far vertex
  } cases[] = {{"on the surface", geosect_OnSurface}, {"after a gap", geosect_Gap}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // From 0.2 m behind the position (x 0) to 0.2 m ahead (x 400), 0.1 m a piece, level with the
    // position but for the vertex at station 0.2 (x 200).
    CGeoSection section;
    section.Set(At(-0.2, 0.0), At(0.2, 0.0), L"");
    const double elevations[] = {100.0, 100.0 - 3e6, 100.0, 100.0};
    for (int n = 0; n < 4; ++n) {
      const geosect_SegmentType type = n == 1 ? c.toFar : geosect_OnSurface;
      section.Segments().push_back(geosect_Segment{0.1 * (n + 1), elevations[n], 0, L"", type});
    }
    canvas.Dc()->FillSolidRect(0, 0, 400, 300, RGB(0, 0, 0));
    CPen* old = canvas.Dc()->SelectObject(&pen);
    ProfileDrawSection(*canvas.Dc(), trans, section, 100.0);
    canvas.Dc()->SelectObject(old);
    // Level on row 150 up to x 100 and from x 300.
    EXPECT_TRUE(InkNear(50, 150));
    EXPECT_TRUE(InkNear(350, 150));
    // Down from (300, 150) toward the far vertex; down from (100, 150) too unless a gap leads there.
    EXPECT_GT(InkRowsAbout(300, 160, 300), 100);
    EXPECT_EQ(InkRowsAbout(300, 0, 140), 0);
    EXPECT_EQ(InkRowsAbout(100, 0, 140), 0);
    if (c.toFar == geosect_OnSurface)
      EXPECT_GT(InkRowsAbout(100, 160, 300), 100);
    else
      EXPECT_EQ(InkRowsAbout(100, 160, 300), 0);
  }
}

// ---- The window ----

using viewstest::ColourBox;

using viewstest::HandClock;
using viewstest::kMachineColour;
using viewstest::ProfileTestMachine;

using viewstest::kFrameWait;
constexpr COLORREF kProfileGreen = RGB(0, 223, 0);
using viewstest::kWhiteBackground;

class ProfileWindow : public viewstest::MachineViewHost {
protected:
  void TearDown() override
  {
    for (auto& view : views)
      if (::IsWindow(view->m_hWnd))
        view->DestroyWindow();
    views.clear();
    MachineViewHost::TearDown();
  }
  CProfileWnd* Make(int width = 600, int height = 300)
  {
    views.push_back(std::make_unique<CProfileWnd>(clock.Source()));
    CProfileWnd* view = views.back().get();
    EXPECT_TRUE(view->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), frame, 4000));
    return view;
  }
  void Request(CProfileWnd& view, std::uint64_t flags = 0, double elevation = 100.0)
  {
    CGeoPoint p(geo_nee{1050.0, 2000.0, elevation});
    view.SetView(machine.get(), p, 0.0, 0.0, 10.0, flags);
  }
  // Every front-buffer pixel of a colour, as a bounding box.
  static ColourBox Box(const CProfileWnd& view, COLORREF colour) { return viewstest::FrontBox(view.BackBuffers(), colour); }

  std::vector<std::unique_ptr<CProfileWnd>> views;
};

// Requests inside the throttle window are put off to its end and drawn then with the latest
// view; a request at 150 ms or later draws at once.
TEST_F(ProfileWindow, ASecondRequestInsideTheThrottleWindowDrawsOnlyAtItsEndWithTheLatestView)
{
  struct Case {
    std::uint64_t gap;
    bool putOff;
  } cases[] = {{100, true}, {149, true}, {150, false}, {400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    CProfileWnd* view = Make();
    clock.now = 1000;
    Request(*view);
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
    clock.now += c.gap;
    Request(*view, kProfileCompass);
    if (c.putOff) {
      EXPECT_TRUE(view->DrawingThread().HasDeferred());
      EXPECT_EQ(view->DrawingThread().FrameCount(), 1u);
      clock.now = 1150;
      view->DrawingThread().CheckDeferred();
    }
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(2, kFrameWait));
    // The second frame shows the second request: its compass.
    EXPECT_GT(Box(*view, kWhiteBackground).count, 0);
  }
}

// A scale of 0, below 0 or not finite would stretch the section line without end: such a request
// is refused, and the view keeps drawing the requests around it.
TEST_F(ProfileWindow, ARequestWithoutAUsableScaleIsRefused)
{
  CProfileWnd* view = Make();
  CProfileViewButton button(frame, Placeholder(10, 400, 202, 102), RGB(0, 0, 64), clock.Source());
  CGeoPoint p(geo_nee{1050.0, 2000.0, 100.0});
  for (double scale : {0.0, -10.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(scale);
    clock.now += 150;
    view->SetView(machine.get(), p, 0.0, 0.0, scale, 0);
    button.SetView(machine.get(), p, scale, 0);
    EXPECT_FALSE(view->DrawingThread().HasDeferred());
    EXPECT_EQ(view->DrawingThread().FrameCount(), 0u);
    EXPECT_EQ(button.DrawingThread().FrameCount(), 0u);
  }
  clock.now += 150;
  Request(*view);
  button.SetView(machine.get(), p, 10.0, 0);
  EXPECT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  EXPECT_TRUE(button.DrawingThread().WaitForFrames(1, kFrameWait));
}

TEST_F(ProfileWindow, ARequestWhileTheThreadDrawsAddsNoFrame)
{
  CProfileWnd* view = Make();
  machine->gate.Close();
  Request(*view);
  ASSERT_TRUE(machine->gate.WaitEntered(1));
  clock.now += 200;
  Request(*view);
  machine->gate.Open();
  ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  EXPECT_EQ(view->DrawingThread().FrameCount(), 1u);
  EXPECT_EQ(machine->drawn.load(), 1);
}

TEST_F(ProfileWindow, FlagBitZeroMovesTheCompassToTheRightEdge)
{
  struct Case {
    std::uint64_t flags;
    int left;
  } cases[] = {{kProfileCompass, 8}, {kProfileCompass | kProfileCompassInset, 134},
               {kProfileCompass | kProfileReversed, 600 - 144}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CProfileWnd* view = Make(600, 300);
    Request(*view, c.flags);
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
    const ColourBox box = Box(*view, kWhiteBackground);
    EXPECT_NEAR(box.left, c.left, 1);
    EXPECT_NEAR(box.right, c.left + 80, 1);
    EXPECT_NEAR(box.top, 54, 1);
    EXPECT_NEAR(box.bottom, 134, 1);
  }
}

// Without a surface the window draws the machine and its texts and no profile line; with a plane
// the line lies on the rows the plane gives, one frame after the request (the section of a cycle
// is drawn in the next).
TEST_F(ProfileWindow, WithoutASurfaceOnlyTheMachineAndTextsShowAndAPlaneDrawsOnItsRows)
{
  CProfileWnd* view = Make(600, 300);
  CString label = L"Cut 0.25";
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(view->SetText(&label, 20 + 40 * i, 250, nullptr, kWhiteBackground, DT_LEFT), i);
  EXPECT_EQ(view->SetText(&label, 480, 20, nullptr, kWhiteBackground, DT_LEFT), 11); // any number
  Request(*view);
  ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  EXPECT_EQ(Box(*view, kProfileGreen).count, 0);
  const ColourBox red = Box(*view, kMachineColour);
  EXPECT_NEAR(red.left, 296, 1);
  EXPECT_NEAR(red.top, 146, 1);
  const ColourBox text = Box(*view, kWhiteBackground);
  EXPECT_GE(text.top, 20);
  EXPECT_GT(text.count, 0);

  // z = 98 + 0.1 (north - 1050): the machine stands 2 m above the plane, looking north.
  CGeoSurface surface(viewstest::PlaneTIN(900.0, 1900.0, 1200.0, 2100.0, 83.0, 0.1, 0.0), geosurf_TIN);
  CGeoSurfaceIterator iterator;
  iterator.Set(&surface);
  view->SetSurfaceData(&surface, &iterator);
  view->RemoveAllText();
  for (int i = 0; i < 2; ++i) {
    clock.now += 150;
    Request(*view);
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(2 + i, kFrameWait));
  }
  // y = 150 + 10 * 2 - 0.1 (x - 300).
  for (int x : {20, 100, 250, 420, 580}) {
    SCOPED_TRACE(x);
    const int row = static_cast<int>(std::lround(170.0 - 0.1 * (x - 300)));
    int hits = 0;
    for (int y = row - 2; y <= row + 2; ++y)
      hits += view->BackBuffers().FrontPixel(x, y) == kProfileGreen;
    EXPECT_GT(hits, 0);
    EXPECT_NE(view->BackBuffers().FrontPixel(x, row - 6), kProfileGreen);
    EXPECT_NE(view->BackBuffers().FrontPixel(x, row + 6), kProfileGreen);
  }
  view->SetSurfaceData(nullptr, nullptr);
  view->DestroyWindow();
}

// The range pole's point of interest is marked by a cross; a point far off the view (past the int
// range of window pixels) or one without a number has no cross in it.
TEST_F(ProfileWindow, ThePointOfInterestCrossOfAPointFarOffTheViewIsLeftOut)
{
  CProfileWnd* view = Make(600, 300);
  machine->stringId = 13835; // the range pole
  machine->hasPoi = true;
  const double nan = std::nan("");
  const struct {
    const char* what;
    geo_nee poi;
    bool drawn;
  } cases[] = {
      {"near", {1051.0, 2000.0, 99.0}, true},
      {"far ahead", {1050.0 + 1e9, 2000.0, 100.0}, false},
      {"far behind", {1050.0 - 1e9, 2000.0, 100.0}, false},
      {"far above", {1050.0, 2000.0, 1e9}, false},
      {"far below", {1050.0, 2000.0, -1e9}, false},
      {"no number ahead", {nan, 2000.0, 100.0}, false},
      {"no number for its height", {1050.0, 2000.0, nan}, false},
  };
  unsigned long frames = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine->poi = c.poi;
    clock.now += 150;
    Request(*view);
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(++frames, kFrameWait));
    const ColourBox cross = Box(*view, RGB(255, 255, 255));
    if (c.drawn) {
      EXPECT_NEAR(cross.left, 290, 2);
      EXPECT_NEAR(cross.right, 330, 2);
    } else {
      EXPECT_EQ(cross.count, 0);
    }
  }
}

// ---- The button ----

class ProfileButton : public ProfileWindow {
protected:
  void TearDown() override
  {
    buttons.clear();
    ProfileWindow::TearDown();
  }
  CProfileViewButton* MakeButton(int width = 202, int height = 102)
  {
    buttons.push_back(std::make_unique<CProfileViewButton>(frame, Placeholder(10, 400, width, height), kFace,
                                                           clock.Source()));
    return buttons.back().get();
  }
  void Request(CProfileViewButton& button, double elevation, double north = 1050.0, std::uint64_t flags = 0)
  {
    CGeoPoint p(geo_nee{north, 2000.0, elevation});
    const double scale = 10.0;
    button.SetView(machine.get(), p, scale, flags);
  }
  static COLORREF FacePixel(CProfileViewButton& button, int x, int y) { return viewtest::FacePixel(button, x, y); }
  // The rows of the face's profile-green pixels in column x.
  static std::vector<int> GreenRows(CProfileViewButton& button, int x)
  {
    std::vector<int> rows;
    for (int y = 0; y < button.Rect().Height() - 2; ++y)
      if (FacePixel(button, x, y) == kProfileGreen)
        rows.push_back(y);
    return rows;
  }

  static constexpr COLORREF kFace = RGB(0, 0, 64);
  std::vector<std::unique_ptr<CProfileViewButton>> buttons;
};

TEST_F(ProfileButton, TheEleventhTextHasNoSlotAndRemovingAllFreesThemAgain)
{
  CProfileViewButton* button = MakeButton();
  CString label = L"1.25";
  for (int i = 0; i < CProfileViewButton::kTextSlots; ++i)
    EXPECT_EQ(button->SetText(&label, 10, 10, nullptr, kWhiteBackground, DT_LEFT), i);
  EXPECT_EQ(button->SetText(&label, 10, 10, nullptr, kWhiteBackground, DT_LEFT), -1);
  button->RemoveAllText();
  EXPECT_EQ(button->SetText(&label, 10, 10, nullptr, kWhiteBackground, DT_LEFT), 0);
}

TEST_F(ProfileButton, TheThrottleDrawsOneFrameForRequestsInsideItsWindowAndARequestWhileDrawingAddsNone)
{
  struct Case {
    std::uint64_t gap;
    unsigned long framesAtOnce;
  } cases[] = {{100, 1}, {150, 2}, {1000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    CProfileViewButton* button = MakeButton();
    clock.now = 5000;
    Request(*button, 100.0);
    ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kFrameWait));
    clock.now += c.gap;
    Request(*button, 100.0);
    if (c.framesAtOnce == 2)
      ASSERT_TRUE(button->DrawingThread().WaitForFrames(2, kFrameWait));
    else
      EXPECT_TRUE(button->DrawingThread().HasDeferred());
    EXPECT_EQ(button->DrawingThread().FrameCount(), c.framesAtOnce);
  }
  CProfileViewButton* button = MakeButton();
  machine->gate.Close();
  const int before = machine->gate.Entered();
  clock.now += 1000;
  Request(*button, 100.0);
  ASSERT_TRUE(machine->gate.WaitEntered(before + 1));
  clock.now += 200;
  Request(*button, 100.0);
  machine->gate.Open();
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kFrameWait));
  EXPECT_EQ(button->DrawingThread().FrameCount(), 1u);
}

// A visible child button's face is composited into the profile's face at the child's place (its
// grey see-through), and a hidden child's is not.
TEST_F(ProfileButton, TheFacesOfVisibleChildButtonsAreCompositedIn)
{
  CProfileViewButton* button = MakeButton(202, 102);
  const COLORREF childFace = RGB(0, 0, 255);
  VU21BitmapButton shown(frame, Placeholder(10 + 20, 400 + 20, 40, 30), L"", childFace, RGB(128, 128, 128),
                         static_cast<COLORREF>(-1), nullptr, RGB(255, 255, 255), 0, false);
  VU21BitmapButton hidden(frame, Placeholder(10 + 120, 400 + 20, 40, 30), L"", childFace, RGB(128, 128, 128),
                          static_cast<COLORREF>(-1), nullptr, RGB(255, 255, 255), 0, false);
  hidden.ShowWindow(SW_HIDE);
  frame->ShowWindow(SW_SHOW); // "visible" takes the whole chain of parents
  button->AddButton(&shown);
  button->AddButton(&hidden);
  Request(*button, 100.0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kFrameWait));
  // The child's face at (20, 20) in the profile button's client coordinates, 38 x 28 pixels.
  EXPECT_EQ(FacePixel(*button, 20 + 19, 20 + 14), childFace);
  EXPECT_NE(FacePixel(*button, 120 + 19, 20 + 14), childFace);
  button->RemoveAllButtons();
}

// A request held back by the throttle is drawn at the end of the window with the section of its
// own position, not the section of the request before it.
TEST_F(ProfileButton, AHeldBackRequestIsDrawnWithItsOwnSection)
{
  // z = 98 + 0.1 (north - 1050), the button looking north (the machine's drawing bearing 0).
  CGeoSurface surface(viewstest::PlaneTIN(900.0, 1900.0, 1200.0, 2100.0, 83.0, 0.1, 0.0), geosurf_TIN);
  CGeoSurfaceIterator iterator;
  iterator.Set(&surface);
  CProfileViewButton* button = MakeButton(202, 102);
  CString label = L"Profile";
  button->SetText(&label, 5, 5, nullptr, kWhiteBackground, DT_LEFT);
  Request(*button, 100.0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(1, kFrameWait));
  // No surface: the machine and the text, no profile.
  EXPECT_TRUE(GreenRows(*button, 30).empty());
  EXPECT_EQ(FacePixel(*button, 101, 51), kMachineColour);
  button->SetSurfaceData(&surface, &iterator);
  clock.now += 150;
  Request(*button, 100.0);
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(2, kFrameWait));
  // Centre (101, 51) at elevation 100, the plane 2 m (20 px) below: row 71 - 0.1 (x - 101).
  for (int x : {20, 101, 180}) {
    SCOPED_TRACE(x);
    const std::vector<int> rows = GreenRows(*button, x);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), 71.0 - 0.1 * (x - 101), 2.0);
  }
  // 100 ms later, 5 m further north: held back, then drawn with the section about the new
  // position (the old one would end 50 px right of the centre), 0.5 m nearer the plane.
  clock.now += 100;
  Request(*button, 100.0, 1055.0);
  ASSERT_TRUE(button->DrawingThread().HasDeferred());
  clock.now += 50;
  button->DrawingThread().CheckDeferred();
  ASSERT_TRUE(button->DrawingThread().WaitForFrames(3, kFrameWait));
  for (int x : {20, 101, 180}) {
    SCOPED_TRACE(x);
    const std::vector<int> rows = GreenRows(*button, x);
    ASSERT_FALSE(rows.empty());
    EXPECT_NEAR(rows.front(), 66.0 - 0.1 * (x - 101), 2.0);
  }
  button->SetSurfaceData(nullptr, nullptr);
  buttons.clear();
}

// The mast stands on the implement's origin: a 30 x 3 px base plate, a 12 x 33 px housing and a
// 6 px wide mast up to the height less the sensor's offset above the implement, at 100 px/m about
// the view's centre.
TEST_F(ProfileWindow, TheAntennaMastStandsOnTheImplementsOrigin)
{
  CProfileWnd* view = Make(600, 300);
  CGeoPoint origin(geo_nee{0.0, 0.0, 0.0});
  view->SetView(machine.get(), origin, 0.0, 0.0, 100.0, 0);
  ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  drawtest::Canvas canvas(600, 300, RGB(0, 0, 0));
  CBrush brush(RGB(255, 255, 0));
  CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
  CBrush* oldBrush = canvas.Dc()->SelectObject(&brush);
  CPen* oldPen = canvas.Dc()->SelectObject(&pen);
  view->DrawAntennaMast(*canvas.Dc(), 1.0);
  canvas.Dc()->SelectObject(oldPen);
  canvas.Dc()->SelectObject(oldBrush);
  const drawtest::Box box = canvas.BoxOf(RGB(255, 255, 0));
  const double above = machine->Implement() ? machine->Implement()->SensorOffsetAbove() : 0.0;
  EXPECT_NEAR(box.left, 285, 1);
  EXPECT_NEAR(box.right, 315, 1);
  EXPECT_NEAR(box.bottom, 153, 1);
  EXPECT_NEAR(box.top, 150 - 100 * (1.03 - above), 1);
  // Between the mast's top (1.03 m less the sensor's offset above the implement) and the
  // housing's (0.3 m): only the mast.
  EXPECT_TRUE(canvas.Is(300, 150 - 100 * 0.3 - 3, RGB(255, 255, 0)));
  EXPECT_FALSE(canvas.Is(290, 150 - 100 * 0.3 - 3, RGB(255, 255, 0)));
  EXPECT_LT(above, 0.9);
}

// A view some 20,000 km from the implement, where the mast's window pixels lie about the end of the
// int range (ahead of the view, or below it): the mast lies far off the view and none of it is
// drawn; no corner wraps round to fill a band across the view.
TEST_F(ProfileWindow, AnAntennaMastAboutTheEndOfTheIntRangeIsNotDrawnAcrossTheView)
{
  // At 100 px/m the mast at the world's origin, x = 300 + 100 (north - view north) and
  // y = 150 - 100 (elevation - view elevation).
  const struct {
    const char* what;
    geo_nee centre; // of the view
  } cases[] = {
      // x = INT_MAX + 100 north: the housing's 12 px about the end.
      {"ahead", {-(INT_MAX - 300.0) / 100.0, 0.0, 0.0}},
      // y = INT_MAX + 100 (0.1 - elevation): the housing's 0.3 m at 20 px before the end, its
      // foot at -0.03 m 13 px past it.
      {"below", {0.0, 0.0, (INT_MAX - 150.0) / 100.0 + 0.1}},
  };
  CProfileWnd* view = Make(600, 300);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock.now += 150;
    const unsigned long before = view->DrawingThread().FrameCount();
    CGeoPoint centre(c.centre);
    view->SetView(machine.get(), centre, 0.0, 0.0, 100.0, 0);
    ASSERT_TRUE(view->DrawingThread().WaitForFrames(before + 1, kFrameWait));
    drawtest::Canvas canvas(600, 300, RGB(0, 0, 0));
    CBrush brush(RGB(255, 255, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CBrush* oldBrush = canvas.Dc()->SelectObject(&brush);
    CPen* oldPen = canvas.Dc()->SelectObject(&pen);
    view->DrawAntennaMast(*canvas.Dc(), 1.0);
    canvas.Dc()->SelectObject(oldPen);
    canvas.Dc()->SelectObject(oldBrush);
    EXPECT_EQ(canvas.Count(RGB(255, 255, 0)), 0);
  }
}

// ---- Clicks ----

// Each button message posts its message to the parent with the addresses of the stored window
// point and its world point, which lies in the section plane; a move posts only while the left
// button is held.
TEST_F(ProfileWindow, ClicksPostTheStoredWindowAndWorldPointsToTheParent)
{
  CProfileWnd* view = Make(600, 300);
  Request(*view);
  ASSERT_TRUE(view->DrawingThread().WaitForFrames(1, kFrameWait));
  const struct {
    UINT message;
    WPARAM keys;
    UINT posted; // 0: nothing
  } cases[] = {{WM_LBUTTONDOWN, MK_LBUTTON, WM_PROFILE_LBUTTONDOWN},
               {WM_MOUSEMOVE, MK_LBUTTON, WM_PROFILE_MOUSEMOVE},
               {WM_MOUSEMOVE, 0, 0},
               {WM_RBUTTONDOWN, MK_RBUTTON, WM_PROFILE_RBUTTONDOWN}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ::SendMessageW(view->m_hWnd, c.message, c.keys, MAKELPARAM(400, 120));
    MSG msg{};
    const BOOL got = ::PeekMessageW(&msg, frame->m_hWnd, WM_PROFILE_LBUTTONDOWN, WM_PROFILE_RBUTTONDOWN, PM_REMOVE);
    if (!c.posted) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(msg.message, c.posted);
    EXPECT_EQ(reinterpret_cast<const POINT*>(msg.wParam), &view->MousePoint());
    EXPECT_EQ(reinterpret_cast<const geo_nee*>(msg.lParam), &view->MouseWorldPoint());
    EXPECT_EQ(view->MousePoint().x, 400);
    // 100 px ahead of the centre, 30 px up, at 10 px/m: north + 10 m, elevation + 3 m.
    const geo_nee& world = view->MouseWorldPoint();
    EXPECT_NEAR(world.north, 1060.0, 0.1);
    EXPECT_NEAR(world.east, 2000.0, 0.1);
    EXPECT_NEAR(world.elev, 103.0, 0.1);
  }
}

} // namespace
