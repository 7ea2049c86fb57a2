/*
 * Checks colour arithmetic, GDI pixel drawing and the cutting of lines and outlines to a window.
 * The drawing tests paint into MemoryCanvas bitmaps, hand their device contexts to the helper and
 * read single pixels back, mostly on a blue ground so that untouched pixels stand out. The cutting
 * tests need no canvas: they pass coordinates, among them NaN and values far beyond an int, with a
 * window of 400 by 300. Tests share only constants and small helper functions, so they can run in
 * any order.
 */
#include "zentha/DrawingHelpers.h"

#include "platform/gui/Gdi.h"
#include "zentha/PlatformInfo.h"
#include "zentha/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using zentha_test::MemoryCanvas;

namespace {

// Marks the pixels that a transparent copy leaves out. It differs from the other colours here, so
// a key pixel copied by mistake is recognised.
constexpr COLORREF kKey = RGB(128, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A 4 x 3 picture: a red frame row, a key-coloured middle with one green pixel, a red row.
void PaintSprite(MemoryCanvas& sprite)
{
  // The fill has to come first, since it overwrites the whole canvas. Afterwards three pixels of
  // the middle row still hold the key: x = 0, 1 and 3.
  sprite.Fill(kKey);
  for (int x = 0; x < 4; ++x) {
    sprite.Set(x, 0, kRed);
    sprite.Set(x, 2, kRed);
  }
  sprite.Set(2, 1, kGreen);
}

// Sums the three channel differences. The BYTE values are promoted to int before the subtraction,
// so a darker first colour gives a negative number for std::abs and does not wrap.
int ChannelGap(COLORREF a, COLORREF b)
{
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

} // namespace

TEST(DrawingHelpers, ComplementaryColorCases)
{
  // The rows follow one rule: a channel sum up to 384 gives white, a larger one the dark grey
  // 0x505050. So (255, 129, 0) with 384 gets white and (255, 130, 0) with 385 gets grey. The
  // channels count equally, with no weighting for perceived brightness.
  struct Case {
    COLORREF background;
    COLORREF expected;
  };
  const Case cases[] = {
      {RGB(128, 128, 128), 0xFFFFFF}, // sum exactly 384
      {RGB(129, 128, 128), 0x505050},
      {RGB(0, 0, 0), 0xFFFFFF},
      {RGB(255, 255, 255), 0x505050},
      {RGB(255, 129, 0), 0xFFFFFF},
      {RGB(255, 130, 0), 0x505050},
      {RGB(0x78, 0x78, 0x78), 0xFFFFFF},
      {kKey, 0xFFFFFF},
      {RGB(0, 200, 200), 0x505050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    EXPECT_EQ(_complementarycolor(c.background), c.expected);
  }
}

TEST(DrawingHelpers, TransparentCopyKeepsTheDestinationUnderKeyPixels)
{
  ASSERT_GE(_operatingsystem(), 5); // this desktop takes the TransparentBlt path
  MemoryCanvas sprite(4, 3, kKey);
  MemoryCanvas target(6, 5, kBlue);
  ASSERT_TRUE(sprite.Ok() && target.Ok());
  PaintSprite(sprite);
  EXPECT_TRUE(_transparentblt(target.dc(), 1, 1, 4, 3, sprite.dc(), 0, 0, 4, 3, kKey));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      const bool inside = x >= 1 && x < 5 && y >= 1 && y < 4;
      // A pixel outside the copied rectangle is treated like a key pixel, so the one comparison
      // below covers both the copy and the untouched border.
      const COLORREF source = inside ? sprite.At(x - 1, y - 1) : kKey;
      EXPECT_EQ(target.At(x, y), source == kKey ? kBlue : source);
    }
  }
}

TEST(DrawingHelpers, TransparentCopyStretchesTheSource)
{
  // The constructor fills the sprite with the key, so only the diagonal is opaque. Doubled in
  // size, each source pixel must become a solid 2 x 2 block. Blending neighbours would mix the key
  // into the edges and leave colours that are in neither picture.
  MemoryCanvas sprite(2, 2, kKey);
  sprite.Set(0, 0, kRed);
  sprite.Set(1, 1, kGreen);
  MemoryCanvas target(4, 4, kBlue);
  EXPECT_TRUE(_transparentblt(target.dc(), 0, 0, 4, 4, sprite.dc(), 0, 0, 2, 2, kKey));
  const COLORREF expected[4][4] = {
      {kRed, kRed, kBlue, kBlue},
      {kRed, kRed, kBlue, kBlue},
      {kBlue, kBlue, kGreen, kGreen},
      {kBlue, kBlue, kGreen, kGreen},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(target.At(x, y), expected[y][x]) << x << "," << y;
}

TEST(DrawingHelpers, MaskedCopyGivesTheSamePictureAndLeavesTheSourceAlone)
{
  // The mask-built copy of systems without TransparentBlt, against TransparentBlt itself,
  // from an offset source rectangle.
  MemoryCanvas sprite(6, 4, kRed);
  // Puts one key pixel in each column, in rows 0, 1, 2, 3, 0, 1.
  for (int x = 0; x < 6; ++x)
    sprite.Set(x, x % 4, kKey);
  // A nearly black pixel, which must arrive unchanged. From (3, 2) in the source it lands at (4,
  // 3) in the target.
  sprite.Set(3, 2, RGB(1, 2, 3));
  MemoryCanvas masked(7, 6, kBlue);
  MemoryCanvas reference(7, 6, kBlue);
  // Source pixel (1, 1) holds the key and falls on this spot, so green must show through. That
  // proves the copy keeps what was really in the destination and not just a uniform ground.
  masked.Set(2, 2, kGreen);
  reference.Set(2, 2, kGreen);
  // Takes a single width and height for both sides, so this copy does not stretch. The source
  // starts at x = 1 to catch a mask built from the wrong offset.
  EXPECT_TRUE(qelv_util::MaskedTransparentBlt(masked.dc(), 2, 1, sprite.dc(), 1, 0, 5, 4, kKey));
  EXPECT_TRUE(TransparentBlt(reference.dc(), 2, 1, 5, 4, sprite.dc(), 1, 0, 5, 4, kKey));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(masked.At(x, y), reference.At(x, y)) << x << "," << y;
  // The key of column 1 sits in row 1, so sprite (1, 0) is red and red is expected here. This
  // check does not depend on TransparentBlt being right.
  EXPECT_EQ(masked.At(2, 1), kKey == sprite.At(1, 0) ? kBlue : sprite.At(1, 0));
  // Building a mask can involve drawing into the source, so its key pixels and the dark one must
  // be found as they were.
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(sprite.At(x, x % 4), kKey);
  EXPECT_EQ(sprite.At(3, 2), RGB(1, 2, 3));
  // An empty rectangle is reported as a failure, not as a copy of nothing.
  EXPECT_FALSE(qelv_util::MaskedTransparentBlt(masked.dc(), 0, 0, sprite.dc(), 0, 0, 0, 4, kKey));
}

TEST(DrawingHelpers, DarkenedChannelCases)
{
  // The channel is scaled to 16 bits by 256, divided by the factor, cut to a whole number and held
  // within 0 to 0xFFFF. So 255 / 4 is 65280 / 4 = 16320 = 0x3FC0, and 255 / 0.5 would be 130560
  // and stops at 0xFFFF. Dividing by zero gives infinity for 10, hence 0xFFFF, but NaN for 0,
  // which must become 0.
  struct Case {
    BYTE channel;
    float factor;
    COLOR16 expected;
  };
  const Case cases[] = {
      {255, 1.0f, 0xFF00}, {255, 4.0f, 0x3FC0}, {128, 4.0f, 0x2000}, {200, 3.0f, 17066}, // 51200 / 3 cut
      {0, 4.0f, 0},        {255, 0.5f, 0xFFFF}, // brightening cannot overflow the channel
      {10, 0.0f, 0xFFFF},  {0, 0.0f, 0},        {100, -2.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.channel) << " / " << c.factor);
    EXPECT_EQ(qelv_util::DarkenedChannel(c.channel, c.factor), c.expected);
  }
}

TEST(DrawingHelpers, GradientRunsFromTheColourToItsDarkenedEnd)
{
  const COLORREF colour = RGB(200, 100, 40);
  MemoryCanvas canvas(20, 6, kBlue);
  // With a radius of 0 the red corner colour has no place to appear. The last column lies just
  // short of the end colour: red should be about 200 - 150 * 19 / 20 = 57.5 instead of 50. The
  // three channels together are about 13 off, so a summed gap of 24 is allowed.
  _gradientfill(canvas.dc(), 0, 0, 20, 6, 0, kRed, colour, 4.0f, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(canvas.At(0, 0), colour);
  EXPECT_EQ(canvas.At(0, 5), colour);
  // The far column approaches colour / 4 = (50, 25, 10).
  EXPECT_LE(ChannelGap(canvas.At(19, 3), RGB(50, 25, 10)), 3 * 8);
  // Horizontal: constant down each column, darker to the right.
  for (int x = 1; x < 20; ++x) {
    EXPECT_EQ(canvas.At(x, 0), canvas.At(x, 5));
    // Neighbouring columns may round to the same red, so equality is accepted here. The strict
    // comparison of the two ends after the loop rules out a flat fill.
    EXPECT_LE(GetRValue(canvas.At(x, 0)), GetRValue(canvas.At(x - 1, 0)));
  }
  EXPECT_LT(GetRValue(canvas.At(19, 0)), GetRValue(canvas.At(0, 0)));
}

TEST(DrawingHelpers, GradientModesAndFactorOne)
{
  const COLORREF colour = RGB(40, 160, 240);
  MemoryCanvas vertical(5, 16, kBlue);
  // The vertical mode puts the start colour in the top row and holds each row constant. The end
  // colour is half of the start, (20, 80, 120).
  _gradientfill(vertical.dc(), 0, 0, 5, 16, 0, kRed, colour, 2.0f, GRADIENT_FILL_RECT_V);
  EXPECT_EQ(vertical.At(3, 0), colour);
  EXPECT_EQ(vertical.At(0, 15), vertical.At(4, 15));
  EXPECT_LE(ChannelGap(vertical.At(2, 15), RGB(20, 80, 120)), 3 * 8);

  // The triangle mode cannot apply to two vertices: the horizontal gradient is drawn.
  MemoryCanvas triangle(20, 6, kBlue);
  MemoryCanvas horizontal(20, 6, kBlue);
  _gradientfill(triangle.dc(), 0, 0, 20, 6, 0, kRed, colour, 2.0f, GRADIENT_FILL_TRIANGLE);
  _gradientfill(horizontal.dc(), 0, 0, 20, 6, 0, kRed, colour, 2.0f, GRADIENT_FILL_RECT_H);
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(triangle.At(x, 3), horizontal.At(x, 3)) << x;

  // Equal vertex colours: the whole rectangle in the colour, nothing outside it.
  MemoryCanvas flat(8, 8, kBlue);
  // The third and fourth numbers are the right and bottom edges, not a width and height, and are
  // themselves excluded: 2 to 6 paints columns 2, 3, 4 and 5.
  _gradientfill(flat.dc(), 2, 2, 6, 6, 0, kRed, colour, 1.0f, GRADIENT_FILL_RECT_H);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(flat.At(x, y), inside ? colour : kBlue) << x << "," << y;
    }
  }
}

