/*
 * Combines pixel colours with GDI raster operations and writes them into a DC's canvas within its
 * effective clip. Constructing a Painter opens the canvas and copies the clip region into a list
 * of rectangles in canvas pixels, which the drawing methods consult. Brush fills and masks look up
 * a colour for each pixel through BrushColor and merge it with the pixel already there through
 * Rop2. When no canvas can be opened the clip box stays empty, so Visible rejects every point and
 * the other drawing calls return at their Ok() test.
 */
#include "platform/gui/GdiRaster.h"

#include "platform/gui/GdiObjects.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <cstring>

namespace platform::gui::detail {

std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
  // The shortcuts return their operands' bits unmasked, so p, s and d must already be 24-bit
  // values; only the general path masks its result.
  switch (rop) {
  case SRCCOPY:
    return s;
  case SRCAND:
    return s & d;
  case SRCPAINT:
    return s | d;
  case SRCINVERT:
    return s ^ d;
  case PATCOPY:
    return p;
  case BLACKNESS:
    return 0;
  case WHITENESS:
    return 0xFFFFFF;
  default:
    break;
  }
  unsigned code = (rop >> 16) & 0xFF;
  std::uint32_t out = 0;
  for (unsigned index = 0; index < 8; ++index) {
    if (!((code >> index) & 1))
      continue;
    // One term per combination of p, s and d bits; the terms never overlap, so OR joins them.
    // SRCAND's index byte 0x88 has bits 3 and 7 set, giving (~p & s & d) | (p & s & d), which is s
    // & d.
    std::uint32_t term = ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
    out |= term;
  }
  return out & 0xFFFFFF;
}

Painter::Painter(DcObject* dc) : dc_(dc)
{
  if (!dc)
    return;
  canvas_ = dc->OpenCanvas();
  if (!canvas_->Valid())
    return;
  // The region is handed over to this constructor, which must destroy it; fetching it after the
  // validity test keeps the early return from leaking it.
  cairo_region_t* clip = dc->EffectiveClip();
  int n = cairo_region_num_rectangles(clip);
  for (int i = 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip, i, &r);
    clipRects_.push_back(WinRect(r));
  }
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip, &e);
  clipBox_ = WinRect(e);
  cairo_region_destroy(clip);
}

Painter::~Painter() = default;

