/*
 * Implements the rectangle helpers and the region objects behind HRGN, with cairo regions holding
 * the area. A handle is resolved through RegionOf or LookupAs, and a new region goes through
 * NewRegion to get one. Rectangles turn into regions directly, while ellipses, rounded rectangles
 * and polygons are drawn as a cairo path into an 8-bit mask, whose covered pixels are then
 * gathered into row runs and united. Operations change the cairo region held by an existing
 * object, so the handle keeps its value while its contents move on. Rectangles are half-open
 * throughout: right and bottom lie just outside.
 */
#include "platform/gui/Region.h"

#include "platform/base/WinError.h"
#include "platform/gui/GdiInternal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace platform::gui::detail;

// ---------------------------------------------------------------------------------------------
// Rectangles
// ---------------------------------------------------------------------------------------------
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
  if (!rect)
    return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
  return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src)
{
  if (!dst || !src)
    return FALSE;
  *dst = *src;
  return TRUE;
}

// Negative amounts shrink the rectangle. Shrinking past the middle leaves the edges crossed, which
// IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT rect, int dx, int dy)
{
  if (!rect)
    return FALSE;
  rect->left -= dx;
  rect->top -= dy;
  rect->right += dx;
  rect->bottom += dy;
  return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
  if (!rect)
    return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

// A null pointer and crossed edges count as empty too, so callers that need a usable area test
// only this.
BOOL IsRectEmpty(const RECT* rect)
{
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b)
    return FALSE;
  // The result is built in a local, so dst may be the same rectangle as a or b. Rectangles that
  // merely touch do not intersect: {0,0,10,10} and {10,0,20,10} give left = right = 10, hence an
  // empty result and FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b)
    return FALSE;
  // Empty inputs are sorted out first because their coordinates must not count: joining
  // {50,50,60,60} with {0,0,0,0} has to stay {50,50,60,60} and not stretch to the origin.
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (IsRectEmpty(a)) {
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}

// a minus b, where the result is still a rectangle (b covers a whole side of a); otherwise a.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
  if (!dst || !a || !b)
    return FALSE;
  // Work is done on copies and dst is written last, so dst may alias a or b.
  RECT r = *a;
  RECT cut;
  if (IntersectRect(&cut, a, b)) {
    bool fullWidth = cut.left == a->left && cut.right == a->right;
    bool fullHeight = cut.top == a->top && cut.bottom == a->bottom;
    if (fullWidth && fullHeight) {
      SetRectEmpty(dst);
      return FALSE;
    }
    // With a = {0,0,100,50} and b = {-10,-10,200,20} the cut is {0,0,100,20}: full width and
    // touching the top, so r.top becomes 20 and {0,20,100,50} remains. A cut through the middle or
    // at one corner matches no branch and leaves a whole.
    if (fullWidth && cut.top == a->top)
      r.top = cut.bottom;
    else if (fullWidth && cut.bottom == a->bottom)
      r.bottom = cut.top;
    else if (fullHeight && cut.left == a->left)
      r.left = cut.right;
    else if (fullHeight && cut.right == a->right)
      r.right = cut.left;
  }
  *dst = r;
  return !IsRectEmpty(&r);
}

