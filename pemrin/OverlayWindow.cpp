#include "pemrin/OverlayWindow.h"

#include "zentha/BitmapHelpersMfc.h"

IMPLEMENT_DYNAMIC(COverlayWindow, CWnd)

BEGIN_MESSAGE_MAP(COverlayWindow, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COverlayWindow::COverlayWindow()
{
  m_shape.CreateRectRgn(0, 0, 0, 0);
}

COverlayWindow::~COverlayWindow()
{
  if (m_hWnd)
    DestroyWindow();
  m_shape.DeleteObject();
}

bool COverlayWindow::Create(CWnd* owner)
{
  if (m_hWnd)
    return false;
  return CreateEx(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 0, 0), owner, 0) != FALSE;
}

void COverlayWindow::SetRegionCopy(CRgn& region, BOOL redraw)
{
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(copy, static_cast<HRGN>(region.GetSafeHandle()), nullptr, RGN_COPY);
  ::SetWindowRgn(m_hWnd, copy, redraw);
}

void COverlayWindow::Move(CRect& rect, CBitmap& bitmap, COLORREF transparent, bool keepShape)
{
  if (!m_hWnd)
    return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  SetWindowPos(&CWnd::wndTop, rect.left, rect.top, bm.bmWidth, bm.bmHeight, keepShape ? SWP_NOSIZE : 0);
  if (keepShape)
    return;
  if (qelv_util::mfc::RegionFromBitmap(m_shape, bitmap, transparent))
    SetRegionCopy(m_shape, FALSE);
}

void COverlayWindow::Move(CRect& rect, CRgn& region)
{
  if (!m_hWnd)
    return;
  SetWindowPos(&CWnd::wndTop, rect.left, rect.top, rect.Width(), rect.Height(), 0);
  SetRegionCopy(region, FALSE);
}

void COverlayWindow::OffsetRegion(int x, int y)
{
  if (!m_hWnd || (x == m_lastX && y == m_lastY))
    return;
  m_shape.OffsetRgn(x - m_lastX, y - m_lastY);
  SetRegionCopy(m_shape, TRUE);
  m_lastX = x;
  m_lastY = y;
}

void COverlayWindow::Update(CBitmap& bitmap, COLORREF transparent)
{
  if (!m_hWnd)
    return;
  CRgn region;
  if (qelv_util::mfc::RegionFromBitmap(region, bitmap, transparent))
    SetRegionCopy(region, FALSE);
}

void COverlayWindow::Draw(CBitmap& bitmap, int x, int y)
{
  if (!m_hWnd)
    return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  CClientDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&bitmap);
  dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  ValidateRect(nullptr);
}

void COverlayWindow::Draw(CDC& source, int x, int y)
{
  if (!m_hWnd)
    return;
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  dc.BitBlt(0, 0, client.Width(), client.Height(), &source, x, y, SRCCOPY);
  ValidateRect(nullptr);
}

void COverlayWindow::OnPaint()
{
  CPaintDC dc(this); // validates; the window is drawn by Draw only
}

BOOL COverlayWindow::OnEraseBkgnd(CDC*)
{
  return TRUE;
}
