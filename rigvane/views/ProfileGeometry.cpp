/*
 * Maps world points in the vertical plane through the machine to window pixels, and draws lines,
 * surface profiles, labels and the compass with them. ProfileSetViewTransform must fill the
 * transform before any conversion or world drawing uses it; x is then read from the result's elev
 * and y from its north. Positions stay doubles until a line has been cut to a far box, and only
 * then become integers. World lines are also clipped to the view, while section profiles are not.
 */
#include "rigvane/views/ProfileGeometry.h"

#include "morvath/Geo7PTrans.h"
#include "tessam/GeoSection.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The compass arrow about its centre; the left barb is at -20, not -17.
constexpr POINT kArrow[7] = {{0, -35}, {17, -15}, {11, -15}, {11, 33}, {-11, 33}, {-11, -15}, {-20, -15}};

// Drops the fraction toward zero, so -0.9 and 0.9 both give pixel 0. The cast is undefined outside
// the LONG range, so the line drawing cuts or tests its ends first.
POINT Truncated(double x, double y)
{
  return POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
}

// Cuts the window line a-b at a box far about any view in doubles: an end past the int range cut
// to an int on its own would wrap round and turn the line toward the wrong side. False when no
// part of it lies in the box or an end is not a number.
bool CutFarOff(qelv_util::WindowPoint& a, qelv_util::WindowPoint& b)
{
  constexpr double kFar = qelv_util::kFarWindowPixels;
  return qelv_util::ClipWindowLine(a.x, a.y, b.x, b.y, -kFar, -kFar, kFar, kFar);
}

} // namespace

double ProfileViewBearing(double drawingBearing, std::uint32_t flags)
{
  return flags & kProfileReversed ? geo_normalised_bearing(drawingBearing + kPi) : drawingBearing;
}

void ProfileSetViewTransform(CGeo7PTrans& trans, const geo_nee& position, double bearing, double scale, int width,
                             int height)
{
  // The offsets cancel the position's own coordinates and add half the view, so the position lands
  // at elev = width / 2 and north = height / 2. In a 400 x 200 view that is pixel (200, 100).
  trans.Set(position, -kPi / 2, bearing, 0.0, -position.east, height / 2.0 - position.north,
            width / 2.0 - position.elev, scale, 0.0, 0.0);
}

POINT ProfileWorldToWindow(CGeo7PTrans& trans, const geo_nee& world)
{
  const qelv_util::WindowPoint p = ProfileWorldToWindowPoint(trans, world);
  return Truncated(p.x, p.y);
}

qelv_util::WindowPoint ProfileWorldToWindowPoint(CGeo7PTrans& trans, const geo_nee& world)
{
  geo_nee p = world;
  trans.Transform(p);
  return {p.elev, p.north};
}

geo_nee ProfileWindowToWorld(CGeo7PTrans& trans, POINT window)
{
  // Mirrors ProfileWorldToWindowPoint: y goes in as north and x as elev. East 0 is the depth of
  // the section plane.
  geo_nee p{static_cast<double>(window.y), 0.0, static_cast<double>(window.x)};
  trans.Untransform(p);
  return p;
}

void ProfileSectionLine(const geo_nee& position, double bearing, double halfMetres, geo_nee& start, geo_nee& end)
{
  geo_grid_follow(position, geo_normalised_bearing(bearing - kPi), halfMetres, 0.0, start);
  geo_grid_follow(position, bearing, halfMetres, 0.0, end);
}

// Both comparisons are strict, so the border counts as inside. In a 200 x 100 view (-5, 120) gives
// 1 | 4 = 5 and (200, 100) gives 0.
int ProfileOutCode(int x, int y, int width, int height)
{
  int code = 0;
  if (x < 0)
    code |= profile_Left;
  else if (x > width)
    code |= profile_Right;
  if (y > height)
    code |= profile_Bottom;
  else if (y < 0)
    code |= profile_Top;
  return code;
}

// Each pass moves one outside end onto a border and recomputes its code. In a 200 x 100 view,
// (-100, 0)-(100, 100) starts with code0 = 1; y becomes 0 + 100 * 100 / 200 = 50, leaving (0,
// 50)-(100, 100).
int ProfileClipLine(int& x0, int& y0, int& x1, int& y1, int width, int height)
{
  int code0 = ProfileOutCode(x0, y0, width, height);
  int code1 = ProfileOutCode(x1, y1, width, height);
  while (code0 | code1) {
    if (code0 & code1)
      return 0;
    const int code = code0 ? code0 : code1;
    // 64-bit products so that long lines far outside the view do not overflow; the quotients
    // truncate as 32-bit integer division does.
    const long long dx = static_cast<long long>(x1) - x0, dy = static_cast<long long>(y1) - y0;
    long long x = 0, y = 0;
    // The divisor cannot be 0: a shared bit has already returned, so when one end is above the
    // view the other is not, and dy is nonzero. The same reasoning covers the other three borders.
    if (code & profile_Top) {
      x = x0 + dx * (0 - y0) / dy;
      y = 0;
    } else if (code & profile_Bottom) {
      x = x0 + dx * (height - y0) / dy;
      y = height;
    } else if (code & profile_Right) {
      y = y0 + dy * (width - x0) / dx;
      x = width;
    } else {
      y = y0 + dy * (0 - x0) / dx;
      x = 0;
    }
    if (code == code0) {
      x0 = static_cast<int>(x);
      y0 = static_cast<int>(y);
      code0 = ProfileOutCode(x0, y0, width, height);
    } else {
      x1 = static_cast<int>(x);
      y1 = static_cast<int>(y);
      code1 = ProfileOutCode(x1, y1, width, height);
    }
  }
  return 1;
}