// Left and top are inside, right and bottom outside, so a point on the edge shared by two
// adjoining rectangles belongs to just one of them.
BOOL PtInRect(const RECT* rect, POINT pt)
{
  return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

// Compares coordinates, not areas: two empty rectangles with different coordinates are unequal.
BOOL EqualRect(const RECT* a, const RECT* b)
{
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// ---------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------
namespace platform::gui::detail {

// The pointer is borrowed from the object. It goes stale once CombineRgn or SetRectRgn replaces
// that object's region, so do not keep it across such a call.
cairo_region_t* RegionOf(HRGN handle)
{
  auto* object = LookupAs<RegionObject>(handle);
  return object ? object->region : nullptr;
}

// The region is handed over to the new object: callers neither use nor destroy it afterwards.
HRGN NewRegion(cairo_region_t* region)
{
  return static_cast<HRGN>(RegisterObject(std::make_unique<RegionObject>(region)));
}

int RegionComplexity(const cairo_region_t* region)
{
  int n = cairo_region_num_rectangles(region);
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

cairo_rectangle_int_t CairoRect(const RECT& rect)
{
  if (IsRectEmpty(&rect))
    return cairo_rectangle_int_t{0, 0, 0, 0};
  // Region coordinates are kept within +-2^29 so that widths cannot overflow.
  constexpr LONG kLimit = 1 << 29;
  // After clamping, a side is at most 2^29 - (-2^29) = 2^30, which still fits a 32-bit int.
  LONG left = std::clamp(rect.left, -kLimit, kLimit), right = std::clamp(rect.right, -kLimit, kLimit);
  LONG top = std::clamp(rect.top, -kLimit, kLimit), bottom = std::clamp(rect.bottom, -kLimit, kLimit);
  return cairo_rectangle_int_t{left, top, right - left, bottom - top};
}

RECT WinRect(const cairo_rectangle_int_t& r)
{
  return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Draws in the caller's coordinates and returns one coverage byte per pixel of bounds. Empty
// bounds give a mask with no bytes, and draw is not called.
Mask RenderMask(const RECT& bounds, const std::function<void(cairo_t*)>& draw, bool antialias)
{
  Mask mask;
  mask.bounds = bounds;
  int w = bounds.right - bounds.left;
  int h = bounds.bottom - bounds.top;
  if (w <= 0 || h <= 0)
    return mask;
  // Cairo sets the row length, which may exceed w through padding, so rows must be reached by
  // stride and never by width.
  mask.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  mask.cover.assign(static_cast<std::size_t>(mask.stride) * h, 0);
  // The surface draws straight into mask.cover without a copy. The vector must therefore not be
  // resized while the surface lives, and the surface is flushed and destroyed before the mask is
  // returned.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(mask.cover.data(), CAIRO_FORMAT_A8, w, h, mask.stride);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // Moves the top left corner of bounds to pixel 0,0, so draw can use the same coordinates
  // whichever part of the shape is being rendered.
  cairo_translate(cr, -bounds.left, -bounds.top);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return mask;
}

// Each row is split into runs of non-zero bytes, and every run becomes a rectangle one pixel high.
// With bounds.left = 10, a row 0 0 255 255 0 yields x = 12, width 2. Any coverage above zero
// counts as inside.
cairo_region_t* RegionFromMask(const Mask& mask)
{
  std::vector<cairo_rectangle_int_t> runs;
  int w = mask.bounds.right - mask.bounds.left;
  int h = mask.bounds.bottom - mask.bounds.top;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = mask.cover.data() + static_cast<std::size_t>(y) * mask.stride;
    for (int x = 0; x < w;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int start = x;
      while (x < w && row[x])
        ++x;
      runs.push_back({mask.bounds.left + start, mask.bounds.top + y, x - start, 1});
    }
  }
  return cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
}

void PathEllipse(cairo_t* cr, double left, double top, double right, double bottom)
{
  double rx = (right - left) / 2;
  double ry = (bottom - top) / 2;
  if (rx <= 0 || ry <= 0)
    return;
  // A unit circle is stretched to the wanted radii. Restoring the matrix before returning keeps
  // the path but drops the scale, so a later stroke gets an even pen width.
  cairo_save(cr);
  cairo_translate(cr, (left + right) / 2, (top + bottom) / 2);
  cairo_scale(cr, rx, ry);
  // Without a new sub-path, cairo_arc would draw a line from the current point to the start of the
  // ellipse.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void PathRoundRect(cairo_t* cr, double left, double top, double right, double bottom, double ew, double eh)
{
  double w = right - left;
  double h = bottom - top;
  if (w <= 0 || h <= 0)
    return;
  // ew and eh are the full width and height of the corner ellipse, so the radius is half, limited
  // to half the side. For w = 100, ew = 30 gives 15, and ew = 300 gives 50, where the two corners
  // meet.
  double rx = std::min(std::abs(ew) / 2, w / 2);
  double ry = std::min(std::abs(eh) / 2, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, left, top, w, h);
    return;
  }
  auto corner = [&](double cx, double cy, double a0, double a1) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
  };
  // The corners run clockwise on screen from the top right, as y grows downwards. cairo_arc joins
  // each arc to the previous one with a straight line, which makes three of the sides, and closing
  // the path adds the top. Changing the order would cross the sides.
  cairo_new_sub_path(cr);
  corner(right - rx, top + ry, -M_PI / 2, 0);
  corner(right - rx, bottom - ry, 0, M_PI / 2);
  corner(left + rx, bottom - ry, M_PI / 2, M_PI);
  corner(left + rx, top + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

} // namespace platform::gui::detail

// ---------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------
namespace {

// Accepts corners in either order, so the region constructors treat {10,10,0,0} like {0,0,10,10}.
RECT Normalised(int left, int top, int right, int bottom)
{
  return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// Rasterises a shape into a region band by band, so that a large shape never needs a mask
// of its whole area; shapes wider than any screen or page are refused.
HRGN RegionFromShape(const RECT& bounds, const std::function<void(cairo_t*)>& draw)
{
  if (IsRectEmpty(&bounds))
    return NewRegion(cairo_region_create());
  // Taken in 64 bits because the difference of two 32-bit coordinates can overflow 32 bits.
  std::int64_t width = std::int64_t{bounds.right} - bounds.left;
  if (width > (1 << 24) || std::int64_t{bounds.bottom} - bounds.top > (1 << 24)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Keeps a band to about 2^24 mask bytes: a width of 1000 gives 16777 rows. At the greatest
  // allowed width of 2^24 it is one row, and the emptiness test above rules out division by zero.
  int bandHeight = static_cast<int>(std::max<std::int64_t>(1, (std::int64_t{1} << 24) / width));
  cairo_region_t* region = cairo_region_create();
  for (LONG top = bounds.top; top < bounds.bottom; top += bandHeight) {
    RECT band{bounds.left, top, bounds.right, std::min<LONG>(bounds.bottom, top + bandHeight)};
    // The whole shape is drawn again for every band, and the mask keeps just the band's part. draw
    // must therefore give the same path on each call.
    cairo_region_t* part = RegionFromMask(RenderMask(band, draw));
    cairo_region_union(region, part);
    cairo_region_destroy(part);
  }
  return NewRegion(region);
}

} // namespace

// A rectangle without area still gives a valid handle, to an empty region, which can serve later
// as the destination of CombineRgn.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
  RECT r = Normalised(left, top, right, bottom);
  cairo_rectangle_int_t cr = CairoRect(r);
  return NewRegion(IsRectEmpty(&r) ? cairo_region_create() : cairo_region_create_rectangle(&cr));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh)
{
  RECT r = Normalised(left, top, right, bottom);
  return RegionFromShape(r, [&](cairo_t* cr) {
    PathRoundRect(cr, r.left, r.top, r.right, r.bottom, ew, eh);
    cairo_fill(cr);
  });
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
  RECT r = Normalised(left, top, right, bottom);
  return RegionFromShape(r, [&](cairo_t* cr) {
    PathEllipse(cr, r.left, r.top, r.right, r.bottom);
    cairo_fill(cr);
  });
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
  return rect ? CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode)
{
  if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Starts inside out so that the first point sets all four edges.
  RECT bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  int total = 0;
  for (int p = 0; p < polygons; ++p) {
    if (counts[p] < 0)
      return nullptr;
    for (int i = 0; i < counts[p]; ++i) {
      // The points of all polygons lie one after another, and total is the index where the current
      // polygon begins.
      const POINT& pt = points[total + i];
      bounds = RECT{std::min(bounds.left, pt.x), std::min(bounds.top, pt.y), std::max(bounds.right, pt.x),
                    std::max(bounds.bottom, pt.y)};
    }
    total += counts[p];
  }
  if (total == 0)
    return NewRegion(cairo_region_create());
  return RegionFromShape(bounds, [&](cairo_t* cr) {
    int index = 0;
    for (int p = 0; p < polygons; ++p) {
      for (int i = 0; i < counts[p]; ++i, ++index)
        (i == 0 ? cairo_move_to : cairo_line_to)(cr, points[index].x, points[index].y);
      cairo_close_path(cr);
    }
    // All polygons form one path, so the fill rule decides where they overlap. A square inside a
    // larger one drawn in the same direction is a hole with ALTERNATE and filled with WINDING.
    cairo_set_fill_rule(cr, fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
  });
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
  INT n = count;
  return CreatePolyPolygonRgn(points, &n, 1, fillMode);
}

HRGN ExtCreateRegion(const XFORM* transform, DWORD byteCount, const RGNDATA* data)
{
  // The size test must come before the header fields are read, since a shorter buffer does not
  // hold them.
  if (transform || !data || byteCount < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
      data->rdh.dwSize < sizeof(RGNDATAHEADER)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Summed in 64 bits: 0x10000000 rectangles of 16 bytes make 2^32, which would wrap to 0 in 32
  // bits and pass the test below.
  std::uint64_t need =
      static_cast<std::uint64_t>(data->rdh.dwSize) + std::uint64_t{data->rdh.nCount} * sizeof(RECT);
  if (need > byteCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The rectangles start after the header size the data itself states, so a longer header is
  // skipped. They are copied out with memcpy because that offset need not be aligned for RECT.
  const char* base = reinterpret_cast<const char*>(data) + data->rdh.dwSize;
  cairo_region_t* region = cairo_region_create();
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT r;
    std::memcpy(&r, base + i * sizeof(RECT), sizeof(RECT));
    if (IsRectEmpty(&r))
      continue;
    cairo_rectangle_int_t c = CairoRect(r);
    // Uniting one by one lets the input overlap, repeat or come in any order.
    cairo_region_union_rectangle(region, &c);
  }
  return NewRegion(region);
}

// ---------------------------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------------------------
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
{
  cairo_region_t* d = RegionOf(dst);
  cairo_region_t* a = RegionOf(src1);
  // RGN_COPY ignores src2, which may then be null; b stands in as a so that the check below
  // passes. dst must already be a region in every mode.
  cairo_region_t* b = mode == RGN_COPY ? a : RegionOf(src2);
  if (!d || !a || !b || mode < RGN_AND || mode > RGN_COPY)
    return ERROR;
  // The result is made in a copy, so dst may also be src1 or src2, and a failed operation leaves
  // dst as it was.
  cairo_region_t* result = cairo_region_copy(a);
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  switch (mode) {
  case RGN_AND:
    status = cairo_region_intersect(result, b);
    break;
  case RGN_OR:
    status = cairo_region_union(result, b);
    break;
  case RGN_XOR:
    status = cairo_region_xor(result, b);
    break;
  case RGN_DIFF:
    status = cairo_region_subtract(result, b);
    break;
  default:
    break;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(result);
    return ERROR;
  }
  auto* object = LookupAs<RegionObject>(dst);
  // The old region goes only now, when the sources are no longer needed; a or b may point to it.
  cairo_region_destroy(object->region);
  object->region = result;
  return RegionComplexity(result);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
  cairo_region_t* ra = RegionOf(a);
  cairo_region_t* rb = RegionOf(b);
  // ERROR is 0, so an invalid handle reads as FALSE.
  if (!ra || !rb)
    return ERROR;
  return cairo_region_equal(ra, rb) ? TRUE : FALSE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
  cairo_region_t* r = RegionOf(region);
  if (!r)
    return ERROR;
  cairo_region_translate(r, dx, dy);
  return RegionComplexity(r);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
  cairo_region_t* r = RegionOf(region);
  return r && cairo_region_contains_point(r, x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
  cairo_region_t* r = RegionOf(region);
  if (!r || !rect)
    return FALSE;
  RECT n = Normalised(rect->left, rect->top, rect->right, rect->bottom);
  if (IsRectEmpty(&n))
    return FALSE;
  cairo_rectangle_int_t c = CairoRect(n);
  // Partial overlap is enough; only a rectangle wholly outside gives FALSE.
  return cairo_region_contains_rectangle(r, &c) != CAIRO_REGION_OVERLAP_OUT;
}

int GetRgnBox(HRGN region, LPRECT rect)
{
  cairo_region_t* r = RegionOf(region);
  if (!r || !rect)
    return ERROR;
  if (cairo_region_is_empty(r)) {
    SetRectEmpty(rect);
    return NULLREGION;
  }
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(r, &extents);
  *rect = WinRect(extents);
  return RegionComplexity(r);
}

// Replaces the area behind an existing handle, so whoever holds the handle sees the new rectangle.
// Crossed corners are swapped, and no area makes the region empty.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
  auto* object = LookupAs<RegionObject>(region);
  if (!object)
    return FALSE;
  RECT n = Normalised(left, top, right, bottom);
  cairo_rectangle_int_t c = CairoRect(n);
  cairo_region_destroy(object->region);
  object->region = IsRectEmpty(&n) ? cairo_region_create() : cairo_region_create_rectangle(&c);
  return TRUE;
}

DWORD GetRegionData(HRGN region, DWORD byteCount, LPRGNDATA data)
{
  cairo_region_t* r = RegionOf(region);
  if (!r)
    return 0;
  int n = cairo_region_num_rectangles(r);
  // The header takes 32 bytes and each rectangle 16, so three rectangles need 80. A null or too
  // small buffer is left untouched and the needed size returned, so a caller can ask first and
  // then allocate.
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + n * sizeof(RECT));
  if (!data || byteCount < need)
    return need;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(n);
  data->rdh.nRgnSize = static_cast<DWORD>(n * sizeof(RECT));
  GetRgnBox(region, &data->rdh.rcBound);
  // The rectangles follow the header directly, matching the dwSize written above, so
  // ExtCreateRegion can read the block back.
  char* out = reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t c;
    cairo_region_get_rectangle(r, i, &c);
    RECT w = WinRect(c);
    std::memcpy(out + i * sizeof(RECT), &w, sizeof(RECT));
  }
  return need;
}
