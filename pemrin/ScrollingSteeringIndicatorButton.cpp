/*
 * Draws the sideways offset as coloured zones and a distance scale moving past a fixed pointer.
 * Draw stores its parameters under the bitmap lock, and Render builds the whole picture afresh:
 * the red face, the yellow and green zones through DrawZone, the pointer and then DrawScale.
 * Render flips the sign of the stored value, and zones and ticks share one mirrored axis, so a
 * change of direction has to be made in both.
 */
#include "pemrin/ScrollingSteeringIndicatorButton.h"

#include "pemrin/QuantityUnits.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

int Column(double x)
{
  return CScrollingDistanceIndicatorButton::TruncatedPixel(x);
}

} // namespace

CScrollingSteeringIndicatorButton::CScrollingSteeringIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units,
                                                                     UINT reserved, unsigned long pointSize,
                                                                     unsigned long face, unsigned long background,
                                                                     unsigned long frame)
    : CScrollingDistanceIndicatorButton(parent, id, units, reserved, pointSize, face, background, frame, true)
{
  m_offTargetBrush.CreateSolidBrush(RGB(255, 0, 0));
  m_onTargetBrush.CreateSolidBrush(RGB(153, 255, 0));
  m_nearTargetBrush.CreateSolidBrush(RGB(255, 255, 0));
  m_onTargetPen.CreatePen(PS_SOLID, 1, RGB(153, 255, 0));
  m_nearTargetPen.CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  const double h = Height();
  // The ticks hang from the top edge: at a height of 60, major ones reach row 20 and minor ones
  // row 10.
  m_majorTickFrom = 0;
  m_majorTickTo = static_cast<int>(h / 3);
  m_minorTickFrom = 0;
  m_minorTickTo = static_cast<int>(h / 6);
}

CScrollingSteeringIndicatorButton::~CScrollingSteeringIndicatorButton()
{
  // Render uses the brushes and pens of this class, which are destroyed before the base destructor
  // runs, so the thread has to stop here.
  KillRenderThread();
}

void CScrollingSteeringIndicatorButton::Draw(double value, double pointOffset, double extents, double deadBand,
                                             double deadBand2, unsigned short flags)
{
  if (!AcceptDraw())
    return;
  LockBitmap();
  m_value = value;
  m_pointOffset = pointOffset;
  m_deadBand = deadBand;
  m_deadBand2 = deadBand2;
  m_extents = extents;
  const int longest = std::max(Width(), Height()) - 2;
  m_metresPerPixel = longest > 0 ? extents / longest : 0.0;
  UnlockBitmap();
  RenderNowOrLater(flags);
}

void CScrollingSteeringIndicatorButton::Render()
{
  CDC mem;
  {
    CClientDC window(this);
    if (!window.GetSafeHdc())
      return;
    mem.CreateCompatibleDC(&window);
  }
  mem.SetBkMode(TRANSPARENT);
  LockBitmap();
  const int w = Width();
  const int h = Height();
  const int r = Radius();
  const double scale = m_metresPerPixel;
  const bool hasScale = scale > 0 && std::isfinite(scale);
  const double o = m_pointOffset != Unset ? m_pointOffset.load() : 0.0;
  const double stored = m_value;
  const double v = stored == Unset ? 0.0 : -stored;
  // The metres across the width, equal to the extents only when the width is the longer side. With
  // w = 202, extents 2, no offset and a stored value of 0.3, the scale is 0.01, v is -0.3 and the
  // view runs from lo = -1.3 to hi = 0.7.
  const double visible = (w - 2) * scale;
  const double lo = v - visible / 2 + o;
  const double hi = lo + visible;

  CBrush face(FaceColor());
  CPen outline(PS_SOLID, 1, _complementarycolor(FaceColor()));
  CBitmap* oldBitmap = mem.SelectObject(Bitmap());
  CBrush* oldBrush = mem.SelectObject(&face);
  CPen* oldPen = mem.SelectObject(&outline);
  CFont* oldFont = mem.SelectObject(&m_scaleFont);
  mem.FillSolidRect(0, 0, w, h, BackgroundColor());
  if (stored == Unset || !hasScale) {
    // No value (or no scale to place it on): the face without zones.
    mem.RoundRect(0, 0, w - 2, h - 2, r, r);
  } else {
    mem.SelectObject(&m_offTargetBrush);
    mem.RoundRect(0, 0, w - 2, h - 2, r, r);
    // The later zone covers the earlier one, so the near-target zone has to be drawn first.
    DrawZone(mem, m_nearTargetPen, m_nearTargetBrush, visible, v, m_deadBand2, scale, w, h);
    DrawZone(mem, m_onTargetPen, m_onTargetBrush, visible, v, m_deadBand, scale, w, h);
  }
  // The replaced objects need no saving here: oldBrush and oldPen already hold the originals for
  // the restore below.
  mem.SelectStockObject(GRAY_BRUSH);
  mem.SelectStockObject(WHITE_PEN);
  const int m = (w - 2) / 2;
  const POINT pointer[] = {{m - 14, h - 5}, {m + 14, h - 5}, {m, h - 29}};
  mem.Polygon(pointer, 3);
  if (hasScale)
    DrawScale(mem, lo, hi, scale, h);
  mem.SelectObject(oldFont);
  mem.SelectObject(oldPen);
  mem.SelectObject(oldBrush);
  mem.SelectObject(oldBitmap);
  UnlockBitmap();
}

