/*
 * Scrolls a view over a document larger than its window, or scales the document to fit. Sizes are
 * given in logical units and kept in device pixels as well, while the scroll position is read back
 * from the window's own bars. Bar messages and the wheel become a distance that OnScrollBy clamps
 * and ScrollToDevicePosition carries out. UpdateBars matches the bars to the client area after a
 * change of size, and OnPrepareDC moves the drawing origin by the current position, so painting
 * and scrolling agree.
 */
#include "platform/mfc/ScrollView.h"

#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiObject.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {
// Being negative, it fails the "greater than 0" tests below, so it is never handed to GDI as a
// mapping mode.
constexpr int kScaleToFit = -1; // m_nMapMode while the view scales to fit

// Gives 0 when the query fails, which reads as not scrolled.
int BarPos(HWND hwnd, int bar)
{
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return ::GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}
} // namespace

BOOL CScrollView::PreCreateWindow(CREATESTRUCT& cs)
{
  // The window starts with both bars; UpdateBars later hides those it doesn't need.
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CView::PreCreateWindow(cs);
}

CSize CScrollView::ToDevice(SIZE logical) const
{
  // Text mode maps one unit to one pixel, and scale-to-fit has no fixed ratio, so both pass the
  // size through.
  if (m_nMapMode == MM_TEXT || m_nMapMode <= 0)
    return CSize(logical);
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::SetMapMode(dc, m_nMapMode);
  POINT p{logical.cx, logical.cy};
  ::LPtoDP(dc, &p, 1);
  ::DeleteDC(dc);
  // In the metric and inch modes y grows upward, so a positive height converts to a negative pixel
  // value; only the magnitude matters for a size.
  return CSize(std::abs(p.x), std::abs(p.y));
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
  // The mode has to be stored first, because ToDevice reads it for the conversions below.
  m_nMapMode = nMapMode;
  m_totalLog = CSize(std::max<LONG>(0, sizeTotal.cx), std::max<LONG>(0, sizeTotal.cy));
  m_totalDev = ToDevice(m_totalLog);
  m_pageDev = ToDevice(sizePage);
  m_lineDev = ToDevice(sizeLine);
  // A page of zero becomes a tenth of the total, and a line of zero a tenth of the page but at
  // least one pixel: a total of 2000 gives 200 and 20.
  if (m_pageDev.cx == 0)
    m_pageDev.cx = m_totalDev.cx / 10;
  if (m_pageDev.cy == 0)
    m_pageDev.cy = m_totalDev.cy / 10;
  if (m_lineDev.cx == 0)
    m_lineDev.cx = std::max<LONG>(1, m_pageDev.cx / 10);
  if (m_lineDev.cy == 0)
    m_lineDev.cy = std::max<LONG>(1, m_pageDev.cy / 10);
  // Before the window exists the sizes are just stored; OnSize sets the bars from them later.
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
  m_nMapMode = kScaleToFit;
  m_totalLog = CSize(sizeTotal);
  m_totalDev = m_totalLog;
  if (m_hWnd) {
    UpdateBars();
    Invalidate(TRUE);
  }
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
  return CPoint(BarPos(m_hWnd, SB_HORZ), BarPos(m_hWnd, SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
  CPoint pt = GetDeviceScrollPosition();
  // Converts the pixel offset to logical units. In modes where y grows upward, a view scrolled
  // down reports a negative y.
  if (m_nMapMode > 0 && m_nMapMode != MM_TEXT) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetMapMode(dc, m_nMapMode);
    ::DPtoLP(dc, &pt, 1);
    ::DeleteDC(dc);
  }
  return pt;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::UpdateBars()
{
  // Showing or hiding a bar resizes the client area, which can bring OnSize back here; the flag
  // stops that nested call.
  if (!m_hWnd || m_bInsideUpdate)
    return;
  m_bInsideUpdate = TRUE;
  const bool fit = m_nMapMode == kScaleToFit;
  const int totals[2] = {m_totalDev.cx, m_totalDev.cy};
  const int bars[2] = {SB_HORZ, SB_VERT};
  // Showing one bar narrows the window for the other: settle in at most three rounds.
  for (int round = 0; round < 3; ++round) {
    CRect client;
    GetClientRect(&client);
    const int sizes[2] = {client.Width(), client.Height()};
    for (int i = 0; i < 2; ++i) {
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
      const bool needed = !fit && totals[i] > sizes[i];
      if (needed) {
        // The range is inclusive and the page is the visible size, so the bar stops at total minus
        // view: 1000 over 300 gives a maximum of 999, a page of 300 and a last position of 700. A
        // bar that isn't needed keeps the zeros and returns to position 0.
        si.nMax = totals[i] - 1;
        si.nPage = static_cast<UINT>(std::max(1, sizes[i]));
        si.nPos = std::clamp(BarPos(m_hWnd, bars[i]), 0, totals[i] - sizes[i]);
      }
      ::SetScrollInfo(m_hWnd, bars[i], &si, TRUE);
      ::ShowScrollBar(m_hWnd, bars[i], needed);
    }
    CRect after;
    GetClientRect(&after);
    // An unchanged client area means the sizes used in this round still hold.
    if (after == client)
      break;
  }
  m_bInsideUpdate = FALSE;
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
  CRect client;
  GetClientRect(&client);
  const CPoint old = GetDeviceScrollPosition();
  const int x = std::clamp<int>(ptDev.x, 0, std::max<int>(0, m_totalDev.cx - client.Width()));
  const int y = std::clamp<int>(ptDev.y, 0, std::max<int>(0, m_totalDev.cy - client.Height()));
  ::SetScrollPos(m_hWnd, SB_HORZ, x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, y, TRUE);
  // The position is read back so that the pixels move by what the bars really took. Going from 100
  // to 120 shifts the contents by -20.
  const CPoint now = GetDeviceScrollPosition();
  if (now != old)
    ScrollWindow(old.x - now.x, old.y - now.y);
}

void CScrollView::ScrollToPosition(POINT pt)
{
  CPoint dev(pt);
  if (m_nMapMode > 0 && m_nMapMode != MM_TEXT) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SetMapMode(dc, m_nMapMode);
    ::LPtoDP(dc, &dev, 1);
    ::DeleteDC(dc);
    // Accepts a y of either sign in these modes, since a bar position counts downward from 0.
    dev.y = std::abs(dev.y);
  }
  ScrollToDevicePosition(dev);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
  if (m_nMapMode == kScaleToFit) {
    CRect client;
    GetClientRect(&client);
    // The extents take effect only in this mode, so it is set before them. They are kept at 1 or
    // more because a zero extent is invalid.
    pDC->SetMapMode(MM_ANISOTROPIC);
    ::SetWindowExtEx(pDC->m_hDC, std::max<LONG>(1, m_totalLog.cx), std::max<LONG>(1, m_totalLog.cy), nullptr);
    ::SetViewportExtEx(pDC->m_hDC, std::max(1, client.Width()), std::max(1, client.Height()), nullptr);
  } else {
    pDC->SetMapMode(m_nMapMode > 0 ? m_nMapMode : MM_TEXT);
    if (!pInfo) {
      // The screen shows the scrolled part; printing starts at the document's origin.
      const CPoint pos = GetDeviceScrollPosition();
      ::SetViewportOrgEx(pDC->m_hDC, -pos.x, -pos.y, nullptr);
    }
  }
  CView::OnPrepareDC(pDC, pInfo);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
  const CPoint old = GetDeviceScrollPosition();
  CRect client;
  GetClientRect(&client);
  const CPoint target(
      std::clamp<int>(old.x + sizeScroll.cx, 0, std::max<int>(0, m_totalDev.cx - client.Width())),
      std::clamp<int>(old.y + sizeScroll.cy, 0, std::max<int>(0, m_totalDev.cy - client.Height())));
  // FALSE means the clamped target is where the view already stands. With bDoScroll FALSE the call
  // only tests whether there is room to move.
  if (target == old)
    return FALSE;
  if (bDoScroll)
    ScrollToDevicePosition(target);
  return TRUE;
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
  CRect client;
  GetClientRect(&client);
  const CPoint pos = GetDeviceScrollPosition();
  // A thumb position comes as the message's 16 bits (the message map widens them as a signed
  // short); the bar's own track position holds all of it while the thumb is dragged.
  auto thumb = [&](int bar) {
    const int sent = static_cast<int>(nPos & 0xFFFF);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
    // The low 16 bits tell whether the track position belongs to this message: a track position of
    // 70000 arrives as 4464, and 70000 & 0xFFFF is 4464, so the full 70000 is used.
    if (::GetScrollInfo(m_hWnd, bar, &si) && (si.nTrackPos & 0xFFFF) == sent)
      return si.nTrackPos;
    return sent;
  };
  // Turns a code into a distance from the current position, not a target. It may overshoot, as
  // OnScrollBy clamps it.
  auto step = [&](BYTE code, int current, int line, int page, int total, int view, int bar) -> int {
    switch (code) {
    case SB_TOP:
      return -current;
    case SB_BOTTOM:
      return total - view - current;
    case SB_LINEUP:
      return -line;
    case SB_LINEDOWN:
      return line;
    case SB_PAGEUP:
      return -std::max(page, 1);
    case SB_PAGEDOWN:
      return std::max(page, 1);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      return thumb(bar) - current;
    default:
      return 0;
    }
  };
  // The low byte holds the horizontal code and the high byte the vertical one. The handlers below
  // put 0xFF in the other byte, which falls to the default case and moves nothing.
  const CSize by(
      step(LOBYTE(nScrollCode), pos.x, m_lineDev.cx, m_pageDev.cx, m_totalDev.cx, client.Width(), SB_HORZ),
      step(HIBYTE(nScrollCode), pos.y, m_lineDev.cy, m_pageDev.cy, m_totalDev.cy, client.Height(), SB_VERT));
  return OnScrollBy(by, bDoScroll);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
  OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
  // One notch away from the user, a delta of 120, gives -3 lines and so scrolls up.
  const int lines = -zDelta / WHEEL_DELTA * 3;
  return OnScrollBy(CSize(0, lines * std::max<int>(1, m_lineDev.cy)));
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
  CView::OnSize(nType, cx, cy);
  UpdateBars();
  // The scale depends on the client size, so the whole picture has to be redrawn.
  if (m_nMapMode == kScaleToFit)
    Invalidate(TRUE);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush)
{
  CRect client;
  GetClientRect(&client);
  const CPoint pos = GetDeviceScrollPosition();
  // The strips are in client pixels: a total of 400 in a client 600 wide leaves 400 to 600. They
  // may overlap in the corner.
  CRect right(m_totalDev.cx - pos.x, 0, client.right, client.bottom);
  CRect below(0, m_totalDev.cy - pos.y, client.right, client.bottom);
  // The DC may carry a mapping mode and a scrolled origin from OnPrepareDC. Both are replaced for
  // the fill and restored afterwards for the caller.
  const int saved = pDC->SaveDC();
  pDC->SetMapMode(MM_TEXT);
  ::SetViewportOrgEx(pDC->m_hDC, 0, 0, nullptr);
  if (!right.IsRectEmpty())
    ::FillRect(pDC->m_hDC, &right, static_cast<HBRUSH>(pBrush->m_hObject));
  if (!below.IsRectEmpty())
    ::FillRect(pDC->m_hDC, &below, static_cast<HBRUSH>(pBrush->m_hObject));
  pDC->RestoreDC(saved);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
  CFrameWnd* frame = GetParentFrame();
  if (!frame)
    return;
  CRect client, frameRect;
  GetClientRect(&client);
  frame->GetWindowRect(&frameRect);
  int dx = m_totalDev.cx - client.Width(), dy = m_totalDev.cy - client.Height();
  // Dropping positive differences means the frame can get smaller but never larger.
  if (bShrinkOnly) {
    dx = std::min(dx, 0);
    dy = std::min(dy, 0);
  }
  // Adding the difference to the outer size leaves room for borders and caption: a total of 300 in
  // a client of 400 takes a 420 wide frame to 320.
  frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + dx, frameRect.Height() + dy,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
