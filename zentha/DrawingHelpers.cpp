#include "zentha/DrawingHelpers.h"

#include "platform/gui/Gdi.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

COLORREF _complementarycolor(COLORREF c)
{
  const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
  return sum <= 384 ? RGB(255, 255, 255) : RGB(0x50, 0x50, 0x50);
}

BOOL _transparentblt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                     UINT transparent)
{
  const Zentha_os os = _operatingsystem();
  if (os >= 5)
    return TransparentBlt(dst, x, y, w, h, src, xs, ys, ws, hs, transparent);
  if (os >= 2)
    return qelv_util::MaskedTransparentBlt(dst, x, y, src, xs, ys, ws, hs, transparent);
  return BitBlt(dst, x, y, w, h, src, 0, 0, SRCAND);
}

namespace {

// A memory DC with its own bitmap; both are freed together.
class MemoryCanvas {
public:
  MemoryCanvas(HDC like, int width, int height, bool mono)
      : dc_(CreateCompatibleDC(like)), bitmap_(mono ? CreateBitmap(width, height, 1, 1, nullptr)
                                                    : CreateCompatibleBitmap(like, width, height))
  {
    if (dc_ && bitmap_)
      old_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryCanvas()
  {
    if (dc_ && old_)
      SelectObject(dc_, old_);
    if (bitmap_)
      DeleteObject(bitmap_);
    if (dc_)
      DeleteDC(dc_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  bool Ok() const { return old_ != nullptr; }
  HDC dc() const { return dc_; }

private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_ = nullptr;
};

// A size in device pixels of `dc` expressed in its logical units.
SIZE LogicalSize(HDC dc, int cx, int cy)
{
  POINT p[2] = {{0, 0}, {cx, cy}};
  DPtoLP(dc, p, 2);
  return SIZE{std::abs(p[1].x - p[0].x), std::abs(p[1].y - p[0].y)};
}

} // namespace

namespace qelv_util {

BOOL MaskedTransparentBlt(HDC dst, int x, int y, HDC src, int xs, int ys, int ws, int hs, UINT transparent)
{
  if (!dst || !src || ws <= 0 || hs <= 0)
    return FALSE;
  const SIZE size = LogicalSize(src, ws, hs);
  const int cx = size.cx;
  const int cy = size.cy;
  // A private copy of the source rectangle, so that the caller's source stays untouched.
  MemoryCanvas copy(src, cx, cy, false);
  MemoryCanvas mask(dst, cx, cy, true);
  MemoryCanvas inverse(dst, cx, cy, true);
  MemoryCanvas result(dst, cx, cy, false);
  if (!copy.Ok() || !mask.Ok() || !inverse.Ok() || !result.Ok())
    return FALSE;
  BitBlt(copy.dc(), 0, 0, cx, cy, src, xs, ys, SRCCOPY);
  SetMapMode(copy.dc(), GetMapMode(dst));

  // Mask: white where the copy has the transparent colour; inverse mask the opposite.
  SetBkColor(copy.dc(), transparent);
  BitBlt(mask.dc(), 0, 0, cx, cy, copy.dc(), 0, 0, SRCCOPY);
  BitBlt(inverse.dc(), 0, 0, cx, cy, mask.dc(), 0, 0, NOTSRCCOPY);

  // Monochrome sources turn white into the background colour and black into the text colour.
  for (HDC dc : {copy.dc(), result.dc()}) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
  }
  // The destination where transparent, black elsewhere; the copy where opaque, black elsewhere;
  // their union is the picture over the destination.
  BitBlt(result.dc(), 0, 0, cx, cy, dst, x, y, SRCCOPY);
  BitBlt(result.dc(), 0, 0, cx, cy, mask.dc(), 0, 0, SRCAND);
  BitBlt(copy.dc(), 0, 0, cx, cy, inverse.dc(), 0, 0, SRCAND);
  BitBlt(result.dc(), 0, 0, cx, cy, copy.dc(), 0, 0, SRCPAINT);
  BitBlt(dst, x, y, cx, cy, result.dc(), 0, 0, SRCCOPY);
  return TRUE;
}

COLOR16 DarkenedChannel(BYTE channel, float factor)
{
  const float value = static_cast<float>(channel * 256) / factor;
  if (!(value > 0)) // zero, negative or not a number
    return 0;
  if (value >= 65535.0f)
    return 0xFFFF;
  return static_cast<COLOR16>(value);
}

bool ClipWindowLine(double& x0, double& y0, double& x1, double& y1, double left, double top, double right,
                    double bottom)
{
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  // The line as (x0, y0) + t (dx, dy), 0 <= t <= 1; each edge narrows the range of t inside it.
  const double dx = x1 - x0, dy = y1 - y0;
  if (!std::isfinite(dx) || !std::isfinite(dy))
    return false; // ends so far apart that their distance is no number
  double enter = 0.0, leave = 1.0;
  const double toward[4] = {-dx, dx, -dy, dy};
  const double room[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (toward[i] == 0.0) {
      if (room[i] < 0.0)
        return false; // parallel to this edge and outside it
      continue;
    }
    const double t = room[i] / toward[i];
    if (toward[i] < 0.0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
  }
  if (enter > leave)
    return false;
  const double sx = x0, sy = y0;
  if (enter > 0.0) {
    x0 = sx + enter * dx;
    y0 = sy + enter * dy;
  }
  if (leave < 1.0) {
    x1 = sx + leave * dx;
    y1 = sy + leave * dy;
  }
  return true;
}

std::vector<POINT> ClipWindowPolygon(const std::vector<WindowPoint>& points, double left, double top,
                                     double right, double bottom)
{
  for (const WindowPoint& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return {};
  // Sutherland-Hodgman: the polygon is cut by each edge of the box in turn.
  std::vector<WindowPoint> in = points, out;
  for (int edge = 0; edge < 4 && !in.empty(); ++edge) {
    const bool across = edge < 2; // a left or right edge, cutting across x
    const double bound = edge == 0 ? left : edge == 1 ? right : edge == 2 ? top : bottom;
    const auto inside = [&](const WindowPoint& p) {
      const double v = across ? p.x : p.y;
      return edge % 2 == 0 ? v >= bound : v <= bound;
    };
    // Where a-b meets the edge, a and b lying on either side of it; in halves, whose differences
    // cannot overflow, and with the other coordinate between the ends.
    const auto meet = [&](const WindowPoint& a, const WindowPoint& b) {
      const double av = across ? a.x : a.y, bv = across ? b.x : b.y;
      const double t = (bound / 2 - av / 2) / (bv / 2 - av / 2);
      const double ao = across ? a.y : a.x, bo = across ? b.y : b.x;
      const double other = ao * (1 - t) + bo * t;
      return across ? WindowPoint{bound, other} : WindowPoint{other, bound};
    };
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
      const WindowPoint& previous = in[(i + in.size() - 1) % in.size()];
      const WindowPoint& current = in[i];
      if (inside(current)) {
        if (!inside(previous))
          out.push_back(meet(previous, current));
        out.push_back(current);
      } else if (inside(previous)) {
        out.push_back(meet(previous, current));
      }
    }
    std::swap(in, out);
  }
  std::vector<POINT> window;
  window.reserve(in.size());
  for (const WindowPoint& p : in)
    window.push_back(POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)});
  return window;
}

std::vector<std::vector<POINT>> ClipWindowPolyline(const std::vector<WindowPoint>& points, double left,
                                                   double top, double right, double bottom)
{
  std::vector<std::vector<POINT>> runs;
  std::vector<POINT> run;
  const auto finish = [&] {
    if (run.size() >= 2)
      runs.push_back(std::move(run));
    run.clear();
  };
  for (std::size_t i = 1; i < points.size(); ++i) {
    const WindowPoint& a = points[i - 1];
    const WindowPoint& b = points[i];
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (!ClipWindowLine(x0, y0, x1, y1, left, top, right, bottom)) {
      finish();
      continue;
    }
    // A segment cut at its start begins a new run; one cut at its end ends its run there.
    if (run.empty() || x0 != a.x || y0 != a.y) {
      finish();
      run.push_back(POINT{static_cast<LONG>(x0), static_cast<LONG>(y0)});
    }
    run.push_back(POINT{static_cast<LONG>(x1), static_cast<LONG>(y1)});
    if (x1 != b.x || y1 != b.y)
      finish();
  }
  finish();
  return runs;
}

bool FarOffWindow(double x, double y)
{
  return !(std::fabs(x) < kFarWindowPixels && std::fabs(y) < kFarWindowPixels); // a NaN is not near
}

bool FarOffWindow(POINT w)
{
  return FarOffWindow(static_cast<double>(w.x), static_cast<double>(w.y));
}

} // namespace qelv_util

namespace {

TRIVERTEX Vertex(int x, int y, COLOR16 r, COLOR16 g, COLOR16 b)
{
  TRIVERTEX v{};
  v.x = x;
  v.y = y;
  v.Red = r;
  v.Green = g;
  v.Blue = b;
  v.Alpha = 0;
  return v;
}

// Paints the four corners of (left, top, w, h) in `corner` outside a rounded rectangle.
void RoundCorners(HDC dc, int left, int top, int w, int h, int radius, COLORREF corner)
{
  constexpr COLORREF kKey = RGB(128, 128, 128);
  MemoryCanvas canvas(dc, w, h, false);
  if (!canvas.Ok())
    return;
  HBRUSH cornerBrush = CreateSolidBrush(corner);
  const RECT all{0, 0, w, h};
  FillRect(canvas.dc(), &all, cornerBrush);
  DeleteObject(cornerBrush);
  HBRUSH keyBrush = CreateSolidBrush(kKey);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), keyBrush);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  RoundRect(canvas.dc(), 0, 0, w, h, radius, radius);
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(keyBrush);
  _transparentblt(dc, left, top, w, h, canvas.dc(), 0, 0, w, h, kKey);
}

} // namespace

