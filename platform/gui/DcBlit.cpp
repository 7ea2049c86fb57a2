// Blits with raster operations, transparent and alpha blits, and gradient fills.
#include "platform/gui/Dc.h"

#include "platform/gui/GdiRaster.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform::gui::detail;

namespace {

// Where a blit's pixels come from: a source canvas, the rectangle read, and the colour
// conversions between monochrome and colour DCs.
struct Source {
  // Stays null until OpenSource has run, so Convert may read the source DC's background colour
  // only after OpenSource has succeeded.
  DcObject* dc = nullptr;
  std::unique_ptr<Canvas> canvas;
  RECT rect{};                     // canvas pixels; may be mirrored (right < left)
  std::vector<std::uint32_t> copy; // snapshot when source and destination share pixels
  std::vector<std::uint8_t> alpha;
  bool mono = false;

  // Guards the live canvas and the snapshot alike, because the snapshot has the full size of the
  // canvas. AlphaBlend doesn't call it per pixel; it checks the whole rectangle before drawing
  // instead.
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < canvas->width && y < canvas->height; }
};

// Maps destination pixel column/row i of n onto source span [a, b) (b < a mirrors).
inline int MapAxis(int i, int n, int a, int b)
{
  // Equal sizes take the exact integer branches. With a = 10, b = 6 and n = 4 the span is -4, so i
  // = 0..3 gives 9, 8, 7, 6: the start edge is exclusive when mirrored. n must not be zero;
  // ForEachBlitPixel returns early for an empty area.
  int span = b - a;
  if (span == n)
    return a + i;
  if (span == -n)
    return a - 1 - i;
  // Stretching samples at the centre of the destination pixel. For n = 4 over [0, 2), t is 0.25,
  // 0.75, 1.25, 1.75 and the columns read are 0, 0, 1, 1. floor rather than truncation keeps
  // negative spans right: t = -0.25 must step back to a - 1.
  double t = (i + 0.5) * span / n;
  return a + static_cast<int>(std::floor(t));
}

// Fills `out` for the blit loops and returns false when the DC or its canvas can't be used. The
// canvas is owned by `out`, so it must outlive the loop that reads from it.
bool OpenSource(HDC src, int xs, int ys, int ws, int hs, Source& out)
{
  out.dc = DcOf(src);
  if (!out.dc)
    return false;
  out.canvas = out.dc->OpenCanvas();
  if (!out.canvas->Valid())
    return false;
  POINT a = out.dc->ToCanvas(xs, ys);
  // The far corner is converted on its own instead of adding a scaled width, so mirrored mappings
  // come out as right < left. Adding in double keeps xs + ws from overflowing int.
  POINT b = out.dc->ToCanvas(static_cast<double>(xs) + ws, static_cast<double>(ys) + hs);
  out.rect = RECT{a.x, a.y, b.x, b.y};
  out.mono = out.canvas->Mono();
  return true;
}

// Takes a copy of the source rectangle when it shares pixels with the destination.
void SnapshotIfShared(Source& source, const Canvas& target)
{
  // Canvases with directly addressable pixels are compared by data pointer, the others by bitmap.
  // Without a snapshot, an overlapping copy such as a scroll would read pixels that the same blit
  // has already written.
  bool shared = source.canvas->data ? source.canvas->data == target.data
                                    : source.canvas->bitmap && source.canvas->bitmap == target.bitmap;
  if (!shared)
    return;
  const Canvas& c = *source.canvas;
  // The whole canvas is copied, not just the rectangle, so that SourcePixel can index the copy
  // with plain canvas coordinates. This has to happen before the first pixel of the target is
  // written.
  source.copy.resize(static_cast<std::size_t>(c.width) * c.height);
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      source.copy[static_cast<std::size_t>(y) * c.width + x] = c.Get(x, y);
}

std::uint32_t SourcePixel(const Source& s, int x, int y)
{
  // An empty copy means nothing is shared and the canvas is read live. The coordinates are not
  // checked here, so callers must have established that they lie inside the canvas.
  return s.copy.empty() ? s.canvas->Get(x, y) : s.copy[static_cast<std::size_t>(y) * s.canvas->width + x];
}

