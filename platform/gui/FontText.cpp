// Text output and text metrics.
#include "platform/gui/Font.h"

#include "platform/gui/FontCache.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/GdiRaster.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

using namespace platform::gui::detail;

namespace {

// Realises the DC's font at its size in device pixels, for drawing and measuring alike. A handle
// that isn't a live font gives a zeroed LOGFONTW, so there is still something to realise. With a
// vertical scale of 2, a height of -11 becomes -22; the sign survives the scaling.
std::shared_ptr<const RealFont> FontOf(const DcObject& d)
{
  auto* font = LookupAs<FontObject>(d.s.font);
  LOGFONTW lf = font ? font->logFont : LOGFONTW{};
  // Heights are logical units: scale them to device pixels.
  double scaled = lf.lfHeight * d.ScaleY();
  lf.lfHeight = static_cast<LONG>(std::lround(scaled));
  // A height that rounds to 0 would ask for the default size, so tiny text would suddenly turn
  // large. It is held at one pixel with its sign kept: -3 at a scale of 0.1 gives -0.3, rounds to
  // 0 and becomes -1.
  if (lf.lfHeight == 0 && font && font->logFont.lfHeight != 0)
    lf.lfHeight = font->logFont.lfHeight < 0 ? -1 : 1;
  return RealiseFont(lf);
}

struct TextPlacement {
  double x = 0; // baseline origin, canvas pixels
  double y = 0;
};

// Offsets a point by (u along the baseline, v below it) in the text's own frame.
void Advance(const RealFont& font, double& x, double& y, double u, double v)
{
  // Canvas y grows downwards, so a positive angle climbs. At 90 degrees u = 10 takes 10 from y,
  // and v = 10 adds 10 to x.
  double c = std::cos(font.angle), s = std::sin(font.angle);
  x += u * c + v * s;
  y += -u * s + v * c;
}

// Draws laid-out glyphs with the text colour, antialiased, inside the DC's clip and the
// optional rectangle (canvas pixels).
void DrawRun(Painter& painter, const RealFont& font, const GlyphRun& run, TextPlacement at,
             std::uint32_t color, const RECT* clip)
{
  if (!painter.Ok())
    return;
  // Glyphs may reach outside their advance box, so the bounds get a margin taken from the em size:
  // an em of 16 gives 24 + 2 = 26 pixels on each side.
  int reach = static_cast<int>(std::ceil(font.em * 1.5)) + 2;
  RECT bounds{static_cast<LONG>(std::floor(at.x)) - reach, static_cast<LONG>(std::floor(at.y)) - reach,
              static_cast<LONG>(std::ceil(at.x)) + reach, static_cast<LONG>(std::ceil(at.y)) + reach};
  // The far end of the baseline joins the bounds through min and max, because a rotated run may
  // end left of its start or above it.
  double endX = at.x, endY = at.y;
  Advance(font, endX, endY, run.width, 0);
  bounds = RECT{std::min<LONG>(bounds.left, static_cast<LONG>(endX) - reach),
                std::min<LONG>(bounds.top, static_cast<LONG>(endY) - reach),
                std::max<LONG>(bounds.right, static_cast<LONG>(endX) + reach),
                std::max<LONG>(bounds.bottom, static_cast<LONG>(endY) + reach)};
  // Cutting the bounds down first keeps the mask no larger than what can show, and returns before
  // rendering when nothing can.
  IntersectRect(&bounds, &bounds, &painter.ClipBox());
  if (clip)
    IntersectRect(&bounds, &bounds, clip);
  if (IsRectEmpty(&bounds))
    return;
  Mask mask = RenderMask(
      bounds,
      [&](cairo_t* cr) {
        cairo_set_scaled_font(cr, font.scaled);
        cairo_translate(cr, std::round(at.x), std::round(at.y));
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // The rotation comes after the glyphs, so it turns only the underline and strike-out bars,
        // which are laid out along an unrotated baseline from 0 to run.width. The sign is reversed
        // because cairo's positive angles turn clockwise when y points down.
        cairo_rotate(cr, -font.angle);
        // An em of 28 gives a bar of 2 pixels; small fonts still get 1, so the line never
        // vanishes.
        double thickness = std::max(1.0, std::round(font.em / 14));
        if (font.underline)
          cairo_rectangle(cr, 0, std::max(1.0, std::round(font.descent / 2.0)), run.width, thickness);
        if (font.strikeOut)
          cairo_rectangle(cr, 0, -std::round(font.ascent / 3.0), run.width, thickness);
        cairo_fill(cr);
      },
      true);
  Canvas& c = painter.Target();
  painter.ForEach(bounds, [&](int x, int y) {
    // The mask starts at the corner of bounds, not at the canvas origin, hence the two
    // subtractions.
    unsigned a = mask.cover[static_cast<std::size_t>(y - bounds.top) * mask.stride + (x - bounds.left)];
    if (!a)
      return;
    if (a == 255) {
      c.Set(x, y, color);
      return;
    }
    // Blends each 8-bit channel by coverage, with 127 added to round to nearest. Text 255 over 0
    // at coverage 128 gives (32640 + 127) / 255 = 128.
    std::uint32_t d = c.Get(x, y), out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      unsigned dv = (d >> shift) & 0xFF, tv = (color >> shift) & 0xFF;
      out |= ((tv * a + dv * (255 - a) + 127) / 255) << shift;
    }
    c.Set(x, y, out);
  });
}

