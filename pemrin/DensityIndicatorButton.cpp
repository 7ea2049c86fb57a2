/*
 * Paints a vertical bar in which the current density sits at mid-height beside a fixed pointer,
 * while the coloured zones and the numbered scale shift around it. The setters only store into
 * m_data under m_valueLock; Draw then has the base class render, on its thread if asked. Render
 * works from a copy of m_data and paints the zones, the pointer and the scale in that order,
 * because the zones fill the whole width. Zones and scale share the mapping h * (vTop - value) /
 * range, so a bound lines up with its value on the scale.
 */
#include "pemrin/DensityIndicatorButton.h"

#include "pemrin/ControlFonts.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// A row of the bar as an int (bounds far off the bar stay inside the int range).
int Row(double y)
{
  return CScrollingDistanceIndicatorButton::TruncatedPixel(y);
}

} // namespace

CDensityIndicatorButton::CDensityIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units, UINT reserved,
                                                 int pointSize, unsigned long face, unsigned long background,
                                                 unsigned long frame, bool reservedFlag)
    : CScrollingDistanceIndicatorButton(parent, id, units, reserved, static_cast<unsigned long>(pointSize), face,
                                        background, frame, reservedFlag)
{
  m_inRangePen.CreatePen(PS_SOLID, 1, m_inRange);
  m_aboveBrush.CreateSolidBrush(m_above);
  m_belowBrush.CreateSolidBrush(m_below);
  m_inRangeBrush.CreateSolidBrush(m_inRange);
  m_valueFont.CreatePointFont(175, _V21DefaultFont());
  const int w = Width();
  // Ticks start 4 pixels from the right edge and run left. For a width of 100, major ticks go from
  // 96 to 80 and minor ones from 96 to 86.
  m_majorTickFrom = w - 4;
  m_majorTickTo = w - w / 5;
  m_minorTickFrom = w - 4;
  m_minorTickTo = w - w / 7;
}

CDensityIndicatorButton::~CDensityIndicatorButton()
{
  // The thread has to end here, because once the base class destructor runs, this class's Render
  // and members are gone.
  KillRenderThread();
}

// Like the other setters, this draws nothing; the change shows at the next render.
void CDensityIndicatorButton::SetDensityValid(bool valid)
{
  std::lock_guard<std::mutex> guard(m_valueLock);
  m_data.valid = valid;
}

void CDensityIndicatorButton::SetDensitySupported(bool supported)
{
  std::lock_guard<std::mutex> guard(m_valueLock);
  m_data.supported = supported;
}

void CDensityIndicatorButton::SetDensity(double density)
{
  std::lock_guard<std::mutex> guard(m_valueLock);
  m_data.density = density;
}

void CDensityIndicatorButton::SetDensityInfo(const XMLAsphaltCompactorQuantity& info)
{
  std::lock_guard<std::mutex> guard(m_valueLock);
  m_data.info = info;
}

void CDensityIndicatorButton::Draw(bool asynchronous)
{
  if (!AcceptDraw())
    return;
  RenderNowOrLater(asynchronous ? RenderOnThread : 0);
}

// Gives the parent's client area without the strip the button takes at one side. In a parent 800
// wide, a button from 0 to 120 leaves 120 to 800. A button that reaches across or touches the
// middle leaves the area whole, and without a parent the result is empty.
CRect CDensityIndicatorButton::UnobscuredParentRect() const
{
  CWnd* parent = GetParent();
  CRect area;
  if (!parent)
    return area;
  parent->GetClientRect(&area);
  CRect button;
  GetWindowRect(&button);
  parent->ScreenToClient(&button);
  // The middle of the parent's client area decides the side.
  const int half = area.Width() / 2;
  if (button.left < half && button.right < half)
    area.left = button.right;
  else if (button.left > half && button.right > half)
    area.right = button.left;
  return area;
}