// Colour conversion between monochrome and colour canvases.
std::uint32_t Convert(const Source& s, std::uint32_t p, const DcObject& dst, bool dstMono)
{
  // Monochrome to colour: set pixels take the destination's background colour and clear pixels its
  // text colour, so the result depends on the destination DC's attributes, not the source's.
  if (s.mono && !dstMono)
    return p ? ToPixel(dst.s.bkColor) : ToPixel(dst.s.textColor);
  // Colour to monochrome: pixels equal to the source DC's background colour become white and all
  // others black. The background goes through Quantise first so that it is compared in the form
  // the source canvas gives its colours.
  if (!s.mono && dstMono)
    return p == s.canvas->Quantise(ToPixel(s.dc->s.bkColor)) ? 0xFFFFFF : 0;
  return p;
}

// The destination rectangle of a blit in canvas pixels.
RECT DestRect(const DcObject& d, int x, int y, int w, int h)
{
  // Both corners are mapped separately, so a negative extent or a flipped axis yields right < left
  // or bottom < top. ForEachBlitPixel and CopyRowsFast depend on that order to notice mirroring.
  POINT a = d.ToCanvas(x, y);
  POINT b = d.ToCanvas(static_cast<double>(x) + w, static_cast<double>(y) + h);
  return RECT{a.x, a.y, b.x, b.y};
}

bool WorldIsIdentity(const DcObject& d)
{
  // Despite the name, a transform that scales by positive factors or translates also passes:
  // mapping two corners is enough to describe it. Rotation, shear and negative factors fail and
  // send Blit through the per-pixel inverse mapping.
  const XFORM& w = d.s.world;
  return d.s.graphicsMode != GM_ADVANCED || (w.eM12 == 0 && w.eM21 == 0 && w.eM11 > 0 && w.eM22 > 0);
}

// Runs fn(dstX, dstY, srcX, srcY) over every visible destination pixel of a blit.
template <class Fn> void ForEachBlitPixel(Painter& painter, const RECT& dst, const RECT& src, Fn&& fn)
{
  // A negative extent covers the pixels from the start point backwards, start included.
  RECT area{dst.left, dst.top, dst.right, dst.bottom};
  // Example: left = 10 and right = 6 become the area [7, 11), which is the four pixels 10, 9, 8,
  // 7.
  if (dst.right < dst.left)
    area.left = dst.right + 1, area.right = dst.left + 1;
  if (dst.bottom < dst.top)
    area.top = dst.bottom + 1, area.bottom = dst.top + 1;
  int w = area.right - area.left, h = area.bottom - area.top;
  if (w == 0 || h == 0)
    return;
  // A mirrored destination mirrors the source instead.
  RECT s = src;
  // Swapping the source ends makes MapAxis run backwards. In the example above with source [0, 4),
  // pixel 7 reads column 3 and pixel 10 reads column 0, so the start point still shows the start
  // of the source. If the source is mirrored too, the two flips cancel out.
  if (dst.right < dst.left)
    std::swap(s.left, s.right);
  if (dst.bottom < dst.top)
    std::swap(s.top, s.bottom);
  painter.ForEach(area, [&](int x, int y) {
    fn(x, y, MapAxis(x - area.left, w, s.left, s.right), MapAxis(y - area.top, h, s.top, s.bottom));
  });
}