// The baseline origin of a text drawn at a reference point with the DC's alignment.
TextPlacement Place(const DcObject& d, const RealFont& font, POINT ref, int width)
{
  TextPlacement at{static_cast<double>(ref.x), static_cast<double>(ref.y)};
  UINT align = d.s.textAlign;
  double u = 0, v = 0;
  // TA_CENTER contains the TA_RIGHT bit, so the whole value must be matched first, or centred text
  // would be placed as right-aligned. TA_BASELINE contains TA_BOTTOM in the same way below.
  if ((align & TA_CENTER) == TA_CENTER)
    u = -width / 2.0;
  else if (align & TA_RIGHT)
    u = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    v = 0;
  else if (align & TA_BOTTOM)
    v = -font.descent;
  else
    v = font.ascent;
  // The offsets are applied in the text's own frame, so alignment follows rotated text. A centred
  // width of 41 gives -20.5, which rounds to -21.
  Advance(font, at.x, at.y, std::round(u), v);
  return at;
}

// Shared body of TextOutW and ExtTextOutW. It lays the text out, finds the baseline origin, paints
// the backgrounds and then draws the glyphs over them, so the fills have to stay ahead of DrawRun.
BOOL TextOutCore(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, int count, const INT* dx)
{
  DcObject* d = DcOf(dc);
  // Null text is accepted with a count of 0, which lets a caller use ExtTextOutW just to fill a
  // rectangle.
  if (!d || (count > 0 && !text) || count < 0)
    return FALSE;
  auto font = FontOf(*d);
  GlyphRun run = Layout(*font, text, count, dx);
  // With TA_UPDATECP the DC's current position replaces x and y, which are then ignored.
  bool updateCp = d->s.textAlign & TA_UPDATECP;
  POINT ref = updateCp ? d->ToCanvas(d->s.current.x, d->s.current.y) : d->ToCanvas(x, y);
  TextPlacement at = Place(*d, *font, ref, run.width);
  Painter painter(d);
  RECT clipRect{};
  if (rect) {
    POINT a = d->ToCanvas(rect->left, rect->top), b = d->ToCanvas(rect->right, rect->bottom);
    // The mapping may flip an axis and swap the corners, so they are put back in order; otherwise
    // the rectangle would count as empty.
    clipRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  HBRUSH bk = CreateSolidBrush(d->s.bkColor);
  if (rect && (options & ETO_OPAQUE))
    painter.FillBrush(clipRect, bk, R2_COPYPEN);
  if (d->s.bkMode == OPAQUE && font->angle == 0 && count > 0) {
    RECT cell{static_cast<LONG>(std::lround(at.x)), static_cast<LONG>(std::lround(at.y)) - font->ascent,
              static_cast<LONG>(std::lround(at.x)) + run.width,
              static_cast<LONG>(std::lround(at.y)) + font->descent};
    if (rect && (options & ETO_CLIPPED))
      IntersectRect(&cell, &cell, &clipRect);
    painter.FillBrush(cell, bk, R2_COPYPEN);
  }
  DeleteObject(bk);
  DrawRun(painter, *font, run, at, ToPixel(d->s.textColor),
          rect && (options & ETO_CLIPPED) ? &clipRect : nullptr);
  if (updateCp) {
    double ex = ref.x, ey = ref.y;
    if (!(d->s.textAlign & (TA_RIGHT | TA_CENTER)))
      Advance(*font, ex, ey, run.width, 0);
    // The position is stored in logical units while the run is measured in canvas pixels, hence
    // the conversion. After left-aligned text it lies at the end of the run, where the next call
    // carries on.
    d->s.current = d->ToLogical(static_cast<int>(std::lround(ex)), static_cast<int>(std::lround(ey)));
  }
  return TRUE;
}

} // namespace

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
  return TextOutCore(dc, x, y, 0, nullptr, text, count, nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx)
{
  // A count too large for int turns negative here and is refused by TextOutCore.
  return TextOutCore(dc, x, y, options, rect, text, static_cast<int>(count), dx);
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size)
{
  DcObject* d = DcOf(dc);
  if (!d || !size || count < 0 || (count > 0 && !text))
    return FALSE;
  auto font = FontOf(*d);
  GlyphRun run = Layout(*font, text, count);
  // Pixels back to logical units.
  size->cx = static_cast<LONG>(std::lround(run.width / d->ScaleX()));
  // With a scale of 2, a height of 25 pixels is 12.5 units and is reported as 13.
  size->cy = static_cast<LONG>(std::lround(font->Height() / d->ScaleY()));
  return TRUE;
}

