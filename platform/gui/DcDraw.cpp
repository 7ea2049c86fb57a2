// Lines, shapes, rectangles, pixels and region painting.
#include "platform/gui/Dc.h"

#include "platform/gui/GdiObjects.h"
#include "platform/gui/GdiRaster.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>

using namespace platform::gui::detail;

namespace {

// Cosmetic pen dash patterns (pixels on, off, ...).
const std::vector<int>& DashPattern(int style)
{
  // The vectors are static because CosmeticLine keeps a reference to the result. Even entries are
  // ink and odd ones gaps; an empty pattern stands for a solid line and must be tested for before
  // indexing.
  static const std::vector<int> none;
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> alternate{1, 1};
  switch (style) {
  case PS_DASH:
    return dash;
  case PS_DOT:
    return dot;
  case PS_DASHDOT:
    return dashDot;
  case PS_DASHDOTDOT:
    return dashDotDot;
  case PS_ALTERNATE:
    return alternate;
  default:
    return none;
  }
}

// The pen of a DC as drawing needs it.
struct PenInfo {
  // May be null, in which case `visible` is false. Code that reads the pen must check `visible`
  // first.
  const PenObject* pen = nullptr;
  bool visible = false;
  // Selects the drawing method: false means one-pixel Bresenham lines, true a stroked or
  // span-filled band.
  bool wide = false;
  double width = 1; // device pixels
  std::uint32_t color = 0;
};

PenInfo PenOf(const DcObject& d)
{
  // Starts from an invisible pen of width 1. Callers use that width to inflate their bounds even
  // if nothing will be stroked.
  PenInfo info;
  info.pen = LookupAs<PenObject>(d.s.pen);
  if (!info.pen || info.pen->Dash() == PS_NULL)
    return info;
  info.visible = true;
  info.color = PenPixel(d, *info.pen);
  // The pen width is scaled to device pixels but not below 1. A plain pen of width 3 at scale 0.25
  // comes out as 1 and is drawn as a thin line; a geometric pen counts as wide even at width 1, so
  // its caps and joins are honoured.
  if (info.pen->Geometric() || info.pen->width > 1) {
    info.width = std::max(1.0, info.pen->width * d.ScaleX());
    info.wide = info.width > 1.0 || info.pen->Geometric();
  }
  return info;
}

// Draws cosmetic one-pixel lines with GDI's rule: the last pixel of each segment is left out;
// dash patterns continue from one segment to the next.
class CosmeticLine {
public:
  // Reads the DC's operation, background mode and background colour once, so later changes to the
  // DC don't affect this object. The pen must be visible. Use one object for a whole figure, since
  // it carries the dash position between segments.
  CosmeticLine(Painter& painter, const PenInfo& pen)
      : painter_(painter), color_(pen.color), rop_(painter.Dc()->s.rop2),
        dashes_(DashPattern(pen.pen->Dash()))
  {
    const DcState& s = painter.Dc()->s;
    opaqueGaps_ = s.bkMode == OPAQUE;
    gapColor_ = ToPixel(s.bkColor);
  }

