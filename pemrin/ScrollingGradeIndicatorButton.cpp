/*
 * Draws the height indicator as a scrolling scale or as blinking arrows. Draw stores the negated
 * value and, when a parameter, the unit or the window base has to change, works out the scale
 * again and marks the static bitmap stale. RenderScale has PrepareStaticBitmap redraw a stale
 * bitmap and otherwise only copies the part around the current value. Draw and Render both hold
 * the bitmap lock, so Draw cannot replace the brushes in the middle of a picture.
 */
#include "pemrin/ScrollingGradeIndicatorButton.h"

#include "pemrin/QuantityUnits.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A channel product in single precision, truncated, at most 255.
BYTE Scaled(BYTE channel, float factor)
{
  // For example, 153 * 1.2 = 183.6 becomes 183, while 255 * 2 = 510 is held at 255, the most a
  // BYTE can store.
  return static_cast<BYTE>(std::min(255.0f, static_cast<float>(channel) * factor));
}

COLORREF ScaledColour(COLORREF c, float factor)
{
  return RGB(Scaled(GetRValue(c), factor), Scaled(GetGValue(c), factor), Scaled(GetBValue(c), factor));
}

} // namespace

CScrollingGradeIndicatorButton::CScrollingGradeIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units,
                                                               UINT reserved, int pointSize, unsigned long face,
                                                               unsigned long background, unsigned long frame,
                                                               bool reservedFlag)
    : CScrollingDistanceIndicatorButton(parent, id, units, reserved, static_cast<unsigned long>(pointSize), face,
                                        background, frame, reservedFlag)
{
  const COLORREF above = RGB(255, 0, 0);
  const COLORREF on = RGB(153, 255, 0);
  m_colours[Above] = above;
  m_colours[Below] = RGB(0, 0, 255);
  m_colours[On] = on;
  m_colours[LightAbove] = ScaledColour(above, 2.0f);
  m_colours[LightBelow] = RGB(0, 200, 255);
  m_colours[LightOn] = ScaledColour(on, 1.2f);
  m_colours[DarkAbove] = ScaledColour(above, 0.4f);
  m_colours[DarkBelow] = RGB(0, 0, 125);
  m_colours[DarkOn] = ScaledColour(on, 0.6f);
  CreateBrushes();
  m_onTargetPen.CreatePen(PS_SOLID, 1, on);

  // The ticks sit at the right side: for a width of 100, major ones run from column 96 to 67 and
  // minor ones from 96 to 80.
  const int w = Width();
  m_majorTickFrom = w - 4;
  m_majorTickTo = w - w / 3;
  m_minorTickFrom = w - 4;
  m_minorTickTo = w - w / 5;

  CClientDC window(this);
  m_staticRect = CRect(0, 0, w, 3 * Height());
  m_static.CreateCompatibleBitmap(&window, std::max(1, w), std::max(1, 3 * Height()));
}

CScrollingGradeIndicatorButton::~CScrollingGradeIndicatorButton()
{
  // The render thread draws with the brushes and the static bitmap: it stops first.
  KillRenderThread();
}

// Gives each brush its current colour. The old handle must go first, because an MFC object that
// already holds one cannot take another; on the first call there is nothing to delete.
void CScrollingGradeIndicatorButton::CreateBrushes()
{
  for (int c = 0; c < ColourCount; ++c) {
    m_brushes[c].DeleteObject();
    m_brushes[c].CreateSolidBrush(m_colours[c]);
  }
}

bool CScrollingGradeIndicatorButton::HasScale() const
{
  // Unset is a tiny positive number, so it needs a test of its own besides extents > 0.
  const double extents = m_extents;
  const double scale = m_metresPerPixel;
  return extents != Unset && extents > 0 && std::isfinite(extents) && scale > 0 && std::isfinite(scale);
}