// Blits through a rotating or shearing world transform: every destination pixel is mapped
// back into the logical destination rectangle and from there into the source.
template <class Fn>
void ForEachTransformedPixel(Painter& painter, DcObject& d, int x, int y, int w, int h, const RECT& src,
                             Fn&& fn)
{
  // The four corners are pushed through the full transform to get a bounding box in canvas pixels.
  // The box is larger than the rotated figure; the u and v test below rejects the surplus pixels.
  double xs[4] = {double(x), double(x + w), double(x), double(x + w)};
  double ys[4] = {double(y), double(y), double(y + h), double(y + h)};
  RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int i = 0; i < 4; ++i) {
    double cx = xs[i], cy = ys[i];
    d.ToCanvasF(cx, cy);
    box = RECT{std::min<LONG>(box.left, std::floor(cx)), std::min<LONG>(box.top, std::floor(cy)),
               std::max<LONG>(box.right, std::ceil(cx)), std::max<LONG>(box.bottom, std::ceil(cy))};
  }
  const XFORM& m = d.s.world;
  // A zero determinant means the transform flattens the plane and has no inverse. Zero extents are
  // refused as well, since u and v divide by them.
  double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
  if (det == 0 || w == 0 || h == 0)
    return;
  painter.ForEach(box, [&](int cx, int cy) {
    // Canvas -> page (undo the mapping mode) -> world (undo the transform).
    double px =
        (cx + 0.5 - d.origin.x - d.s.viewportOrg.x) * d.s.windowExt.cx / d.s.viewportExt.cx + d.s.windowOrg.x;
    double py =
        (cy + 0.5 - d.origin.y - d.s.viewportOrg.y) * d.s.windowExt.cy / d.s.viewportExt.cy + d.s.windowOrg.y;
    double tx = px - m.eDx, ty = py - m.eDy;
    // Inverse of the 2 x 2 part. For a quarter turn with eM12 = 1, eM21 = -1 and the diagonal 0,
    // det is 1, and tx = -3, ty = 5 gives lx = 5, ly = 3, which the forward transform maps back to
    // (-3, 5).
    double lx = (tx * m.eM22 - ty * m.eM21) / det;
    double ly = (ty * m.eM11 - tx * m.eM12) / det;
    // u and v are the position as a fraction of the destination rectangle; dividing by a signed
    // extent makes negative widths work too. The range is half open so that floor never lands on
    // the far source edge: x = 10, w = 20, lx = 15 gives u = 0.25, column 2 of an eight pixel
    // source.
    double u = (lx - x) / w, v = (ly - y) / h;
    if (u < 0 || u >= 1 || v < 0 || v >= 1)
      return;
    int sx = src.left + static_cast<int>(std::floor(u * (src.right - src.left)));
    int sy = src.top + static_cast<int>(std::floor(v * (src.bottom - src.top)));
    fn(cx, cy, sx, sy);
  });
}

bool CopyRowsFast(Painter& painter, const RECT& dst, const Source& source)
{
  // Returns false without having drawn anything when the shortcut doesn't apply, and the caller
  // then runs the general loop. It needs 32-bit rows on both sides, an unmirrored copy at equal
  // size, and no snapshot, because rows are read straight from the source canvas.
  Canvas& t = painter.Target();
  const Canvas& s = *source.canvas;
  if (!t.row32 || !s.row32 || !source.copy.empty() || dst.right < dst.left || dst.bottom < dst.top ||
      source.rect.right - source.rect.left != dst.right - dst.left ||
      source.rect.bottom - source.rect.top != dst.bottom - dst.top)
    return false;
  // Offset from destination to source coordinates. With the source at 30 and the destination at
  // 100, ox is -70, so the limits below become r.left >= 70 and r.right <= width + 70. Pixels that
  // would read outside the source stay untouched, as in the general loop.
  int ox = source.rect.left - dst.left, oy = source.rect.top - dst.top;
  for (const RECT& c : painter.ClipRects()) {
    RECT r;
    if (!IntersectRect(&r, &c, &dst))
      continue;
    // Keep to the source canvas.
    r.left = std::max<LONG>(r.left, -ox);
    r.top = std::max<LONG>(r.top, -oy);
    r.right = std::min<LONG>(r.right, s.width - ox);
    r.bottom = std::min<LONG>(r.bottom, s.height - oy);
    for (int y = r.top; y < r.bottom; ++y) {
      std::uint32_t* to = t.Row32(y) + r.left;
      const std::uint32_t* from = s.Row32(y + oy) + r.left + ox;
      // The top byte of the source pixel is dropped and replaced by the bits the target canvas
      // wants there.
      for (int x = 0; x < r.right - r.left; ++x)
        to[x] = (from[x] & 0xFFFFFF) | t.alphaBits;
    }
  }
  return true;
}