bool Painter::Visible(int x, int y) const
{
  if (x < clipBox_.left || x >= clipBox_.right || y < clipBox_.top || y >= clipBox_.bottom)
    return false;
  // A single clip rectangle equals the bounding box just tested, so the search is needed only for
  // complex clips.
  if (clipRects_.size() == 1)
    return true;
  for (const RECT& r : clipRects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
      return true;
  return false;
}

void Painter::Pixel(int x, int y, std::uint32_t color, int rop)
{
  if (!Visible(x, y))
    return;
  Canvas& c = *canvas_;
  c.Set(x, y, rop == R2_COPYPEN ? color : Rop2(rop, color, c.Get(x, y)));
}

void Painter::SolidSpan(int y, int left, int right, std::uint32_t color)
{
  if (!Ok() || y < clipBox_.top || y >= clipBox_.bottom)
    return;
  Canvas& c = *canvas_;
  for (const RECT& clip : clipRects_) {
    if (y < clip.top || y >= clip.bottom)
      continue;
    const int from = std::max(left, clip.left), to = std::min(right, clip.right);
    if (from >= to)
      continue;
    // Direct row writes bypass Set, so they have to add the canvas's alpha bits themselves.
    if (c.row32)
      std::fill(c.Row32(y) + from, c.Row32(y) + to, (color & 0xFFFFFF) | c.alphaBits);
    else
      for (int x = from; x < to; ++x)
        c.Set(x, y, color);
  }
}

std::optional<std::uint32_t> Painter::BrushColor(HBRUSH handle, int x, int y) const
{
  const BrushObject* brush = LookupAs<BrushObject>(handle);
  if (!brush)
    return std::nullopt;
  const DcState& s = dc_->s;
  // Patterns are anchored to the DC and brush origins, not to the shape, so neighbouring fills
  // line up.
  int u = x - dc_->origin.x - s.brushOrg.x;
  int v = y - dc_->origin.y - s.brushOrg.y;
  switch (brush->style) {
  case BS_SOLID:
    return ToPixel(handle == GetStockObject(DC_BRUSH) ? s.dcBrushColor : brush->color);
  case BS_HATCHED: {
    int a = u & 7, b = v & 7;
    bool on = false;
    switch (brush->hatch) {
    case HS_HORIZONTAL:
      on = b == 7;
      break;
    case HS_VERTICAL:
      on = a == 7;
      break;
    case HS_FDIAGONAL:
      on = a == b;
      break;
    case HS_BDIAGONAL:
      on = a + b == 7;
      break;
    case HS_CROSS:
      on = a == 7 || b == 7;
      break;
    default:
      on = a == b || a + b == 7;
      break;
    }
    if (on)
      return ToPixel(brush->color);
    if (s.bkMode == OPAQUE)
      return ToPixel(s.bkColor);
    return std::nullopt;
  }
  case BS_PATTERN: {
    int w = brush->patternWidth, h = brush->patternHeight;
    // The double remainder keeps the index in range left of or above the origin: u = -1 with w = 8
    // gives -1, then 7.
    std::uint32_t p = brush->pattern[static_cast<std::size_t>(((v % h) + h) % h) * w + ((u % w) + w) % w];
    if (brush->patternMono)
      return ToPixel(p ? s.bkColor : s.textColor);
    return p;
  }
  default:
    return std::nullopt;
  }
}

void Painter::FillBrush(const RECT& area, HBRUSH brush, int rop)
{
  const BrushObject* b = LookupAs<BrushObject>(brush);
  if (!Ok() || !b || b->style == BS_NULL)
    return;
  Canvas& c = *canvas_;
  if (b->style == BS_SOLID && rop == R2_COPYPEN) {
    // BrushColor has a value for every solid brush, so the dereference holds and one lookup serves
    // the whole area.
    std::uint32_t color = *BrushColor(brush, area.left, area.top);
    ForEach(area, [&](int x, int y) { c.Set(x, y, color); });
    return;
  }
  ForEach(area, [&](int x, int y) {
    // Pixels without a colour, such as transparent hatch gaps, keep what they had.
    if (auto color = BrushColor(brush, x, y))
      c.Set(x, y, Rop2(rop, *color, c.Get(x, y)));
  });
}

void Painter::ApplyMask(const Mask& mask, HBRUSH brush, std::uint32_t color, int rop)
{
  if (!Ok() || mask.cover.empty())
    return;
  Canvas& c = *canvas_;
  if (!brush) {
    // A solid colour: runs of covered pixels row by row, skipping uncovered stretches eight
    // bytes at a time (most of a line's box is uncovered).
    const std::uint32_t direct = (color & 0xFFFFFF) | c.alphaBits;
    for (const RECT& clip : clipRects_) {
      const int top = std::max(mask.bounds.top, clip.top), bottom = std::min(mask.bounds.bottom, clip.bottom);
      const int left = std::max(mask.bounds.left, clip.left), right = std::min(mask.bounds.right, clip.right);
      for (int y = top; y < bottom; ++y) {
        const std::uint8_t* cover = mask.cover.data() +
                                    static_cast<std::size_t>(y - mask.bounds.top) * mask.stride +
                                    (left - mask.bounds.left);
        std::uint32_t* row = c.row32 ? c.Row32(y) : nullptr;
        for (int x = left; x < right;) {
          // The eight-byte read is made only when it fits before the clip's right edge, so it
          // cannot run past the mask row.
          if (x + 8 <= right) {
            std::uint64_t eight;
            std::memcpy(&eight, cover + (x - left), sizeof eight);
            if (eight == 0) {
              x += 8;
              continue;
            }
          }
          // Coverage is yes or no here: a nonzero byte paints at full strength, without blending.
          if (cover[x - left]) {
            if (row && rop == R2_COPYPEN)
              row[x] = direct;
            else
              c.Set(x, y, Rop2(rop, color, c.Get(x, y)));
          }
          ++x;
        }
      }
    }
    return;
  }
  ForEach(mask.bounds, [&](int x, int y) {
    if (!mask.Covered(x, y))
      return;
    std::optional<std::uint32_t> p = brush ? BrushColor(brush, x, y) : std::optional<std::uint32_t>(color);
    if (p)
      c.Set(x, y, Rop2(rop, *p, c.Get(x, y)));
  });
}

std::uint32_t PenPixel(const DcObject& dc, const PenObject& pen)
{
  static const HGDIOBJ dcPen = GetStockObject(DC_PEN);
  // Compares object identity because the caller passes the pen itself, not its handle.
  return ToPixel(&pen == LookupObject(dcPen) ? dc.s.dcPenColor : pen.color);
}

} // namespace platform::gui::detail