TEST(DrawingHelpers, GradientRadiusPaintsOnlyTheCorners)
{
  const COLORREF colour = RGB(60, 180, 90);
  const COLORREF corner = RGB(250, 240, 230);
  MemoryCanvas canvas(30, 20, kBlue);
  // A factor of 1 keeps the gradient flat, so a pixel that is not part of a corner must match the
  // colour exactly. The edges at 29 and 19 are excluded, which makes column 28 and row 18 the last
  // ones painted.
  _gradientfill(canvas.dc(), 0, 0, 29, 19, 12, corner, colour, 1.0f, GRADIENT_FILL_RECT_H);
  // The four corner pixels take the corner colour; the middle and the middle of each edge keep
  // the gradient.
  EXPECT_EQ(canvas.At(0, 0), corner);
  EXPECT_EQ(canvas.At(28, 0), corner);
  EXPECT_EQ(canvas.At(0, 18), corner);
  EXPECT_EQ(canvas.At(28, 18), corner);
  EXPECT_EQ(canvas.At(14, 9), colour);
  EXPECT_EQ(canvas.At(14, 0), colour);
  EXPECT_EQ(canvas.At(0, 9), colour);
  EXPECT_EQ(canvas.At(28, 9), colour);
  EXPECT_EQ(canvas.At(14, 18), colour);
  // A corner-coloured pixel further in along the diagonal than along the edge.
  EXPECT_EQ(canvas.At(1, 1), corner);
  // Together with the check at (1, 1) this bounds the rounding: the corner colour must reach one
  // pixel in along the diagonal but not three.
  EXPECT_EQ(canvas.At(3, 3), colour);
}

