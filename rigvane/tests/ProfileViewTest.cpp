// The machine profile views: the view transform (the position at the centre, ahead to the right,
// up the screen), window points back to the section plane, clipping, the text rectangles of the
// window and the button, the compass place and arrow, and the section line.
#include "rigvane/views/ProfileGeometry.h"

#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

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

} // namespace