void _gradientfill(HDC dc, int left, int top, int right, int bottom, int radius, COLORREF corner,
                   COLORREF colour, float factor, ULONG mode)
{
  if (_operatingsystem() < 5)
    return;
  using qelv_util::DarkenedChannel;
  TRIVERTEX vertices[2] = {
      Vertex(left, top, static_cast<COLOR16>(GetRValue(colour) << 8),
             static_cast<COLOR16>(GetGValue(colour) << 8), static_cast<COLOR16>(GetBValue(colour) << 8)),
      Vertex(right, bottom, DarkenedChannel(GetRValue(colour), factor),
             DarkenedChannel(GetGValue(colour), factor), DarkenedChannel(GetBValue(colour), factor)),
  };
  // Only the two rectangle modes fit this mesh; any other mode draws the horizontal one rather
  // than have the mesh read as triangles.
  GRADIENT_RECT rect{0, 1};
  GradientFill(dc, vertices, 2, &rect, 1,
               mode == GRADIENT_FILL_RECT_V ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
  if (radius > 0)
    RoundCorners(dc, left, top, right - left + 1, bottom - top + 1, radius, corner);
}

namespace qelv_lib {

void HSVtoRGB(float h, float s, float v, float& r, float& g, float& b)
{
  if (s == 0) {
    r = g = b = v;
    return;
  }
  const float scaled = h * 6;
  const int i = static_cast<int>(std::floor(scaled));
  const float f = scaled - static_cast<float>(i);
  const float p = v * (1 - s);
  const float q = v * (1 - s * f);
  const float t = v * (1 - s * (1 - f));
  switch (i) {
  case 1:
    r = q, g = v, b = p;
    break;
  case 2:
    r = p, g = v, b = t;
    break;
  case 3:
    r = p, g = q, b = v;
    break;
  case 4:
    r = t, g = p, b = v;
    break;
  case 5:
    r = v, g = p, b = q;
    break;
  default:
    r = v, g = t, b = p;
    break;
  }
}

} // namespace qelv_lib