void CDensityIndicatorButton::Render()
{
  CDC mem;
  {
    CClientDC window(this);
    mem.CreateCompatibleDC(&window);
  }
  mem.SetBkMode(TRANSPARENT);
  Data data;
  {
    // The copy gives the whole picture one consistent set of values, and setters need not wait for
    // the drawing.
    std::lock_guard<std::mutex> guard(m_valueLock);
    data = m_data;
  }
  LockBitmap();
  const int w = Width();
  const int h = Height();
  const int r = Radius();
  CBrush face(FaceColor());
  CPen outline(PS_SOLID, 1, _complementarycolor(FaceColor()));
  CBitmap* oldBitmap = mem.SelectObject(Bitmap());
  CBrush* oldBrush = mem.SelectObject(&face);
  CPen* oldPen = mem.SelectObject(&outline);
  CFont* oldFont = mem.SelectObject(&m_valueFont);
  // Measured once and kept; m_valueFont must already be selected in the context.
  if (m_digitHeight == -1)
    m_digitHeight = mem.GetTextExtent(L"0123456789", 10).cy;

  // A missing or zero display range counts as 20. A density of 140 then puts 150 at the top edge
  // and 130 at the bottom.
  const double range = data.info.hasDisplayRange && data.info.displayRange != 0 ? data.info.displayRange : 20.0;
  const double vTop = data.density + range / 2;
  const bool shown = data.supported && data.valid && range > 0 && h > 0;
  if (shown) {
    DrawZones(mem, data, vTop, range, w, h, r);
  } else {
    // No data: the face and the pointer, without a scale.
    mem.FillSolidRect(0, 0, w, h, BackgroundColor());
    mem.RoundRect(0, 0, w - 2, h - 2, r, r);
  }
  CGdiObject* zonePen = mem.SelectStockObject(NULL_PEN);
  CGdiObject* zoneBrush = mem.SelectStockObject(BLACK_BRUSH);
  // The tip points at the middle row, where the density lies. For h = 402, m is 200 and the
  // triangle spans rows 186 to 214.
  const int m = (h - 2) / 2;
  const POINT pointer[] = {{2, m - 14}, {2, m + 14}, {26, m}};
  mem.Polygon(pointer, 3);
  mem.SelectObject(zoneBrush);
  mem.SelectObject(zonePen);
  mem.SetTextColor(_complementarycolor(FaceColor()));
  DrawScale(mem, vTop, range, shown ? static_cast<double>(h) / (m_digitHeight + 20) : 0.0, h);

  // The old objects go back before the local brush and pen are destroyed, as GDI does not delete a
  // selected object. The bitmap is deselected before the unlock because it can be in only one
  // context at a time.
  mem.SelectObject(oldFont);
  mem.SelectObject(oldPen);
  mem.SelectObject(oldBrush);
  mem.SelectObject(oldBitmap);
  UnlockBitmap();
}

void CDensityIndicatorButton::DrawZones(CDC& dc, const Data& data, double vTop, double range, int w, int h, int r)
{
  const XMLAsphaltCompactorQuantity& info = data.info;
  const bool hasUpper = info.hasBounds && info.upperBoundEnabled;
  const bool hasLower = info.hasBounds && info.lowerBoundEnabled;
  // Rows grow downwards from vTop. With vTop 150, range 20 and h 400, an upper bound of 145 lies
  // at row 100 and a lower bound of 135 at row 300.
  double yU = h * (vTop - info.upperBound) / range;
  double yL = h * (vTop - info.lowerBound) / range;
  bool upper = hasUpper && 0 < yU && yU < h;
  bool lower = hasLower && 0 < yL && yL < h;
  // A bar wholly beyond a bound is wholly in that zone; the lower bound decides when both hold.
  if (hasUpper && yU > h) {
    yU = h;
    upper = true;
    lower = false;
  }
  if (hasLower && yL < 0) {
    yL = 0;
    lower = true;
    upper = false;
  }
  dc.FillSolidRect(0, 0, w, h, BackgroundColor());
  double top = 0, bottom = h;
  if (upper) {
    dc.FillSolidRect(0, 0, w, Row(yU), m_above);
    CBrush* old = dc.SelectObject(&m_aboveBrush);
    dc.RoundRect(0, 0, w - 2, Row(yU) - 2, r, r);
    dc.SelectObject(old);
    top = yU;
  }
  if (lower) {
    dc.FillSolidRect(0, Row(yL), w, h - Row(yL), m_below);
    CBrush* old = dc.SelectObject(&m_belowBrush);
    dc.RoundRect(0, Row(yL), w - 2, h - 2, r, r);
    dc.SelectObject(old);
    bottom = yL;
  }
  // The two are equal when one zone has taken the whole bar or both bounds fall on the same row
  // position; there is then no middle zone to paint.
  if (top != bottom) {
    CPen* oldPen = dc.SelectObject(&m_inRangePen);
    CBrush* oldBrush = dc.SelectObject(&m_inRangeBrush);
    dc.FillSolidRect(0, Row(top), w, Row(bottom) - Row(top), m_inRange);
    dc.RoundRect(0, Row(top), w - 2, Row(bottom) - 2, r, r);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  }
}