void CScrollingGradeIndicatorButton::Draw(double value, double pointOffset, double extents, double deadBand,
                                          unsigned short flags)
{
  if (!AcceptDraw())
    return;
  LockBitmap();
  const double v = -value;
  m_value = v;
  const int unit = m_units ? m_units->VerticalDistance() : m_lastVerticalUnit;
  // The static bitmap reaches 1.5 extents either side of the window base and the button shows half
  // an extent either side of the value, so the bitmap serves while the value is within one extent
  // of the base. With extents 2 and a value of 3.5 the base is 2, and values from 0 to 4 need no
  // redraw.
  const bool recompute = flags != m_flags || pointOffset != m_pointOffset || deadBand != m_deadBand ||
                         extents != m_extents || std::fabs(v - m_windowBase) > extents ||
                         unit != m_lastVerticalUnit;
  if (recompute) {
    // Comparing with the stored flags exchanges the colours once per change of the bit, not on
    // each draw. This must run before m_flags is overwritten.
    if ((flags ^ m_flags) & SwapColours) {
      std::swap(m_colours[Above], m_colours[Below]);
      std::swap(m_colours[LightAbove], m_colours[LightBelow]);
      std::swap(m_colours[DarkAbove], m_colours[DarkBelow]);
      CreateBrushes();
    }
    m_flags = flags;
    m_pointOffset = pointOffset;
    m_deadBand = deadBand;
    m_extents = extents;
    const int rows = Height() - 2;
    m_metresPerPixel = rows > 0 ? extents / rows : 0.0;
    m_lastVerticalUnit = unit;
    // The window base: the value rounded toward zero to a whole number of extents.
    m_windowBase = HasScale() ? std::trunc(v / extents) * extents : 0.0;
    m_stale = true;
  }
  UnlockBitmap();
  RenderNowOrLater(flags);
}

void CScrollingGradeIndicatorButton::Render()
{
  CDC mem;
  {
    CClientDC window(this);
    mem.CreateCompatibleDC(&window);
  }
  mem.SetBkMode(TRANSPARENT);
  LockBitmap();
  // A bitmap can be selected into only one device context at a time, so it is taken out again
  // before the lock is released.
  CBitmap* oldBitmap = mem.SelectObject(Bitmap());
  const int w = Width();
  const int h = Height();
  const int r = Radius();
  if (m_flags & ArrowMode)
    RenderArrows(mem, w, h, r);
  else
    RenderScale(mem, w, h, r);
  mem.SelectObject(oldBitmap);
  UnlockBitmap();
}

