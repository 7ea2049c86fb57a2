/*
 * Keeps the parameters and scale that the indicators share, converts lengths to pixels and decides
 * when and on which thread a picture is drawn. Draw stores the parameters under the bitmap lock,
 * then RenderNowOrLater either calls the virtual Render or asks the render thread to do it. That
 * thread calls back into this object, so it must stop before anything Render uses is destroyed.
 */
#include "pemrin/ScrollingDistanceIndicatorButton.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/IndicatorRenderThread.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CScrollingDistanceIndicatorButton, VU21BitmapButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// A pen of the scale ticks: white, 3 pixels, square ends.
void CreateTickPen(CPen& pen)
{
  LOGBRUSH brush{BS_SOLID, RGB(255, 255, 255), 0};
  pen.CreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE, 3, &brush);
}

} // namespace

CScrollingDistanceIndicatorButton::CScrollingDistanceIndicatorButton(CWnd* parent, UINT id, CQuantityUnits* units,
                                                                     UINT, unsigned long pointSize,
                                                                     unsigned long face, unsigned long background,
                                                                     unsigned long frame, bool)
    : VU21BitmapButton(parent, id, L"    ", face, background, frame, nullptr, static_cast<COLORREF>(-1), 1, false),
      m_units(units), m_ticks([] { return ::GetTickCount(); })
{
  CreateTickPen(m_minorTickPen);
  CreateTickPen(m_majorTickPen);
  m_scaleFont.CreatePointFont(static_cast<int>(pointSize), _V21DefaultFont());
  m_renderThread = std::make_unique<CIndicatorRenderThread>([this] { Render(); });
}

CScrollingDistanceIndicatorButton::~CScrollingDistanceIndicatorButton()
{
  KillRenderThread();
}

// Derived destructors call this while their own members still exist, and the base destructor calls
// it again, so Stop has to accept a second call.
void CScrollingDistanceIndicatorButton::KillRenderThread()
{
  if (m_renderThread)
    m_renderThread->Stop();
}

void CScrollingDistanceIndicatorButton::Draw(double value, double pointOffset, double extents, double deadBand,
                                             unsigned short flags)
{
  LockBitmap();
  m_value = value;
  m_pointOffset = pointOffset;
  m_deadBand = deadBand;
  m_extents = extents;
  // Two pixels of the longer side are left out: a 202 by 60 button with extents 2 gets 2 / 200 =
  // 0.01 metres per pixel.
  const int longest = std::max(Width(), Height()) - 2;
  m_metresPerPixel = longest > 0 ? extents / longest : 0.0;
  UnlockBitmap();
  RenderNowOrLater(flags);
}

void CScrollingDistanceIndicatorButton::RenderNowOrLater(unsigned short flags)
{
  if (flags & RenderOnThread)
    m_renderThread->Request();
  else
    Render();
}

bool CScrollingDistanceIndicatorButton::AcceptDraw()
{
  const DWORD now = m_ticks();
  DWORD last = m_lastDrawTime.load();
  // With the last draw at 1000, a call at 1100 is refused and one at 1150 accepted. A reading
  // below the last one, as after the tick count wraps, is accepted too.
  if (now > last && now - last < ThrottleMs)
    return false;
  // Of two callers at the same moment one is accepted.
  return m_lastDrawTime.compare_exchange_strong(last, now);
}

int CScrollingDistanceIndicatorButton::Meters2Pixels(double metres) const
{
  const double scale = m_metresPerPixel;
  if (!(scale != 0.0) || !std::isfinite(scale))
    return 0;
  return TruncatedPixel(metres / scale);
}

int CScrollingDistanceIndicatorButton::TruncatedPixel(double pixels)
{
  // Not-a-number has to be caught first, since clamp would pass it on to the cast. The limits
  // below also leave room to add two results without overflowing an int.
  if (std::isnan(pixels))
    return 0;
  return static_cast<int>(std::clamp(std::trunc(pixels), -1e9, 1e9));
}

double CScrollingDistanceIndicatorButton::Pixels2Meters(int pixels) const
{
  return pixels * m_metresPerPixel;
}

void CScrollingDistanceIndicatorButton::OnPaint()
{
  Default();
}
