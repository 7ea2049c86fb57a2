/*
 * Draws a light bar away from the caller's thread. SetView stores the view in atomic members and
 * sends a request; the render thread calls RenderView, which reads them and draws between
 * LockBitmap and UnlockBitmap. OnPaint draws nothing itself and leaves the window to the default
 * processing.
 */
#include "pemrin/LightBarButton.h"

#include "pemrin/IndicatorRenderThread.h"
#include "pemrin/ScrollingDistanceIndicatorButton.h"

#include <algorithm>
#include <cmath>

BEGIN_MESSAGE_MAP(CLightBarButton, VU21BitmapButton)
ON_WM_PAINT()
END_MESSAGE_MAP()

CLightBarButton::CLightBarButton(CWnd* parent, UINT id)
    : VU21BitmapButton(parent, id, L"    ", RGB(255, 0, 0), RGB(128, 128, 0), RGB(255, 255, 255), nullptr,
                       static_cast<COLORREF>(-1), 1, false)
{
  m_renderThread = std::make_unique<CIndicatorRenderThread>([this] { RenderView(); });
}

CLightBarButton::~CLightBarButton()
{
  // The thread's callback draws through this object, so the thread is stopped while the object is
  // still whole.
  m_renderThread->Stop();
}

void CLightBarButton::SetView(double offset, double pixelsPerMetre, int invalidate)
{
  m_offset = offset;
  m_pixelsPerMetre = pixelsPerMetre;
  m_invalidate = invalidate;
  m_renderThread->Request();
}

int CLightBarButton::MetersToPixels(double metres) const
{
  return CScrollingDistanceIndicatorButton::TruncatedPixel(m_pixelsPerMetre * metres);
}

void CLightBarButton::RenderView()
{
  CDC mem;
  {
    CClientDC window(this);
    mem.CreateCompatibleDC(&window);
  }
  mem.SetBkMode(TRANSPARENT);
  LockBitmap();
  const int w = Rect().Width();
  const int h = Rect().Height();
  CPen frame(PS_SOLID, 1, RGB(255, 255, 255));
  CBrush face(FaceColor());
  CBitmap* oldBitmap = mem.SelectObject(Bitmap());
  CBrush* oldBrush = mem.SelectObject(&face);
  CPen* oldPen = mem.SelectObject(&frame);
  mem.FillSolidRect(0, 0, w, h, BackgroundColor());
  mem.RoundRect(0, 0, w - 2, h - 2, Radius(), Radius());
  mem.FillSolidRect(CRect(static_cast<int>(0.2 * w), 1, static_cast<int>(0.8 * w), h - 3), RGB(255, 128, 0));
  mem.FillSolidRect(CRect(static_cast<int>(0.4 * w), 1, static_cast<int>(0.6 * w), h - 3), RGB(0, 255, 0));
  // Read once, so that the test and the position use the same value even if SetView runs
  // meanwhile.
  const double offset = m_offset;
  if (offset != Unset) {
    // For a bar of 200 by 50, q is 20. At 25 pixels per metre, 1 m gives x = 125, while 10 m gives
    // 350, held at 177. The inner max keeps the clamp's limits in order on a very narrow bar.
    const int q = static_cast<int>(0.45 * h - 2);
    // The ball stays on the bar, touching its end at most.
    const int x = std::clamp(w / 2 + MetersToPixels(offset), q + 1, std::max(q + 1, w - q - 3));
    const int y = (h - 2) / 2;
    mem.SelectStockObject(BLACK_PEN);
    mem.SelectStockObject(WHITE_BRUSH);
    mem.Ellipse(x - q, y - q, x + q, y + q);
  }
  mem.SelectObject(oldPen);
  mem.SelectObject(oldBrush);
  mem.SelectObject(oldBitmap);
  if (m_invalidate && m_hWnd)
    InvalidateRect(nullptr, FALSE);
  UnlockBitmap();
}

void CLightBarButton::OnPaint()
{
  Default();
}