BOOL GetTextMetricsW(HDC dc, LPTEXTMETRIC tm)
{
  DcObject* d = DcOf(dc);
  if (!d || !tm)
    return FALSE;
  auto font = FontOf(*d);
  double sx = d->ScaleX(), sy = d->ScaleY();
  auto ly = [sy](int v) { return static_cast<LONG>(std::lround(v / sy)); };
  auto lx = [sx](int v) { return static_cast<LONG>(std::lround(v / sx)); };
  *tm = TEXTMETRICW{};
  tm->tmAscent = ly(font->ascent);
  tm->tmDescent = ly(font->descent);
  // Summed from the rounded parts so that height equals ascent plus descent exactly. At a scale of
  // 2, 5 and 5 pixels become 3 + 3 = 6, where rounding the total would give 5.
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = ly(font->internalLeading);
  tm->tmExternalLeading = ly(font->externalLeading);
  tm->tmAveCharWidth = lx(font->aveCharWidth);
  tm->tmMaxCharWidth = lx(font->maxCharWidth);
  tm->tmWeight = font->weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = d->dpi;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = font->italic;
  tm->tmUnderlined = font->underline;
  tm->tmStruckOut = font->strikeOut;
  // The pitch comes from the family actually realised, not from the face that was asked for.
  bool mono = font->family.find("Mono") != std::string::npos;
  // The low bit is set for variable pitch fonts, as the Windows structure defines it.
  tm->tmPitchAndFamily =
      static_cast<BYTE>((mono ? 0 : TMPF_FIXED_PITCH) | 0x04 | (mono ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths)
{
  DcObject* d = DcOf(dc);
  // The span is capped at 65536 characters; widths must have room for last - first + 1 entries.
  if (!d || !widths || last < first || last - first > 0xFFFF)
    return FALSE;
  auto font = FontOf(*d);
  for (UINT c = first; c <= last; ++c) {
    wchar_t ch = static_cast<wchar_t>(c);
    widths[c - first] = static_cast<INT>(std::lround(Layout(*font, &ch, 1).width / d->ScaleX()));
  }
  return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return 0;
  auto* font = LookupAs<FontObject>(d->s.font);
  // The requested face name wins, even when another family was realised for it; the realised
  // family is used only when no name was given.
  std::wstring name = font && font->logFont.lfFaceName[0] ? std::wstring(font->logFont.lfFaceName) : L"";
  if (name.empty()) {
    std::string family = FontOf(*d)->family;
    name.assign(family.begin(), family.end());
  }
  // The size query counts the terminator, while the copy below returns the length without it.
  if (!face)
    return static_cast<int>(name.size()) + 1;
  if (count <= 0)
    return 0;
  // Leaves room for the terminator: "Arial" with a count of 4 stores "Ari" plus a null and returns
  // 3.
  int n = std::min(count - 1, static_cast<int>(name.size()));
  std::wmemcpy(face, name.c_str(), static_cast<std::size_t>(n));
  face[n] = 0;
  return n;
}