void CScrollingGradeIndicatorButton::RenderArrows(CDC& dc, int w, int h, int r)
{
  CBrush face(FaceColor());
  CBrush* oldBrush = dc.SelectObject(&face);
  CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
  dc.RoundRect(0, 0, w, h, r, r);

  const double value = m_value;
  const double deadBand = m_deadBand;
  const bool set = value != Unset;
  // With h = 120 and r = 6 the bar is 36 high, from row 40 to row 76, and the arrows repeat every
  // s = 42 rows, which leaves a gap of 6 between neighbours.
  const int a = static_cast<int>((h - 2 * r) / 3);
  const int t = static_cast<int>(h * 0.5 - h / 6);
  const int b = t + a;

  // An element is lit only on renders where m_blink is set. A value exactly on the edge of the
  // dead band lights none.
  dc.SelectObject(&m_brushes[set && std::fabs(value) < deadBand && m_blink ? LightOn : DarkOn]);
  dc.RoundRect(0, t, w - 2, b, r, r);

  const int s = a + r;
  // With a pitch of zero the loops below could run forever.
  if (s > 0) {
    // Below the bar, pointing up at it.
    dc.SelectObject(&m_brushes[set && value < -deadBand && m_blink ? LightBelow : DarkBelow]);
    for (int k = 1; b + (k - 1) * s < h; ++k) {
      const POINT arrow[] = {{0, b + k * s}, {w / 2 - 1, t + k * s}, {w - 2, b + k * s}};
      dc.Polygon(arrow, 3);
    }
    // Above the bar, pointing down at it.
    dc.SelectObject(&m_brushes[set && value > deadBand && m_blink ? LightAbove : DarkAbove]);
    for (int k = 1; b - (k - 1) * s > 0; ++k) {
      const POINT arrow[] = {{0, t - k * s}, {w / 2 - 1, b - k * s}, {w - 2, t - k * s}};
      dc.Polygon(arrow, 3);
    }
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  m_blink = !m_blink;
}

void CScrollingGradeIndicatorButton::DrawPointer(CDC& dc, int h)
{
  CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
  CGdiObject* oldBrush = dc.SelectStockObject(BLACK_BRUSH);
  // Half of the rows the scale uses, so the tip marks the row where RenderScale places the current
  // value.
  const int m = (h - 2) / 2;
  const POINT pointer[] = {{2, m - 14}, {2, m + 14}, {26, m}};
  dc.Polygon(pointer, 3);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CScrollingGradeIndicatorButton::RenderScale(CDC& dc, int w, int h, int r)
{
  if (!HasScale()) {
    // No scale to show (no extents, or a button too small for them): the face and the pointer.
    CBrush face(FaceColor());
    CBrush* oldBrush = dc.SelectObject(&face);
    CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
    dc.FillSolidRect(0, 0, w, h, BackgroundColor());
    dc.RoundRect(0, 0, w - 2, h - 2, r, r);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    DrawPointer(dc, h);
    return;
  }
  if (m_stale) {
    PrepareStaticBitmap();
    m_stale = false;
  }
  // The first bitmap row to copy, chosen so that the value meets the pointer. With extents 2, base
  // 2, value 3.5 and 0.01 metres per row it is (2 - 3.5 + 2) / 0.01 = 50, and the pointer at row
  // 100 of the button meets bitmap row 150. The clamp keeps the h copied rows inside the bitmap of
  // 3 * h.
  const double top = (m_extents - m_value + m_windowBase) / m_metresPerPixel;
  const int row = static_cast<int>(std::clamp(std::trunc(top), 0.0, static_cast<double>(2 * h)));
  CDC scale;
  scale.CreateCompatibleDC(&dc);
  CBitmap* oldScale = scale.SelectObject(&m_static);
  dc.BitBlt(0, 0, w, h, &scale, 0, row, SRCCOPY);
  scale.SelectObject(oldScale);
  // A pen of width 0 would still draw a one-pixel line, so a button with square corners skips the
  // mask.
  if (r != 0) {
    // Masks the corners outside the rounded outline in the background colour.
    CPen mask(PS_SOLID, 2 * r, BackgroundColor());
    CPen* oldPen = dc.SelectObject(&mask);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.RoundRect(-r, -r, w + r - 2, h + r - 2, r, r);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  }
  DrawPointer(dc, h);
}

void CScrollingGradeIndicatorButton::PrepareStaticBitmap()
{
  CDC dc;
  {
    CClientDC window(this);
    dc.CreateCompatibleDC(&window);
  }
  dc.SetBkMode(TRANSPARENT);
  CBitmap* oldBitmap = dc.SelectObject(&m_static);
  const int W = m_staticRect.Width();
  const int H3 = m_staticRect.Height();
  const double scale = m_metresPerPixel;
  const double e = m_extents;
  const double B = m_windowBase;
  const double o = m_pointOffset != Unset ? m_pointOffset.load() : 0.0;
  const double deadBand = m_deadBand != Unset ? m_deadBand.load() : 0.0;
  // The scale values at the bottom and top of the bitmap. With e = 2, B = 2 and o = 0 they are -1
  // and 5; at 0.01 metres per row, 5 falls on row 0 and 0 on row 500.
  const double vBottom = B - 1.5 * e + o;
  const double vTop = vBottom + 3 * e;
  auto row = [&](double v) { return TruncatedPixel((vTop - v) / scale); };

  // Painted in layers: the first colour fills everything, the second covers it from the target row
  // down and the on-target band goes on top. Another order would hide zones.
  _gradientfill(dc.GetSafeHdc(), 0, 0, W, H3, 0, 0, m_colours[Above], 4.0f, 0);
  // This is row(o) with the offset cancelled out, so the colours change where the scale reads the
  // point offset.
  const int targetRow = TruncatedPixel((B + 1.5 * e) / scale);
  // Once B reaches 1.5 * e the target row lies below the three extents of the bitmap, and there is
  // nothing to fill.
  if (1.5 * e > B)
    _gradientfill(dc.GetSafeHdc(), 0, targetRow, W, H3, 0, 0, m_colours[Below], 4.0f, 0);
  // The dead band is the full height of the zone: 0.2 at 0.01 metres per row gives 20 rows centred
  // on the target row.
  const int bandTop = TruncatedPixel((B + 1.5 * e - deadBand / 2) / scale);
  const int bandHeight = std::max(0, TruncatedPixel(deadBand / scale));
  _gradientfill(dc.GetSafeHdc(), 0, bandTop, W, bandTop + bandHeight, 0, 0, m_colours[On], 4.0f, 0);

  dc.SelectClipRgn(nullptr);
  CGdiObject* oldPen = dc.SelectStockObject(WHITE_PEN);
  CQuantityUnits* units = m_units ? m_units : CQuantityUnits::Instance();
  double step = units->VDistanceToMetres(0.01);
  // One extent in display units selects the step: a span of 2 gives a tick every 0.1 units and a
  // label every 1.
  const double span = units->MetresToVDistance(e);
  if (span > 1)
    step = units->VDistanceToMetres(0.1);
  if (span > 10)
    step = units->VDistanceToMetres(1);
  if (span > 100)
    step = units->VDistanceToMetres(10);
  // Ticks closer than 5 rows are thinned tenfold: 0.1 metres at 0.045 metres per row is 2 rows, so
  // the step becomes 1 metre, about 22 rows.
  if (static_cast<int>(step / scale) < 5)
    step *= 10;
  // More ticks than rows of the bitmap would only draw over each other (and, for huge extents,
  // take forever): at most one tick per row.
  if (!(step > 0) || (vTop - vBottom) / step > H3)
    step = (vTop - vBottom) / std::max(1, H3);

  dc.SelectObject(&m_minorTickPen);
  // Starting at a whole multiple of the step keeps the ticks on round values wherever the window
  // lies. Each position is computed from i, since a running sum would collect rounding errors.
  const double firstMinor = std::trunc(vBottom / step) * step;
  for (int i = 0; firstMinor + i * step <= vTop; ++i) {
    const int y = row(firstMinor + i * step);
    dc.MoveTo(m_minorTickFrom, y);
    dc.LineTo(m_minorTickTo, y);
  }
  dc.SetTextColor(_complementarycolor(FaceColor()));
  CFont* oldFont = dc.SelectObject(&m_scaleFont);
  dc.SelectObject(&m_majorTickPen);
  const double major = 10 * step;
  const int decimals = std::max(0, units->VDistPrecision() - 1);
  const double firstMajor = std::trunc(vBottom / major) * major;
  for (int i = 0; firstMajor + i * major <= vTop; ++i) {
    const double v = firstMajor + i * major;
    const int y = row(v);
    dc.MoveTo(m_majorTickFrom, y);
    dc.LineTo(m_majorTickTo, y);
    wchar_t label[64] = {};
    // Labels carry no sign; the coloured zones tell the two sides apart.
    units->FormatVDistance(std::fabs(v), decimals, label, 64);
    CRect box(0, y - 20, m_majorTickTo - 5, y + 20);
    dc.DrawText(label, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  }
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBitmap);
}