CRect ProfileWindowTextRect(int x, int y, UINT format)
{
  CRect r;
  if (format & DT_RIGHT)
    r.left = x - 100, r.right = x;
  else if (format & DT_CENTER)
    r.left = x - 100, r.right = x + 100;
  else
    r.left = x, r.right = x + 100;
  if (format & DT_BOTTOM)
    r.top = y - 20, r.bottom = y;
  else if (format & DT_VCENTER)
    r.top = y - 20, r.bottom = y + 20;
  else
    r.top = y, r.bottom = y + 20;
  return r;
}

CRect ProfileButtonTextRect(int x, int y, UINT format)
{
  const bool right = (format & DT_RIGHT) != 0;
  const int left = right || (format & DT_CENTER) ? x - 100 : x;
  return CRect(left, y, right ? x : x + 100, y + 20);
}

int ProfileCompassLeft(int width, std::uint32_t flags)
{
  // Reversed wins over the inset. At width 600 the left edge is 456, and the 80 pixel circle ends
  // 64 pixels short of the right edge.
  if (flags & kProfileReversed)
    return width - 144;
  return flags & kProfileCompassInset ? 134 : 8;
}

void ProfileCompassArrow(int left, double bearing, POINT (&out)[7])
{
  // With y downwards, a bearing of pi / 2 turns the tip (0, -35) to (-35, 0), drawn at (left + 5,
  // 94), so it points left. Truncating the offsets before adding the centre rounds them toward the
  // centre.
  const double a = -bearing;
  const double c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < 7; ++i) {
    const double x = kArrow[i].x, y = kArrow[i].y;
    out[i].x = left + 40 + static_cast<LONG>(x * c - y * s);
    out[i].y = 94 + static_cast<LONG>(x * s + y * c);
  }
}

void ProfileDrawCompass(CDC& dc, int left, double bearing, COLORREF colour)
{
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = dc.SelectObject(&pen);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Ellipse(left, 54, left + 80, 134);
  POINT arrow[7];
  ProfileCompassArrow(left, bearing, arrow);
  dc.Polygon(arrow, 7);
  const int mid = left + 40;
  const POINT ticks[4][2] = {{{mid, 54}, {mid, 67}}, {{mid, 134}, {mid, 121}}, {{left, 94}, {left + 13, 94}},
                             {{left + 67, 94}, {left + 80, 94}}};
  for (const auto& tick : ticks) {
    dc.MoveTo(tick[0].x, tick[0].y);
    dc.LineTo(tick[1].x, tick[1].y);
  }
  // The local pen must be out of the DC before it is destroyed on return.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void ProfileDrawWorldLine(CDC& dc, CGeo7PTrans& trans, const geo_nee& a, const geo_nee& b, int width, int height)
{
  qelv_util::WindowPoint p = ProfileWorldToWindowPoint(trans, a), q = ProfileWorldToWindowPoint(trans, b);
  if (!CutFarOff(p, q))
    return;
  int x0 = static_cast<int>(p.x), y0 = static_cast<int>(p.y), x1 = static_cast<int>(q.x),
      y1 = static_cast<int>(q.y);
  if (!ProfileClipLine(x0, y0, x1, y1, width, height))
    return;
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

void ProfileDrawSection(CDC& dc, CGeo7PTrans& trans, CGeoSection& section, double fallbackElevation)
{
  geo_nee point = section.Start();
  if (point.elev == GEO_UNSET)
    point.elev = fallbackElevation;
  qelv_util::WindowPoint previous = ProfileWorldToWindowPoint(trans, point);
  // The pen stands at `previous` while `placed`; a point far off is never moved to.
  bool placed = !qelv_util::FarOffWindow(previous.x, previous.y);
  if (placed)
    dc.MoveTo(Truncated(previous.x, previous.y));
  for (int n = 0; n < section.NumberOfSegments(); ++n) {
    section.GetNthSegmentPoint(n, point);
    const qelv_util::WindowPoint p = ProfileWorldToWindowPoint(trans, point);
    if (section.NthSegmentType(n) == geosect_Gap) {
      placed = !qelv_util::FarOffWindow(p.x, p.y);
      if (placed)
        dc.MoveTo(Truncated(p.x, p.y));
    } else {
      // The cut changes copies only; `previous` must keep the uncut point, or the next segment
      // would start with the wrong direction.
      qelv_util::WindowPoint a = previous, b = p;
      if (!CutFarOff(a, b)) {
        placed = false;
      } else {
        if (!placed || a.x != previous.x || a.y != previous.y)
          dc.MoveTo(Truncated(a.x, a.y));
        dc.LineTo(Truncated(b.x, b.y));
        // A shortened end leaves the pen short of the real point, so the next segment has to move
        // before it draws.
        placed = b.x == p.x && b.y == p.y;
      }
    }
    previous = p;
  }
}

void ProfileDrawLabel(CDC& dc, const CRect& rect, const CString& text, HFONT font, UINT format, COLORREF colour)
{
  HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  dc.SetTextColor(colour);
  dc.SetBkMode(TRANSPARENT);
  CRect r = rect;
  dc.DrawText(text, &r, format);
  if (old)
    ::SelectObject(dc.GetSafeHdc(), old);
}