TEST(DrawingHelpers, HsvToRgbCases)
{
  // Hue is a fraction of a turn, divided into six sectors. For (0.25, 0.5, 0.8) the hue is 1.5
  // sectors, halfway through the second: green is the value 0.8, blue the floor 0.8 * (1 - 0.5) =
  // 0.4, and red is falling at 0.8 * (1 - 0.5 * 0.5) = 0.6.
  struct Case {
    float h, s, v;
    float r, g, b;
  };
  const Case cases[] = {
      {0.3f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f}, // no saturation: grey of the value
      {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},     {1.0f / 6, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f},
      {2.0f / 6, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {3.0f / 6, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f},
      {4.0f / 6, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}, {5.0f / 6, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
      {0.25f, 0.5f, 0.8f, 0.6f, 0.8f, 0.4f},    {0.75f, 0.5f, 0.8f, 0.6f, 0.4f, 0.8f},
      {0.9f, 1.0f, 0.5f, 0.5f, 0.0f, 0.3f},     {1.0f, 0.5f, 0.8f, 0.8f, 0.4f, 0.4f}, // one turn: as h = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
    float r = -1, g = -1, b = -1;
    qelv_lib::HSVtoRGB(c.h, c.s, c.v, r, g, b);
    EXPECT_NEAR(r, c.r, 1e-5);
    EXPECT_NEAR(g, c.g, 1e-5);
    EXPECT_NEAR(b, c.b, 1e-5);
  }
  float r0, g0, b0, r1, g1, b1;
  qelv_lib::HSVtoRGB(0.0f, 0.3f, 0.7f, r0, g0, b0);
  // A hue of exactly 1 gives sector 6, one past the last, and has to wrap to the same colour as 0.
  qelv_lib::HSVtoRGB(1.0f, 0.3f, 0.7f, r1, g1, b1);
  EXPECT_FLOAT_EQ(r0, r1);
  EXPECT_FLOAT_EQ(g0, g1);
  EXPECT_FLOAT_EQ(b0, b1);
}

TEST(DrawingHelpers, WindowLinesAreCutToTheWindowKeepingTheirDirection)
{
  const double nan = std::nan("");
  // Cuts keep the slope: from (200, 100) towards (600, 300) the line climbs half a pixel per
  // pixel, so it leaves at (400, 200). The line missing the corner is at x = 450 when it reaches y
  // = 0, already past the right edge. In the last row the difference of the ends overflows to
  // infinity, so the line is dropped although it would cross the window.
  const struct {
    const char* what;
    double x0, y0, x1, y1;
    bool kept;
    double cx0, cy0, cx1, cy1;
  } cases[] = {
      {"inside", 10, 20, 300, 250, true, 10, 20, 300, 250},
      {"out through the right edge", 200, 100, 600, 300, true, 200, 100, 400, 200},
      {"across the whole window", -100, 150, 500, 150, true, 0, 150, 400, 150},
      {"toward a point past the int range", 200, 200, 200 + 1e10, 200 + 5e9, true, 200, 200, 400, 300},
      {"from a point past the int range", -1e12, 150 - 2e12, 100, 250, true, 0, 50, 100, 250},
      {"wholly left", -50, 10, -1, 290, false, 0, 0, 0, 0},
      {"along an edge, outside it", 10, -3, 390, -3, false, 0, 0, 0, 0},
      {"missing the corner", 350, -100, 500, 50, false, 0, 0, 0, 0},
      {"an end with no number", 200, 150, nan, 150, false, 0, 0, 0, 0},
      {"ends too far apart to measure", -1.7e308, 150, 1.7e308, 150, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The ends are passed by reference and replaced by the cut ones, so each case works on copies.
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(qelv_util::ClipWindowLine(x0, y0, x1, y1, 0, 0, 400, 300), c.kept);
    if (!c.kept) {
      EXPECT_EQ(x0, c.x0); // a line left out keeps its ends
      EXPECT_EQ(y0, c.y0);
      // The expected ends of a dropped line are only placeholders and must not be compared.
      continue;
    }
    EXPECT_NEAR(x0, c.cx0, 1e-6);
    EXPECT_NEAR(y0, c.cy0, 1e-6);
    EXPECT_NEAR(x1, c.cx1, 1e-6);
    EXPECT_NEAR(y1, c.cy1, 1e-6);
  }
}

namespace {

// Window points as "x,y x,y ...", for comparing cut outlines.
std::string Corners(const std::vector<POINT>& points)
{
  std::string text;
  for (const POINT& p : points)
    text += (text.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
  return text;
}

} // namespace

TEST(DrawingHelpers, WindowPolygonsAreCutToTheWindowAlongItsEdges)
{
  // Results are cut towards zero, not rounded. The edge from (1e10, 100) back to (100, 200) meets
  // x = 400 a hair above 200, so it shows as 199, and in the next row 99.99999998 shows as 99. A
  // single NaN corner drops the whole polygon. The expected text also fixes the corner at which
  // the outline starts, which need not be the first one given.
  const double nan = std::nan("");
  const struct {
    const char* what;
    std::vector<qelv_util::WindowPoint> points;
    const char* cut;
  } cases[] = {
      {"inside, truncated as a cast takes it",
       {{10.7, 20.2}, {300, 20}, {300, 250.9}},
       "10,20 300,20 300,250"},
      {"a corner past the int range to the right",
       {{100, 100}, {1e10, 100}, {100, 200}},
       "100,100 400,100 400,199 100,200"},
      {"a corner past the int range up and to the left",
       {{200, 200}, {300, 200}, {-1e12, -1e12}},
       "0,0 200,200 300,200 99,0"},
      {"about the whole window",
       {{-1e9, -1e9}, {1e9, -1e9}, {1e9, 1e9}, {-1e9, 1e9}},
       "0,300 0,0 400,0 400,300"},
      {"wholly below", {{10, 400}, {300, 400}, {150, 1e10}}, ""},
      {"a corner with no number", {{10, 10}, {nan, 100}, {100, 200}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Corners(qelv_util::ClipWindowPolygon(c.points, 0, 0, 400, 300)), c.cut);
  }
}

TEST(DrawingHelpers, WindowPolylinesAreCutIntoTheRunsInsideTheWindow)
{
  const double nan = std::nan("");
  // Unlike a polygon, a polyline is not closed along the window edge: leaving and coming back
  // gives two separate runs. A NaN point breaks the line there, and (10, 10), left alone before
  // it, makes no run because a single point has no segment.
  const struct {
    const char* what;
    std::vector<qelv_util::WindowPoint> points;
    std::vector<const char*> runs;
  } cases[] = {
      {"inside", {{10, 20}, {300, 20}, {300, 250}}, {"10,20 300,20 300,250"}},
      {"out past the int range and back",
       {{100, 100}, {1e10, 100}, {100, 200}},
       {"100,100 400,100", "400,199 100,200"}},
      {"in from far off", {{-1e12, 150}, {100, 150}, {100, 250}}, {"0,150 100,150 100,250"}},
      {"a point with no number", {{10, 10}, {nan, 5}, {20, 20}, {30, 30}}, {"20,20 30,30"}},
      {"wholly outside", {{-10, -10}, {-1e10, 50}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::vector<POINT>> runs = qelv_util::ClipWindowPolyline(c.points, 0, 0, 400, 300);
    // Stops the test when the counts differ, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(Corners(runs[i]), c.runs[i]) << i;
  }
}

TEST(DrawingHelpers, AWindowPositionAMillionPixelsOutOrWithoutANumberIsFarOff)
{
  const double nan = std::nan("");
  // The bound is exclusive: 999999.5 is still near and 1e6 is already far, on either axis and with
  // either sign. Comparisons with NaN are false, so a plain "greater than" test would take a
  // missing number for a near one.
  const struct {
    const char* what;
    double x, y;
    bool far;
  } cases[] = {
      {"in a view", 120, 80, false},     {"just inside the bound", -999999.5, 999999.5, false},
      {"at the bound", 1e6, 0, true},    {"far left", -3e9, 10, true},
      {"far below", 10, 1e300, true},    {"no number", nan, 10, true},
      {"infinite", 10, -HUGE_VAL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qelv_util::FarOffWindow(c.x, c.y), c.far);
  }
  EXPECT_FALSE(qelv_util::FarOffWindow(POINT{-999999, 999999}));
  EXPECT_TRUE(qelv_util::FarOffWindow(POINT{INT_MAX, 0})); // where a plan view cuts a point past the range
  // INT_MIN has no positive counterpart in an int, so the integer overload cannot depend on
  // negating it in that type.
  EXPECT_TRUE(qelv_util::FarOffWindow(POINT{0, INT_MIN}));
}