void CScrollingSteeringIndicatorButton::DrawZone(CDC& dc, CPen& pen, CBrush& brush, double visible, double value,
                                                 double band, double scale, int w, int h)
{
  if (band == Unset)
    return;
  // The zone is centred where the scale reads the point offset: for visible = 2, value = -0.3 and
  // scale = 0.01 that is column (1 - 0.3) / 0.01 = 70.
  const int x1 = std::max(0, Column((visible / 2 + value - band / 2) / scale));
  // Built on the unclamped left edge, so a zone cut off at the left keeps its true right edge: a
  // left edge of -10 and a width of 40 cover columns 0 to 30.
  const int x2 = std::min(w - 2, Column((visible / 2 + value - band / 2) / scale) + Column(band / scale));
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  // False for a band of zero and for a zone wholly outside the view, which draw nothing.
  if (x2 > x1)
    dc.Rectangle(x1, 1, x2, h - 3);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CScrollingSteeringIndicatorButton::DrawScale(CDC& dc, double lo, double hi, double scale, int h)
{
  dc.SelectStockObject(WHITE_PEN);
  CQuantityUnits* units = m_units ? m_units : CQuantityUnits::Instance();
  // The visible width in display units selects the step: a span of 2 gives a tick every 0.1 units
  // and a label every 1.
  const double span = units->MetresToHDistance(hi - lo);
  double step = units->HDistanceToMetres(0.01);
  if (span > 0.5)
    step = units->HDistanceToMetres(0.05);
  if (span > 1)
    step = units->HDistanceToMetres(0.1);
  if (span > 5)
    step = units->HDistanceToMetres(0.5);
  if (span > 10)
    step = units->HDistanceToMetres(1);
  if (span > 100)
    step = units->HDistanceToMetres(10);
  // Values too large for their steps to be told apart, or more ticks than columns: no scale.
  if (!(step > 0) || !std::isfinite(lo) || (hi - lo) / step > 100000 || std::fabs(lo) / step > 1e15)
    return;
  dc.SelectObject(&m_minorTickPen);
  dc.SetTextColor(_complementarycolor(FaceColor()));
  // The axis is mirrored: hi lies at column 0 and smaller values further right.
  auto x = [&](double p) { return Column((hi - p) / scale); };
  // The 1e15 limit tested above keeps this quotient within the range of long long. The cast rounds
  // toward zero, so lo = -1.25 with a step of 0.1 starts at -1.2.
  const double firstMinor = static_cast<double>(static_cast<long long>(lo / step)) * step;
  for (int i = 0; firstMinor + i * step <= hi; ++i) {
    const int at = x(firstMinor + i * step);
    dc.MoveTo(at, m_minorTickFrom);
    dc.LineTo(at, m_minorTickTo);
  }
  const double major = 10 * step;
  const double firstMajor = static_cast<double>(static_cast<long long>(lo / major)) * major;
  const int decimals = units->VDistPrecision();
  for (int i = 0; firstMajor + i * major <= hi; ++i) {
    const double p = firstMajor + i * major;
    const int at = x(p);
    dc.MoveTo(at, m_majorTickFrom);
    dc.LineTo(at, m_majorTickTo);
    wchar_t label[64] = {};
    units->FormatVDistance(std::fabs(p), decimals, label, 64);
    // The label is centred below its tick in a box 40 pixels wide; DT_NOCLIP lets a longer one run
    // past the box.
    CRect box(at - 20, m_majorTickTo, at + 20, h);
    dc.DrawText(label, -1, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
  }
}