bool Blit(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop,
          HBITMAP mask = nullptr, int xm = 0, int ym = 0)
{
  // Common path of PatBlt, BitBlt, StretchBlt and MaskBlt. The order matters: the source is opened
  // before the painter, and the snapshot is taken before any pixel is written.
  DcObject* d = DcOf(dst);
  if (!d)
    return false;
  // With a mask the top byte of rop holds a second operation. 0xAACC0020 splits into fore =
  // 0x00CC0020 (SRCCOPY) where the mask is set and back = 0x00AA0000, which keeps the destination,
  // where it is clear.
  DWORD fore = rop & 0x00FFFFFF;
  DWORD back = mask ? ((rop >> 8) & 0x00FF0000) : fore;
  bool needSource = RopUsesSource(fore) || RopUsesSource(back);
  Source source;
  // The source DC is looked at only if one of the two operations reads it, so src may be null for
  // pattern fills.
  if (needSource && !OpenSource(src, xs, ys, ws, hs, source))
    return false;
  Painter painter(d);
  if (!painter.Ok())
    return true;
  Canvas& t = painter.Target();
  if (needSource)
    SnapshotIfShared(source, t);
  bool dstMono = t.Mono();
  BitmapObject* maskBits = mask ? BitmapOf(mask) : nullptr;
  RECT dstRect = DestRect(*d, x, y, w, h);
  // Plain colour copies may skip the per-pixel work. Monochrome on either side needs Convert, and
  // a mask or another operation needs Rop3, so those go through `apply`.
  if (fore == SRCCOPY && !mask && !source.mono && !dstMono && WorldIsIdentity(*d) &&
      CopyRowsFast(painter, dstRect, source))
    return true;
  HBRUSH brush = d->s.brush;
  auto apply = [&](int cx, int cy, int sx, int sy) {
    std::uint32_t s = 0;
    if (needSource) {
      // Pixels that fall outside the source canvas leave the destination as it was; this holds for
      // masked pixels too, even if their own operation ignores the source.
      if (!source.Inside(sx, sy))
        return;
      s = Convert(source, SourcePixel(source, sx, sy), *d, dstMono);
    }
    DWORD op = fore;
    if (maskBits) {
      // The mask is aligned with the top left of the destination in canvas pixels and is not
      // stretched. Positions beyond the mask bitmap count as clear and use the background
      // operation.
      int mx = xm + (cx - std::min(dstRect.left, dstRect.right)),
          my = ym + (cy - std::min(dstRect.top, dstRect.bottom));
      bool on =
          mx >= 0 && my >= 0 && mx < maskBits->width && my < maskBits->height && maskBits->Get(mx, my) != 0;
      op = on ? fore : back;
    }
    std::uint32_t p = 0;
    if (RopUsesPattern(op)) {
      // No colour means the brush paints nothing at this pixel, so the destination is left alone.
      auto color = painter.BrushColor(brush, cx, cy);
      if (!color)
        return;
      p = *color;
    }
    t.Set(cx, cy, Rop3(op, p, s, t.Get(cx, cy)));
  };
  // Without a source a dummy rectangle of the destination's size is used; `apply` ignores the
  // coordinates derived from it.
  RECT srcRect =
      needSource ? source.rect
                 : RECT{0, 0, std::abs(dstRect.right - dstRect.left), std::abs(dstRect.bottom - dstRect.top)};
  if (WorldIsIdentity(*d))
    ForEachBlitPixel(painter, dstRect, srcRect, apply);
  else
    ForEachTransformedPixel(painter, *d, x, y, w, h, srcRect, apply);
  return true;
}

} // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
  // Operations that read a source are refused here, because Blit is given a null source DC.
  if (RopUsesSource(rop))
    return FALSE;
  return Blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
  DcObject* d = DcOf(dst);
  DcObject* s = DcOf(src);
  if (!d)
    return FALSE;
  // The source extent is the destination extent measured in the source's logical units.
  int ws = width, hs = height;
  // Blit maps the source extent through the source DC, so it must be given in that DC's units. A
  // destination 100 canvas pixels wide and a source scale of 2 give ws = 50, which maps back to
  // 100 pixels and keeps the copy unscaled. When both DCs use MM_TEXT the extents pass unchanged.
  if (s && (s->s.mapMode != MM_TEXT || d->s.mapMode != MM_TEXT)) {
    RECT dr = DestRect(*d, x, y, width, height);
    ws = static_cast<int>(std::lround((dr.right - dr.left) / s->ScaleX()));
    hs = static_cast<int>(std::lround((dr.bottom - dr.top) / s->ScaleY()));
    if (static_cast<double>(s->s.viewportExt.cy) / s->s.windowExt.cy < 0)
      hs = -hs;
  }
  return Blit(dst, x, y, width, height, src, xSrc, ySrc, ws, hs, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop)
{
  return Blit(dst, x, y, width, height, src, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL MaskBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask,
             int xMask, int yMask, DWORD rop)
{
  // A mask must be a 1 bit per pixel bitmap. A null mask is accepted and makes this a plain blit
  // with the foreground operation.
  if (mask && (!BitmapOf(mask) || BitmapOf(mask)->bpp != 1))
    return FALSE;
  return Blit(dst, x, y, width, height, src, xSrc, ySrc, width, height, rop, mask, xMask, yMask);
}

BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc,
                    int hSrc, UINT transparent)
{
  DcObject* d = DcOf(dst);
  Source source;
  // Mirroring isn't supported here: negative extents on either side fail before anything is drawn.
  if (!d || width < 0 || height < 0 || wSrc < 0 || hSrc < 0 ||
      !OpenSource(src, xSrc, ySrc, wSrc, hSrc, source))
    return FALSE;
  Painter painter(d);
  if (!painter.Ok())
    return TRUE;
  Canvas& t = painter.Target();
  SnapshotIfShared(source, t);
  // The key is quantised like the source canvas's own colours; otherwise a key that the canvas
  // can't hold exactly would match no pixel. It is compared before Convert, so it refers to source
  // colours even if the destination is monochrome.
  std::uint32_t key = source.canvas->Quantise(ToPixel(transparent));
  bool dstMono = t.Mono();
  ForEachBlitPixel(painter, DestRect(*d, x, y, width, height), source.rect,
                   [&](int cx, int cy, int sx, int sy) {
                     if (!source.Inside(sx, sy))
                       return;
                     std::uint32_t p = SourcePixel(source, sx, sy);
                     if (p != key)
                       t.Set(cx, cy, Convert(source, p, *d, dstMono));
                   });
  return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int wSrc, int hSrc,
                BLENDFUNCTION blend)
{
  DcObject* d = DcOf(dst);
  Source source;
  if (!d || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || wSrc < 0 || hSrc < 0 ||
      !OpenSource(src, xSrc, ySrc, wSrc, hSrc, source))
    return FALSE;
  // Unlike the other blits, which skip outside pixels, a source that sticks out fails the whole
  // call. The loop below therefore reads without calling Inside.
  if (source.rect.left < 0 || source.rect.top < 0 || source.rect.right > source.canvas->width ||
      source.rect.bottom > source.canvas->height)
    return FALSE; // the source rectangle must lie inside the source surface
  Painter painter(d);
  if (!painter.Ok())
    return TRUE;
  Canvas& t = painter.Target();
  SnapshotIfShared(source, t);
  const unsigned constant = blend.SourceConstantAlpha;
  const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
  ForEachBlitPixel(painter, DestRect(*d, x, y, width, height), source.rect,
                   [&](int cx, int cy, int sx, int sy) {
                     std::uint32_t s = SourcePixel(source, sx, sy);
                     std::uint32_t dv = t.Get(cx, cy);
                     // Without per-pixel alpha only the constant counts; `a` is then unused by the
                     // formula.
                     unsigned a = perPixel ? source.canvas->Alpha(sx, sy) : 255;
                     std::uint32_t out = 0;
                     for (int shift = 0; shift <= 16; shift += 8) {
                       unsigned sc = (s >> shift) & 0xFF, dc = (dv >> shift) & 0xFF;
                       unsigned v;
                       // The + 127 rounds to nearest. Example with constant 255: a premultiplied
                       // source of 100 with alpha 128 over 200 gives (25500 + 25400 + 127) / 255 =
                       // 200. The min below caps sources whose channels exceed their alpha, which
                       // would otherwise carry into the next channel.
                       if (perPixel) // premultiplied source: d = s*C + d*(1 - a*C)
                         v = (sc * constant + dc * (255 * 255 - a * constant) / 255 + 127) / 255;
                       else
                         v = (sc * constant + dc * (255 - constant) + 127) / 255;
                       out |= std::min(v, 255u) << shift;
                     }
                     t.Set(cx, cy, out);
                   });
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Gradients
// ---------------------------------------------------------------------------------------------
namespace {

std::uint32_t Mix(const TRIVERTEX& a, const TRIVERTEX& b, double t)
{
  // Vertex colours have 16 bits per channel and the pixel keeps the upper 8. Halfway from 0 to
  // 0xFF00 is 32640, which gives 127. Clamping comes first because converting an out-of-range
  // double to an integer is undefined.
  auto channel = [t](COLOR16 ca, COLOR16 cb) {
    double v = ca + (static_cast<double>(cb) - ca) * t;
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 65535.0)) >> 8;
  };
  return (channel(a.Red, b.Red) << 16) | (channel(a.Green, b.Green) << 8) | channel(a.Blue, b.Blue);
}