  void Segment(POINT a, POINT b)
  {
    // The number of pixels is the length along the longer axis, in 64 bits because the difference
    // of two 32-bit coordinates can overflow. A segment whose ends coincide has 0 steps and draws
    // nothing.
    std::int64_t steps = std::max(std::abs(std::int64_t{b.x} - a.x), std::abs(std::int64_t{b.y} - a.y));
    const RECT& box = painter_.ClipBox();
    // For an 800 x 600 clip box the limit is 2 * 1400 + 64 = 2864 steps. Shorter lines are walked
    // completely and the painter discards what is clipped, which keeps their pixel pattern exact.
    std::int64_t reach = 2 * (std::int64_t{box.right} - box.left + box.bottom - box.top) + 64;
    if (steps <= reach) {
      Walk(a, b, steps, false);
      return;
    }
    // A line far longer than the visible area: only its part near the clip box is walked
    // (the dash pattern skips what lies outside).
    double t0 = 0, t1 = 1;
    double px = a.x, py = a.y, qx = double(b.x) - a.x, qy = double(b.y) - a.y;
    // Liang-Barsky clipping: each call cuts the parameter range [t0, t1] against one side of the
    // box. p is the direction towards that side and q the distance to it; p < 0 enters and raises
    // t0, p > 0 leaves and lowers t1, and p == 0 is parallel, visible only if already inside.
    auto clip = [&](double p, double q) {
      if (p == 0)
        return q >= 0;
      double r = q / p;
      if (p < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
      return t0 <= t1;
    };
    // The box is widened by 2 pixels so that rounding the cut points can't lose a pixel at its
    // border.
    bool visible = clip(-qx, px - (box.left - 2)) && clip(qx, (box.right + 2) - px) &&
                   clip(-qy, py - (box.top - 2)) && clip(qy, (box.bottom + 2) - py);
    if (!visible) {
      // An invisible segment still moves the dash pattern on, so that the next one starts at the
      // right phase.
      Skip(steps);
      return;
    }
    Skip(static_cast<std::int64_t>(t0 * steps));
    POINT from{static_cast<LONG>(std::lround(px + t0 * qx)), static_cast<LONG>(std::lround(py + t0 * qy))};
    POINT to{static_cast<LONG>(std::lround(px + t1 * qx)), static_cast<LONG>(std::lround(py + t1 * qy))};
    std::int64_t part =
        std::max(std::abs(std::int64_t{to.x} - from.x), std::abs(std::int64_t{to.y} - from.y));
    // If the end was cut off, the last walked pixel is not the segment's real end and has to be
    // drawn; if t1 is still 1, the usual rule leaves the end out.
    Walk(from, to, part, t1 < 1);
  }

private:
  // Bresenham from a towards b; b itself is drawn only when `last` is set.
  void Walk(POINT a, POINT b, std::int64_t steps, bool last)
  {
    // From (0,0) to (4,2) dx is 4, dy is 2 and err starts at 2. The loop plots (0,0), (1,0),
    // (2,1), (3,1) and stops with x, y at (4,2), which is drawn only for `last`.
    std::int64_t dx = std::abs(std::int64_t{b.x} - a.x), dy = std::abs(std::int64_t{b.y} - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    std::int64_t x = a.x, y = a.y;
    std::int64_t err = (dx > dy ? dx : -dy) / 2;
    for (std::int64_t i = 0; i < steps; ++i) {
      Plot(static_cast<int>(x), static_cast<int>(y));
      // Both tests must use the error from before this step; otherwise the x move would influence
      // the y decision and bend the line.
      std::int64_t e = err;
      if (e > -dx) {
        err -= dy;
        x += sx;
      }
      if (e < dy) {
        err += dx;
        y += sy;
      }
    }
    if (last)
      Plot(static_cast<int>(x), static_cast<int>(y));
  }

  // Moves the dash pattern on by n pixels without drawing.
  void Skip(std::int64_t n)
  {
    // Returning early for a solid pen also avoids a division by a zero period below.
    if (dashes_.empty() || n <= 0)
      return;
    std::int64_t period = 0;
    for (int v : dashes_)
      period += v;
    // Whole periods change nothing, so the loop stays short for very long lines: skipping 100
    // pixels of an 18 + 6 pattern advances by 100 % 24 = 4.
    n %= period;
    while (n-- > 0)
      Advance();
  }

  void Advance()
  {
    // Must not be called with an empty pattern. The step counts pixels within the current entry,
    // and the index wraps after the last one.
    if (++dashStep_ >= dashes_[dashIndex_]) {
      dashStep_ = 0;
      dashIndex_ = (dashIndex_ + 1) % dashes_.size();
    }
  }

  void Plot(int x, int y)
  {
    if (dashes_.empty()) {
      painter_.Pixel(x, y, color_, rop_);
      return;
    }
    // In the gaps, OPAQUE background mode paints the background colour with the same raster
    // operation, while transparent mode leaves the pixel alone. The pattern advances in either
    // case, and also for pixels the clip hides.
    bool on = (dashIndex_ % 2) == 0;
    if (on)
      painter_.Pixel(x, y, color_, rop_);
    else if (opaqueGaps_)
      painter_.Pixel(x, y, gapColor_, rop_);
    Advance();
  }

  Painter& painter_;
  std::uint32_t color_;
  int rop_;
  const std::vector<int>& dashes_;
  bool opaqueGaps_ = false;
  std::uint32_t gapColor_ = 0;
  std::size_t dashIndex_ = 0;
  int dashStep_ = 0;
};

RECT Bounds(const std::vector<POINT>& points, int margin)
{
  // Starts inverted so that the first point sets all four sides. The + 1 is there because right
  // and bottom are exclusive. The margin makes room for the pen's width, caps and joins.
  RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (POINT p : points)
    r = RECT{std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x + 1),
             std::max(r.bottom, p.y + 1)};
  InflateRect(&r, margin, margin);
  return r;
}

RECT Clipped(const RECT& r, const Painter& painter)
{
  RECT out;
  // IntersectRect empties the result if nothing overlaps; callers test for that before allocating
  // a mask.
  IntersectRect(&out, &r, &painter.ClipBox());
  return out;
}

void SetStrokeStyle(cairo_t* cr, const PenInfo& pen)
{
  // Cap and join styles are taken from the pen only if it is geometric; cosmetic pens get round
  // ends and joins.
  cairo_set_line_width(cr, pen.width);
  DWORD style = pen.pen->style;
  bool geometric = pen.pen->Geometric();
  switch (geometric ? style & PS_ENDCAP_MASK : PS_ENDCAP_ROUND) {
  case PS_ENDCAP_SQUARE:
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    break;
  case PS_ENDCAP_FLAT:
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    break;
  default:
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    break;
  }
  switch (geometric ? style & PS_JOIN_MASK : PS_JOIN_ROUND) {
  case PS_JOIN_BEVEL:
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    break;
  case PS_JOIN_MITER:
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    break;
  default:
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    break;
  }
  const std::vector<int>& pattern = DashPattern(pen.pen->Dash());
  if (geometric && !pattern.empty()) {
    // Dashes and gaps are multiples of the pen's width, and that is the length of each dash's ink
    // end caps included: square and round caps reach half the width past both ends of every dash,
    // so the stroker's dash is shorter by one width and its gap longer by one (a dot becomes a
    // dash of almost no length that is all cap). Measured without the caps the gaps would close
    // up. The stroker drops a dash of exactly zero length between longer ones, hence the floor.
    constexpr double kShortestDash = 1.0 / 64;
    const double capReach = (style & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT ? 0.0 : pen.width;
    std::vector<double> dashes;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      // With a width of 4 and square caps, the 18, 6 pattern gives lengths 24 and 8, passed on as
      // 20 and 12. A dot's 3, 3 gives 4 and 4, which become 1/64 and 8. Flat caps add no reach, so
      // the lengths pass unchanged.
      const double length = pattern[i] / 3.0 * pen.width;
      dashes.push_back(i % 2 == 0 ? std::max(kShortestDash, length - capReach) : length + capReach);
    }
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  }
}

// Strokes a path with a wide or geometric pen.
void StrokeWide(Painter& painter, const PenInfo& pen, const RECT& bounds,
                const std::function<void(cairo_t*)>& path)
{
  // The mask covers only the visible part of the bounds, so its cost is limited by the clip box
  // and not by the figure.
  RECT area = Clipped(bounds, painter);
  if (IsRectEmpty(&area))
    return;
  Mask mask = RenderMask(area, [&](cairo_t* cr) {
    // The path callback runs first and the style is set afterwards. All segments go into one mask,
    // so overlaps are painted once, which matters for operations such as XOR.
    path(cr);
    SetStrokeStyle(cr, pen);
    cairo_stroke(cr);
  });
  painter.ApplyMask(mask, nullptr, pen.color, painter.Dc()->s.rop2);
}

// The pixels of a polyline drawn with a cosmetic pen wider than one pixel (round ends and joins):
// those of area whose centres lie within half the pen's width of the line, sampled as the path
// filler samples them (a centre on the outline counts when the shape lies below it or to its
// right). Calls span(y, left, right) for each segment and row where the row meets the segment's
// disc-ended band, so the cost follows the line's length rather than its box; spans of
// neighbouring segments overlap at the joins.
template <class Span>
void CosmeticWideSpans(const RECT& area, const std::vector<POINT>& points, bool closed, double width,
                       Span&& span)
{
  // Pixel centres and line points are both on integers here (both sit half a pixel in).
  constexpr double kBelow = 1.0 / 1024, kRight = 1.0 / (1024.0 * 1024.0);
  // The two small offsets decide ties. A horizontal line of width 2 at y = 10 is sampled at y +
  // 1/1024: row 9 lies 0.999 away and counts, row 11 lies 1.001 away and doesn't, leaving exactly
  // two rows. The offset to the right does the same for columns.
  const double r = width / 2, r2 = r * r;
  auto segment = [&](POINT p, POINT q) {
    const double ax = p.x, ay = p.y, bx = q.x, by = q.y;
    const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    // Unit direction of the segment. If both ends coincide it stays zero, the band is skipped, and
    // only the round ends are left, which makes a dot.
    const double ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    const double iux = ux != 0 ? 1 / ux : 0, iuy = uy != 0 ? 1 / uy : 0;
    // Bounds are limited to the area before they become integers (far points would overflow).
    const int first =
        static_cast<int>(std::clamp<double>(std::floor(std::min(ay, by) - r), area.top, area.bottom));
    const int last = static_cast<int>(
        std::clamp<double>(std::ceil(std::max(ay, by) + r), area.top - 1.0, area.bottom - 1.0));
    for (int y = first; y <= last; ++y) {
      const double row = y + kBelow;
      double lo = HUGE_VAL, hi = -HUGE_VAL;
      // The round ends.
      for (int end = 0; end < 2; ++end) {
        // Where the row crosses the disc around an end point, the crossing is that centre plus or
        // minus half. For r = 1.5 and a row 1 away, half is about 1.12.
        const double cx = end ? bx : ax, e = row - (end ? by : ay);
        if (e * e <= r2) {
          const double half = std::sqrt(r2 - e * e);
          lo = std::min(lo, cx - half);
          hi = std::max(hi, cx + half);
        }
      }
      // The band: within r across the segment, within its length along it.
      if (length > 0) {
        double from = -HUGE_VAL, to = HUGE_VAL;
        // `across` and `along` are the parts of the two distances that depend on the row alone;
        // adding the x part and solving for x gives the interval on this row. If the line is
        // parallel to an axis, one condition no longer depends on x and either holds for the whole
        // row or empties it.
        const double across = ux * (row - ay), along = uy * (row - ay);
        if (uy == 0) {
          if (std::fabs(across) > r)
            from = HUGE_VAL;
        } else {
          const double u = ax + (across - r) * iuy, v = ax + (across + r) * iuy;
          from = std::min(u, v), to = std::max(u, v);
        }
        if (ux == 0) {
          if (along < 0 || along > length)
            from = HUGE_VAL;
        } else {
          const double u = ax - along * iux, v = ax + (length - along) * iux;
          from = std::max(from, std::min(u, v)), to = std::min(to, std::max(u, v));
        }
        // Ends and band are merged into one interval. That is exact because the shape is convex: a
        // row meets it in a single piece.
        if (from <= to)
          lo = std::min(lo, from), hi = std::max(hi, to);
      }
      if (lo > hi)
        continue;
      // Both limits are inclusive pixel columns. A vertical line of width 2 at x = 10 has lo = 9
      // and hi = 11; the tiny shift keeps 9 and drops 11, so columns 9 and 10 are painted.
      // Clamping in double comes before the cast, and an interval outside the area ends with left
      // > right.
      const int left = static_cast<int>(std::clamp<double>(std::ceil(lo - kRight), area.left, area.right));
      const int right =
          static_cast<int>(std::clamp<double>(std::floor(hi - kRight), area.left - 1.0, area.right - 1.0));
      if (left <= right)
        span(y, left, right);
    }
  };
  // A segment needs two points, so a single point calls span only if `closed` is set.
  for (std::size_t i = 1; i < points.size(); ++i)
    segment(points[i - 1], points[i]);
  // The closing segment joins the last point to the first; the list must not be empty then.
  if (closed)
    segment(points.back(), points.front());
}

// Strokes a closed or open curve one pixel wide (arcs, ellipses, Bézier curves).
void StrokeThin(Painter& painter, const PenInfo& pen, const RECT& bounds,
                const std::function<void(cairo_t*)>& path)
{
  // Despite the name, wide pens are accepted as well and get their full style; the curve functions
  // send all their outlines here.
  RECT area = Clipped(bounds, painter);
  if (IsRectEmpty(&area))
    return;
  Mask mask = RenderMask(area, [&](cairo_t* cr) {
    path(cr);
    if (pen.wide) {
      SetStrokeStyle(cr, pen);
    } else {
      cairo_set_line_width(cr, 1);
      std::vector<double> dashes;
      // Pattern entries are used directly as pixels here, unlike the width multiples of geometric
      // pens. An empty list passes a count of 0, which turns dashing off in cairo.
      for (int v : DashPattern(pen.pen->Dash()))
        dashes.push_back(v);
      cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    }
    cairo_stroke(cr);
  });
  painter.ApplyMask(mask, nullptr, pen.color, painter.Dc()->s.rop2);
}

void FillPath(Painter& painter, const RECT& bounds, const std::function<void(cairo_t*)>& path, bool winding)
{
  DcObject* d = painter.Dc();
  // A missing or null brush means the figure has no interior. The function then returns quietly,
  // so shapes can call it regardless of the selected brush.
  const BrushObject* brush = LookupAs<BrushObject>(d->s.brush);
  if (!brush || brush->style == BS_NULL)
    return;
  RECT area = Clipped(bounds, painter);
  if (IsRectEmpty(&area))
    return;
  Mask mask = RenderMask(area, [&](cairo_t* cr) {
    path(cr);
    cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  });
  // The brush handle is passed instead of a colour, so patterns are resolved per pixel while the
  // mask only says where to paint.
  painter.ApplyMask(mask, d->s.brush, 0, d->s.rop2);
}

std::vector<POINT> ToCanvas(const DcObject& d, const POINT* points, int count)
{
  // A negative count gives an empty list instead of a huge allocation.
  std::vector<POINT> out(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    out[i] = d.ToCanvas(points[i].x, points[i].y);
  return out;
}

// A polyline in canvas pixels with the DC's pen.
void DrawPolyline(Painter& painter, const std::vector<POINT>& points, bool closed)
{
  // Chooses between three methods: Bresenham for thin pens, computed spans for wide cosmetic pens,
  // and cairo for geometric ones. Fewer than two points draw nothing.
  PenInfo pen = PenOf(*painter.Dc());
  if (!pen.visible || points.size() < 2)
    return;
  if (!pen.wide) {
    // One object for the whole figure keeps the dashes running around corners. Each segment omits
    // its end pixel, which the next one draws as its start, so corners are not painted twice.
    CosmeticLine line(painter, pen);
    for (std::size_t i = 1; i < points.size(); ++i)
      line.Segment(points[i - 1], points[i]);
    if (closed)
      line.Segment(points.back(), points.front());
    return;
  }
  const RECT bounds = Bounds(points, static_cast<int>(pen.width) + 2);
  if (!pen.pen->Geometric()) {
    RECT area = Clipped(bounds, painter);
    if (IsRectEmpty(&area))
      return;
    const int rop = painter.Dc()->s.rop2;
    if (rop == R2_COPYPEN) { // pixels painted twice where segments meet come out the same
      Canvas& canvas = painter.Target();
      // Direct row writes do no clipping of their own. They are allowed only with a single clip
      // rectangle, where cutting to the area is already complete; with several, SolidSpan takes
      // over.
      if (canvas.row32 && painter.ClipRects().size() == 1) { // area lies inside the one clip rectangle
        const std::uint32_t value = (pen.color & 0xFFFFFF) | canvas.alphaBits;
        CosmeticWideSpans(area, points, closed, pen.width, [&](int y, int left, int right) {
          std::fill(canvas.Row32(y) + left, canvas.Row32(y) + right + 1, value);
        });
        return;
      }
      // SolidSpan takes an exclusive right edge while the spans here are inclusive, hence the + 1.
      CosmeticWideSpans(area, points, closed, pen.width, [&](int y, int left, int right) {
        painter.SolidSpan(y, left, right + 1, pen.color);
      });
      return;
    }
    Mask mask; // other raster operations apply once to each pixel of the union
    mask.bounds = area;
    mask.stride = area.right - area.left;
    // The spans of neighbouring segments overlap at joins. Setting mask bytes is repeatable, so
    // painting from the finished mask applies the operation once per pixel; drawing the spans
    // directly with XOR would erase the joins.
    mask.cover.assign(static_cast<std::size_t>(mask.stride) * (area.bottom - area.top), 0);
    CosmeticWideSpans(area, points, closed, pen.width, [&](int y, int left, int right) {
      std::memset(mask.cover.data() + static_cast<std::size_t>(y - area.top) * mask.stride +
                      (left - area.left),
                  0xFF, static_cast<std::size_t>(right - left + 1));
    });
    painter.ApplyMask(mask, nullptr, pen.color, rop);
    return;
  }
  StrokeWide(painter, pen, bounds, [&](cairo_t* cr) {
    // Half a pixel is added because cairo's integer coordinates are pixel corners, while a pen
    // runs through pixel centres.
    cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
    for (std::size_t i = 1; i < points.size(); ++i)
      cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
    if (closed)
      cairo_close_path(cr);
  });
}

RECT CanvasRect(const DcObject& d, int left, int top, int right, int bottom)
{
  // Sorted, so callers can rely on left <= right and top <= bottom even with swapped arguments or
  // a flipped axis.
  POINT a = d.ToCanvas(left, top);
  POINT b = d.ToCanvas(right, bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Brushes passed as a system colour index plus one, as window classes and FillRect allow.
HBRUSH ResolveBrush(HBRUSH brush)
{
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Small values can't be real handles here: 1 to 31 mean system colours 0 to 30, so a value of 16
  // gives index 15. Null passes through unchanged and fails the callers' brush lookup.
  if (value > 0 && value <= 31)
    return GetSysColorBrush(static_cast<int>(value) - 1);
  return brush;
}

// An Arc stays open and is not filled, a Chord is closed by a straight line between its ends, and
// a Pie starts its path at the centre so that closing it adds both radii.
enum class ArcKind { Arc, Chord, Pie };

bool DrawArc(HDC dc, ArcKind kind, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye,
             bool lineFromCurrent)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return false;
  Painter painter(d);
  RECT r = CanvasRect(*d, left, top, right, bottom);
  POINT s = d->ToCanvas(xs, ys), e = d->ToCanvas(xe, ye);
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  // The radii are half a pixel smaller because the outline runs through pixel centres and the
  // right and bottom edges are exclusive. Figures too small to have a positive radius succeed
  // without drawing.
  double rx = (r.right - r.left) / 2.0 - 0.5, ry = (r.bottom - r.top) / 2.0 - 0.5;
  if (rx <= 0 || ry <= 0)
    return true;
  // The start and end points needn't lie on the ellipse; they only give directions. Dividing by
  // the radii measures the angle on the unit circle that the path scales up later, so the arc ends
  // on the line from the centre to the given point.
  double a0 = std::atan2((s.y - cy) / ry, (s.x - cx) / rx);
  double a1 = std::atan2((e.y - cy) / ry, (e.x - cx) / rx);
  bool clockwise = d->s.arcDirection == AD_CLOCKWISE;
  auto path = [&](cairo_t* cr) {
    if (kind == ArcKind::Pie)
      cairo_move_to(cr, cx, cy);
    // The scale applies only while the arc is added to the path. It is undone before stroking,
    // since otherwise the pen would be stretched along with the circle.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // With y pointing down, growing angles run clockwise on screen. The end angle is moved a full
    // turn where needed: from 0 to -90 degrees clockwise becomes 0 to 270. Equal angles therefore
    // give the complete ellipse.
    if (clockwise)
      cairo_arc(cr, 0, 0, 1, a0, a1 <= a0 ? a1 + 2 * M_PI : a1);
    else
      cairo_arc_negative(cr, 0, 0, 1, a0, a1 >= a0 ? a1 - 2 * M_PI : a1);
    cairo_restore(cr);
    if (kind != ArcKind::Arc)
      cairo_close_path(cr);
  };
  PenInfo pen = PenOf(*d);
  RECT bounds = r;
  InflateRect(&bounds, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  // Used by ArcTo only: a line is drawn to the arc's real starting point, then the current
  // position moves to its end. That end is computed on the ellipse and converted back to logical
  // units, because the current position is stored in those.
  if (lineFromCurrent) {
    POINT from = d->ToCanvas(d->s.current.x, d->s.current.y);
    POINT start{static_cast<LONG>(std::lround(cx + rx * std::cos(a0))),
                static_cast<LONG>(std::lround(cy + ry * std::sin(a0)))};
    DrawPolyline(painter, {from, start}, false);
    POINT end{static_cast<LONG>(std::lround(cx + rx * std::cos(a1))),
              static_cast<LONG>(std::lround(cy + ry * std::sin(a1)))};
    d->s.current = d->ToLogical(end.x, end.y);
  }
  // The interior goes first so that the outline lies on top of it.
  if (kind != ArcKind::Arc)
    FillPath(painter, bounds, path, false);
  if (pen.visible)
    StrokeThin(painter, pen, bounds, [&](cairo_t* cr) {
      cairo_translate(cr, 0.5, 0.5);
      path(cr);
    });
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------------------------
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  // Handed out before being overwritten; the position is in logical units and isn't converted.
  if (previous)
    *previous = d->s.current;
  d->s.current = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT point)
{
  DcObject* d = DcOf(dc);
  if (!d || !point)
    return FALSE;
  *point = d->s.current;
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  Painter painter(d);
  // The current position is converted now and not when it was set, so a mapping change between
  // MoveToEx and LineTo affects both ends. The end pixel itself is left out with a thin pen, and
  // the next LineTo draws it as its start.
  DrawPolyline(painter, {d->ToCanvas(d->s.current.x, d->s.current.y), d->ToCanvas(x, y)}, false);
  d->s.current = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count)
{
  DcObject* d = DcOf(dc);
  if (!d || !points || count < 2)
    return FALSE;
  Painter painter(d);
  DrawPolyline(painter, ToCanvas(*d, points, count), false);
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* points, DWORD count)
{
  DcObject* d = DcOf(dc);
  if (!d || !points || count == 0)
    return FALSE;
  // The current position becomes the first point, so one point is enough here, unlike Polyline.
  std::vector<POINT> all{d->ToCanvas(d->s.current.x, d->s.current.y)};
  for (DWORD i = 0; i < count; ++i)
    all.push_back(d->ToCanvas(points[i].x, points[i].y));
  Painter painter(d);
  DrawPolyline(painter, all, false);
  d->s.current = points[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines)
{
  DcObject* d = DcOf(dc);
  if (!d || !points || !counts)
    return FALSE;
  Painter painter(d);
  std::size_t index = 0;
  for (DWORD i = 0; i < polylines; ++i) {
    // A count below 2 stops the call, but the polylines before it are already drawn. PolyPolygon
    // differs: it checks its counts before painting.
    if (counts[i] < 2)
      return FALSE;
    DrawPolyline(painter, ToCanvas(*d, points + index, static_cast<int>(counts[i])), false);
    index += counts[i];
  }
  return TRUE;
}

BOOL PolyBezier(HDC dc, const POINT* points, DWORD count)
{
  DcObject* d = DcOf(dc);
  // One start point plus three per curve: 4, 7, 10 and so on. Each curve begins where the previous
  // one ended.
  if (!d || !points || count < 4 || (count - 1) % 3 != 0)
    return FALSE;
  std::vector<POINT> p = ToCanvas(*d, points, static_cast<int>(count));
  Painter painter(d);
  PenInfo pen = PenOf(*d);
  if (pen.visible)
    StrokeThin(painter, pen, Bounds(p, static_cast<int>(pen.width) + 2), [&](cairo_t* cr) {
      cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
      for (std::size_t i = 1; i + 2 < p.size(); i += 3)
        cairo_curve_to(cr, p[i].x + 0.5, p[i].y + 0.5, p[i + 1].x + 0.5, p[i + 1].y + 0.5, p[i + 2].x + 0.5,
                       p[i + 2].y + 0.5);
    });
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons)
{
  DcObject* d = DcOf(dc);
  if (!d || !points || !counts || polygons <= 0)
    return FALSE;
  std::vector<std::vector<POINT>> rings;
  std::vector<POINT> all;
  int index = 0;
  for (int i = 0; i < polygons; ++i) {
    // All rings are converted and checked before the painter exists, so a FALSE here leaves the
    // image untouched.
    if (counts[i] < 2)
      return FALSE;
    rings.push_back(ToCanvas(*d, points + index, counts[i]));
    all.insert(all.end(), rings.back().begin(), rings.back().end());
    index += counts[i];
  }
  Painter painter(d);
  FillPath(
      painter, Bounds(all, 1),
      [&](cairo_t* cr) {
        // All rings form one path so that the fill mode decides about overlaps: an inner ring is a
        // hole with the alternate rule, and with WINDING only if it runs the other way round.
        for (const auto& ring : rings) {
          cairo_move_to(cr, ring[0].x, ring[0].y);
          for (std::size_t k = 1; k < ring.size(); ++k)
            cairo_line_to(cr, ring[k].x, ring[k].y);
          cairo_close_path(cr);
        }
      },
      d->s.polyFillMode == WINDING);
  // The outlines follow after the common fill, each closed and with its own dash phase.
  for (const auto& ring : rings)
    DrawPolyline(painter, ring, true);
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count)
{
  // The count is copied because PolyPolygon takes an array of INT; counts below 2 are refused
  // there.
  INT n = count;
  return PolyPolygon(dc, points, &n, 1);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  RECT r = CanvasRect(*d, left, top, right, bottom);
  Painter painter(d);
  PenInfo pen = PenOf(*d);
  if (!pen.visible) {
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    painter.FillBrush(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, d->s.brush, d->s.rop2);
    return TRUE;
  }
  if (r.right - r.left < 1 || r.bottom - r.top < 1)
    return TRUE;
  if (!pen.wide) {
    // A one-pixel pen covers the border, so the brush gets only what lies inside it. Painting both
    // over the same pixels would show with operations such as XOR.
    painter.FillBrush(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, d->s.brush, d->s.rop2);
    // The corners are moved in by one at the right and bottom because those edges are exclusive.
    // The four segments each omit their last pixel, so a corner is drawn once.
    DrawPolyline(painter,
                 {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}},
                 true);
    return TRUE;
  }
  // Distance from the edge to the middle of the pen's line. An ordinary pen straddles the border
  // pixel's centre, while PS_INSIDEFRAME moves in by half its width to stay within the rectangle.
  double inset = pen.pen->Dash() == PS_INSIDEFRAME ? pen.width / 2 : 0.5;
  // Where the pen's ink ends on the inside. For a width of 5 an ordinary pen gives ceil(0.5 + 2.5
  // - 0.5) = 3, and an inside-frame pen ceil(2.5 + 2.5 - 0.5) = 5.
  int inner = static_cast<int>(std::ceil(inset + pen.width / 2 - 0.5));
  painter.FillBrush(RECT{r.left + inner, r.top + inner, r.right - inner, r.bottom - inner}, d->s.brush,
                    d->s.rop2);
  RECT bounds = r;
  InflateRect(&bounds, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  StrokeWide(painter, pen, bounds, [&](cairo_t* cr) {
    cairo_rectangle(cr, r.left + inset, r.top + inset, r.right - r.left - 2 * inset,
                    r.bottom - r.top - 2 * inset);
  });
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  RECT r = CanvasRect(*d, left, top, right, bottom);
  // The corner ellipse is given in logical units and needs scaling by hand, because the path is
  // built in canvas pixels.
  double ew = width * d->ScaleX(), eh = height * d->ScaleY();
  Painter painter(d);
  PenInfo pen = PenOf(*d);
  RECT bounds = r;
  InflateRect(&bounds, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  int shrink = pen.visible ? 0 : 1; // without a pen the filled figure is one pixel smaller
  FillPath(
      painter, bounds,
      [&](cairo_t* cr) { PathRoundRect(cr, r.left, r.top, r.right - shrink, r.bottom - shrink, ew, eh); },
      false);
  if (pen.visible)
    StrokeThin(painter, pen, bounds, [&](cairo_t* cr) {
      PathRoundRect(cr, r.left + 0.5, r.top + 0.5, r.right - 0.5, r.bottom - 0.5, ew, eh);
    });
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  RECT r = CanvasRect(*d, left, top, right, bottom);
  Painter painter(d);
  PenInfo pen = PenOf(*d);
  RECT bounds = r;
  InflateRect(&bounds, static_cast<int>(pen.width) + 1, static_cast<int>(pen.width) + 1);
  int shrink = pen.visible ? 0 : 1; // without a pen the filled figure is one pixel smaller
  // The fill reaches to the edges and the pen is drawn over its rim, so the fill has to come
  // first.
  FillPath(
      painter, bounds,
      [&](cairo_t* cr) { PathEllipse(cr, r.left, r.top, r.right - shrink, r.bottom - shrink); }, false);
  if (pen.visible)
    StrokeThin(painter, pen, bounds, [&](cairo_t* cr) {
      PathEllipse(cr, r.left + 0.5, r.top + 0.5, r.right - 0.5, r.bottom - 0.5);
    });
  return TRUE;
}

BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
  return DrawArc(dc, ArcKind::Arc, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL ArcTo(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
  return DrawArc(dc, ArcKind::Arc, l, t, r, b, xs, ys, xe, ye, true);
}

BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
  return DrawArc(dc, ArcKind::Chord, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
  return DrawArc(dc, ArcKind::Pie, l, t, r, b, xs, ys, xe, ye, false);
}

BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  int rr = static_cast<int>(radius);
  // Angles are in degrees and counterclockwise, while y grows downwards, hence the minus sign in
  // `at`. With centre (100, 100), radius 50, start 0 and sweep 90 the arc runs from (150, 100) to
  // (100, 50).
  double a0 = startAngle * M_PI / 180, a1 = (startAngle + sweepAngle) * M_PI / 180;
  auto at = [&](double a) {
    return POINT{static_cast<LONG>(std::lround(x + rr * std::cos(a))),
                 static_cast<LONG>(std::lround(y - rr * std::sin(a)))};
  };
  POINT s = at(a0), e = at(a1);
  // The sweep's sign picks the direction. Arc and ArcTo read it from the DC, so it is changed for
  // the drawing and put back afterwards.
  int previous = SetArcDirection(dc, sweepAngle >= 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
  // ArcTo can't express a full turn or more through its end points alone. In that case a line goes
  // to the start and a full ellipse is drawn by passing the same point as start and end.
  BOOL ok = std::abs(sweepAngle) >= 360
                ? (LineTo(dc, s.x, s.y) && Arc(dc, x - rr, y - rr, x + rr, y + rr, s.x, s.y, s.x, s.y))
                : ArcTo(dc, x - rr, y - rr, x + rr, y + rr, s.x, s.y, e.x, e.y);
  SetArcDirection(dc, previous);
  // Replaces the position left by LineTo or ArcTo with the end computed from the angles.
  d->s.current = e;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Rectangles and edges
// ---------------------------------------------------------------------------------------------
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  DcObject* d = DcOf(dc);
  // Resolved before the lookup, because a colour index plus one would not be found as a brush
  // object.
  brush = ResolveBrush(brush);
  if (!d || !rect || !LookupAs<BrushObject>(brush))
    return FALSE;
  Painter painter(d);
  // R2_COPYPEN is fixed here: the brush replaces what is there, whatever operation the DC has
  // selected.
  painter.FillBrush(CanvasRect(*d, rect->left, rect->top, rect->right, rect->bottom), brush, R2_COPYPEN);
  return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
  DcObject* d = DcOf(dc);
  brush = ResolveBrush(brush);
  if (!d || !rect || !LookupAs<BrushObject>(brush))
    return FALSE;
  RECT r = CanvasRect(*d, rect->left, rect->top, rect->right, rect->bottom);
  if (IsRectEmpty(&r))
    return TRUE;
  Painter painter(d);
  // Top and bottom take the full width and the sides only the rows between them. In a rectangle
  // one pixel high or wide the strips overlap or are empty, which does no harm with plain copying.
  painter.FillBrush(RECT{r.left, r.top, r.right, r.top + 1}, brush, R2_COPYPEN);
  painter.FillBrush(RECT{r.left, r.bottom - 1, r.right, r.bottom}, brush, R2_COPYPEN);
  painter.FillBrush(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush, R2_COPYPEN);
  painter.FillBrush(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush, R2_COPYPEN);
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
  DcObject* d = DcOf(dc);
  if (!d || !rect)
    return FALSE;
  Painter painter(d);
  if (!painter.Ok())
    return TRUE;
  Canvas& c = painter.Target();
  painter.ForEach(CanvasRect(*d, rect->left, rect->top, rect->right, rect->bottom),
                  [&](int x, int y) { c.Set(x, y, ~c.Get(x, y) & 0xFFFFFF); });
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
  DcObject* d = DcOf(dc);
  if (!d || !rect)
    return FALSE;
  RECT r = CanvasRect(*d, rect->left, rect->top, rect->right, rect->bottom);
  if (IsRectEmpty(&r))
    return TRUE;
  Painter painter(d);
  if (!painter.Ok())
    return TRUE;
  Canvas& c = painter.Target();
  // A dotted frame that a second call removes: every other pixel inverted.
  auto dot = [&](int x, int y) {
    // The pattern follows canvas coordinates and not the rectangle's corner, so the same pixels
    // are hit again by the removing call.
    if (((x + y) & 1) == 0)
      c.Set(x, y, c.Get(x, y) ^ 0xFFFFFF);
  };
  painter.ForEach(RECT{r.left, r.top, r.right, r.top + 1}, dot);
  // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would make
  // it vanish. The test for the right side guards single-pixel widths in the same way.
  if (r.bottom - 1 > r.top)
    painter.ForEach(RECT{r.left, r.bottom - 1, r.right, r.bottom}, dot);
  painter.ForEach(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1}, dot);
  if (r.right - 1 > r.left)
    painter.ForEach(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1}, dot);
  return TRUE;
}

namespace {

void EdgeBorder(HDC dc, RECT& r, UINT flags, int topLeft, int bottomRight)
{
  auto fill = [&](int l, int t, int rr, int b, int color) {
    RECT part{l, t, rr, b};
    FillRect(dc, &part, GetSysColorBrush(color));
  };
  if (flags & BF_TOP)
    fill(r.left, r.top, r.right, r.top + 1, topLeft);
  if (flags & BF_LEFT)
    fill(r.left, r.top, r.left + 1, r.bottom, topLeft);
  // Bottom and right come after top and left, so the shared corners at bottom left and top right
  // take the bottomRight colour.
  if (flags & BF_BOTTOM)
    fill(r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  if (flags & BF_RIGHT)
    fill(r.right - 1, r.top, r.right, r.bottom, bottomRight);
  // The rectangle shrinks only after all four sides are painted, and only on the sides that were
  // requested. DrawEdge relies on this to place the inner border just inside the outer one.
  if (flags & BF_TOP)
    ++r.top;
  if (flags & BF_LEFT)
    ++r.left;
  if (flags & BF_BOTTOM)
    --r.bottom;
  if (flags & BF_RIGHT)
    --r.right;
}

} // namespace

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
  if (!DcOf(dc) || !rect)
    return FALSE;
  // Works on a copy; the caller's rectangle changes only with BF_ADJUST, and then holds the area
  // inside the borders drawn.
  RECT r = *rect;
  bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  // Outer border first, because it shrinks r for the inner one. BF_MONO wins over BF_FLAT, and a
  // raised flag wins if raised and sunken are both set.
  if (edge & BDR_OUTER) {
    if (mono || flat)
      EdgeBorder(dc, r, flags, mono ? COLOR_WINDOWFRAME : COLOR_3DSHADOW,
                 mono ? COLOR_WINDOWFRAME : COLOR_3DSHADOW);
    else if (edge & BDR_RAISEDOUTER)
      EdgeBorder(dc, r, flags, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else
      EdgeBorder(dc, r, flags, COLOR_3DSHADOW, COLOR_3DHILIGHT);
  }
  // Monochrome edges have one line only, so the inner border is left out and r isn't shrunk a
  // second time.
  if ((edge & BDR_INNER) && !mono) {
    if (flat)
      EdgeBorder(dc, r, flags, COLOR_3DFACE, COLOR_3DFACE);
    else if (edge & BDR_RAISEDINNER)
      EdgeBorder(dc, r, flags, COLOR_3DHILIGHT, COLOR_3DSHADOW);
    else
      EdgeBorder(dc, r, flags, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  }
  if (flags & BF_MIDDLE)
    FillRect(dc, &r, GetSysColorBrush(mono ? COLOR_WINDOW : COLOR_3DFACE));
  if (flags & BF_ADJUST)
    *rect = r;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Pixels and flood fill
// ---------------------------------------------------------------------------------------------
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return CLR_INVALID;
  Painter painter(d);
  POINT p = d->ToCanvas(x, y);
  if (!painter.Ok() || !painter.Visible(p.x, p.y))
    return CLR_INVALID;
  // Writes the colour directly, without the DC's raster operation. It is then read back, so the
  // result is what the canvas stored, which can differ from the request, for example on a
  // monochrome bitmap.
  painter.Target().Set(p.x, p.y, ToPixel(color));
  return ToColorRef(painter.Target().Get(p.x, p.y));
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color)
{
  // Fails exactly when SetPixel does: on a bad DC or a pixel outside the visible area.
  return SetPixel(dc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return CLR_INVALID;
  Painter painter(d);
  POINT p = d->ToCanvas(x, y);
  // Clipped pixels can't be read either; they give CLR_INVALID like a bad DC.
  if (!painter.Ok() || !painter.Visible(p.x, p.y))
    return CLR_INVALID;
  return ToColorRef(painter.Target().Get(p.x, p.y));
}

BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  Painter painter(d);
  POINT start = d->ToCanvas(x, y);
  if (!painter.Ok() || !painter.Visible(start.x, start.y))
    return FALSE;
  Canvas& c = painter.Target();
  std::uint32_t key = ToPixel(color);
  // FLOODFILLSURFACE spreads over pixels of the given colour, while the border type spreads until
  // it meets that colour. The start pixel must qualify itself, otherwise nothing is painted and
  // the result is FALSE.
  auto inside = [&](int px, int py) {
    std::uint32_t v = c.Get(px, py);
    return type == FLOODFILLSURFACE ? v == key : v != key;
  };
  if (!inside(start.x, start.y))
    return FALSE;
  const RECT& box = painter.ClipBox();
  int w = box.right - box.left, h = box.bottom - box.top;
  // One byte for each pixel of the clip box, indexed relative to its corner. Visible must be asked
  // before indexing, since neighbours can lie outside the box.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
  std::vector<POINT> region;
  std::deque<POINT> queue{start};
  seen[static_cast<std::size_t>(start.y - box.top) * w + (start.x - box.left)] = 1;
  while (!queue.empty()) {
    POINT p = queue.front();
    queue.pop_front();
    region.push_back(p);
    // Four neighbours only, so the fill doesn't slip through a diagonal line.
    for (POINT n : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1}, POINT{p.x, p.y - 1}}) {
      if (!painter.Visible(n.x, n.y))
        continue;
      std::uint8_t& mark = seen[static_cast<std::size_t>(n.y - box.top) * w + (n.x - box.left)];
      if (mark || !inside(n.x, n.y))
        continue;
      // Marked when queued and not when taken out, so a pixel reachable from several sides enters
      // the queue once.
      mark = 1;
      queue.push_back(n);
    }
  }
  // The whole area is found first, so a brush of the key colour cannot leak.
  for (POINT p : region)
    if (auto color = painter.BrushColor(d->s.brush, p.x, p.y))
      c.Set(p.x, p.y, Rop2(d->s.rop2, *color, c.Get(p.x, p.y)));
  return TRUE;
}

BOOL FloodFill(HDC dc, int x, int y, COLORREF color)
{
  return ExtFloodFill(dc, x, y, color, FLOODFILLBORDER);
}

// ---------------------------------------------------------------------------------------------
// Regions
// ---------------------------------------------------------------------------------------------
namespace {

// A region given in logical coordinates, in canvas pixels.
cairo_region_t* CanvasRegion(const DcObject& d, HRGN region)
{
  // Gives null for a bad region handle; otherwise the caller owns the result and must destroy it.
  cairo_region_t* r = RegionOf(region);
  if (!r)
    return nullptr;
  cairo_region_t* out = cairo_region_create();
  for (int i = 0; i < cairo_region_num_rectangles(r); ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r, i, &c);
    // Every rectangle is mapped separately and joined by union, so pieces that overlap after
    // scaling are merged instead of being painted twice.
    RECT w = CanvasRect(d, c.x, c.y, c.x + c.width, c.y + c.height);
    cairo_rectangle_int_t cw = CairoRect(w);
    cairo_region_union_rectangle(out, &cw);
  }
  return out;
}

template <class Fn> BOOL PaintRegion(HDC dc, HRGN region, Fn&& fn)
{
  DcObject* d = DcOf(dc);
  // A bad DC and a bad region both end up as null here and give FALSE together.
  cairo_region_t* r = d ? CanvasRegion(*d, region) : nullptr;
  if (!r)
    return FALSE;
  Painter painter(d);
  // The rectangles of a cairo region don't overlap, so fn touches a pixel once. InvertRgn needs
  // this, because a second inversion would undo the first.
  for (int i = 0; i < cairo_region_num_rectangles(r); ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r, i, &c);
    fn(painter, WinRect(c));
  }
  cairo_region_destroy(r);
  return TRUE;
}

} // namespace

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
  brush = ResolveBrush(brush);
  // Checked here because PaintRegion knows nothing about brushes and would report success.
  if (!LookupAs<BrushObject>(brush))
    return FALSE;
  return PaintRegion(dc, region, [&](Painter& p, const RECT& r) { p.FillBrush(r, brush, R2_COPYPEN); });
}

BOOL PaintRgn(HDC dc, HRGN region)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  // Uses the DC's own brush and raster operation, whereas FillRgn takes its brush as an argument
  // and simply copies.
  return PaintRegion(dc, region, [&](Painter& p, const RECT& r) { p.FillBrush(r, d->s.brush, d->s.rop2); });
}

BOOL InvertRgn(HDC dc, HRGN region)
{
  return PaintRegion(dc, region, [](Painter& p, const RECT& r) {
    // Target is used only after Ok, a check that FillRgn and PaintRgn don't make around FillBrush.
    if (!p.Ok())
      return;
    Canvas& c = p.Target();
    p.ForEach(r, [&](int x, int y) { c.Set(x, y, ~c.Get(x, y) & 0xFFFFFF); });
  });
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
  cairo_region_t* r = RegionOf(region);
  if (!r || width <= 0 || height <= 0)
    return FALSE;
  // The frame is the region minus the region shrunk by width and height on every side.
  cairo_region_t* inner = cairo_region_copy(r);
  // A point remains in `inner` only if it is still covered after shifting the region each way. A
  // 10 x 10 square with width 2 and height 3 leaves x from 2 to 8 and y from 3 to 7, so the frame
  // is 2 wide at the sides and 3 high at top and bottom.
  for (POINT shift : {POINT{width, 0}, POINT{-width, 0}, POINT{0, height}, POINT{0, -height}}) {
    cairo_region_t* moved = cairo_region_copy(r);
    cairo_region_translate(moved, shift.x, shift.y);
    cairo_region_intersect(inner, moved);
    cairo_region_destroy(moved);
  }
  cairo_region_t* frame = cairo_region_copy(r);
  cairo_region_subtract(frame, inner);
  cairo_region_destroy(inner);
  HRGN frameRegion = NewRegion(frame);
  // All the work so far is in logical units; FillRgn converts to canvas pixels and also checks the
  // DC and brush. The temporary handle is deleted whether or not it succeeds.
  BOOL ok = FillRgn(dc, frameRegion, brush);
  DeleteObject(frameRegion);
  return ok;
}