void CDensityIndicatorButton::DrawScale(CDC& dc, double vTop, double range, double labels, int h)
{
  // The largest step whose labels fit; none when even the largest is too fine.
  static const double steps[] = {100, 50, 20, 10, 5, 2, 1, 0.5, 0.2, 0.1};
  double step = 0;
  // The steps run from coarse to fine and the last one that fits is kept, so the result is the
  // finest. With range 20 and room for 8.3 labels, 5 needs 4 and fits, while 2 needs 10 and ends
  // the search. For a positive range, a labels value of 0 stops at the first step and no scale is
  // drawn.
  for (double candidate : steps) {
    if (range / candidate > labels)
      break;
    step = candidate;
  }
  // A value too large for its steps to be told apart has no scale.
  if (step == 0 || !std::isfinite(vTop) || std::fabs(vTop) / step > 1e9)
    return;
  const double vBottom = vTop - range;
  // T and B are the highest and lowest multiples of the step inside the bar. For 152 down to 132
  // in steps of 5 they are 150 and 135, so n is 3 and four major ticks follow. If no multiple lies
  // inside, n is negative and the major loop does not run.
  const double T = std::floor(vTop / step) * step;
  const double B = std::ceil(vBottom / step) * step;
  const int n = static_cast<int>(std::trunc((T - B) / step));
  auto row = [&](double v) { return h * (vTop - v) / range; };

  CPen* oldPen = dc.SelectObject(&m_minorTickPen);
  const double minor = step / 5;
  const double firstMinor = std::floor(vTop / minor) * minor;
  const int minors = static_cast<int>(std::floor((firstMinor - vBottom) / minor));
  for (int k = 0; k <= minors; ++k) {
    // Each value is computed from its index, so rounding errors do not add up along the scale.
    const double v = firstMinor - k * minor;
    // Only the two outermost major values are skipped; at those between, the longer major tick is
    // drawn over the minor one later.
    if (std::fabs(v - T) < 0.001 || std::fabs(v - B) < 0.001)
      continue;
    const int y = static_cast<int>(std::floor(row(v)));
    dc.MoveTo(m_minorTickFrom, y);
    dc.LineTo(m_minorTickTo, y);
  }
  dc.SelectObject(&m_majorTickPen);
  const int half = m_digitHeight / 2;
  for (int i = 0; i <= n; ++i) {
    const double v = T - i * step;
    const int y = static_cast<int>(std::floor(row(v)));
    dc.MoveTo(m_majorTickFrom, y);
    dc.LineTo(m_majorTickTo, y);
    // A label that would cross the top or bottom edge is left out; its tick stays.
    if (y - half < 0 || y + half > h)
      continue;
    CString label;
    label.Format(L"%.*f", 1, v);
    // The text is right-aligned, ending 8 pixels left of the major ticks; DT_NOCLIP lets a label
    // larger than the box show in full.
    CRect box(5, y - half - 1, m_majorTickTo - 8, y + half + 1);
    dc.DrawText(label, -1, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  }
  dc.SelectObject(oldPen);
}