void GradientRect(Painter& painter, DcObject& d, const TRIVERTEX& v0, const TRIVERTEX& v1, bool vertical)
{
  // The vertices may be any two opposite corners; the rectangle is sorted, and `flip` remembers
  // whether the first vertex was on the far side.
  POINT a = d.ToCanvas(v0.x, v0.y), b = d.ToCanvas(v1.x, v1.y);
  RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  // Colours run from the first vertex's side to the second's.
  bool flip = vertical ? a.y > b.y : a.x > b.x;
  int span = vertical ? r.bottom - r.top : r.right - r.left;
  if (span <= 0)
    return;
  Canvas& c = painter.Target();
  painter.ForEach(r, [&](int x, int y) {
    int i = vertical ? y - r.top : x - r.left;
    // t runs from 0 to (span - 1) / span, so the second colour is approached but not reached: a
    // span of 4 gives 0, 0.25, 0.5, 0.75. Flipped, the same values run backwards.
    double t = static_cast<double>(flip ? span - 1 - i : i) / span;
    c.Set(x, y, Mix(v0, v1, t));
  });
}

void GradientTriangle(Painter& painter, DcObject& d, const TRIVERTEX& v0, const TRIVERTEX& v1,
                      const TRIVERTEX& v2)
{
  POINT p[3] = {d.ToCanvas(v0.x, v0.y), d.ToCanvas(v1.x, v1.y), d.ToCanvas(v2.x, v2.y)};
  // Twice the signed area. The sign depends on the winding, and dividing by it below makes the
  // weights positive inside for both windings. Zero means the points are in line and there is
  // nothing to fill.
  double area = static_cast<double>(p[1].x - p[0].x) * (p[2].y - p[0].y) -
                static_cast<double>(p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (area == 0)
    return;
  RECT box{std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
           std::max({p[0].x, p[1].x, p[2].x}) + 1, std::max({p[0].y, p[1].y, p[2].y}) + 1};
  Canvas& c = painter.Target();
  const TRIVERTEX* v[3] = {&v0, &v1, &v2};
  painter.ForEach(box, [&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
    // Barycentric weights at the pixel centre. For (0,0), (4,0), (0,4) the area is 16, and pixel
    // (0, 0) gets 0.75, 0.125 and 0.125. Centres exactly on an edge count as inside, so triangles
    // sharing an edge may both write them and the later one wins.
    double w0 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
    double w1 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
    double w2 = 1 - w0 - w1;
    if (w0 < 0 || w1 < 0 || w2 < 0)
      return;
    double weights[3] = {w0, w1, w2};
    double rgb[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      rgb[0] += weights[k] * v[k]->Red;
      rgb[1] += weights[k] * v[k]->Green;
      rgb[2] += weights[k] * v[k]->Blue;
    }
    auto ch = [](double value) { return static_cast<std::uint32_t>(std::clamp(value, 0.0, 65535.0)) >> 8; };
    c.Set(x, y, (ch(rgb[0]) << 16) | (ch(rgb[1]) << 8) | ch(rgb[2]));
  });
}

} // namespace

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode)
{
  DcObject* d = DcOf(dc);
  if (!d || !vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE)
    return FALSE;
  Painter painter(d);
  if (!painter.Ok())
    return TRUE;
  for (ULONG i = 0; i < meshCount; ++i) {
    if (mode == GRADIENT_FILL_TRIANGLE) {
      const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
      // Indices are checked as each mesh entry is reached, so a bad one returns FALSE with the
      // earlier entries already painted.
      if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount)
        return FALSE;
      GradientTriangle(painter, *d, vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]);
    } else {
      const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
      if (r.UpperLeft >= vertexCount || r.LowerRight >= vertexCount)
        return FALSE;
      GradientRect(painter, *d, vertices[r.UpperLeft], vertices[r.LowerRight], mode == GRADIENT_FILL_RECT_V);
    }
  }
  return TRUE;
}
