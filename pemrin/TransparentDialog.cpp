#include "pemrin/TransparentDialog.h"

#include "zentha/BitmapHelpers.h"

IMPLEMENT_DYNCREATE(CTransparentDialog, CDialog)

BEGIN_MESSAGE_MAP(CTransparentDialog, CDialog)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTransparentDialog::CTransparentDialog(UINT templateId, CWnd* parent, UINT value, COLORREF transparent)
    : CDialog(templateId, parent), m_templateId(templateId), m_value(value), m_transparent(transparent)
{
}

CTransparentDialog::CTransparentDialog() = default;

void CTransparentDialog::DoDataExchange(CDataExchange*) {}

BOOL CTransparentDialog::OnEraseBkgnd(CDC* pDC)
{
  if (m_transparent == kNone)
    return CDialog::OnEraseBkgnd(pDC);
  CRect client;
  GetClientRect(&client);
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  CBitmap copy;
  copy.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&copy);
  memory.BitBlt(0, 0, client.Width(), client.Height(), pDC, 0, 0, SRCCOPY);
  memory.SelectObject(old);

  // In the window's own coordinates: the frame around the client area, and every run of a
  // client row that is not the transparent colour (read from the copy's bits in one go).
  CRect window;
  GetWindowRect(&window);
  CPoint origin(0, 0);
  ClientToScreen(&origin);
  origin -= window.TopLeft();
  HRGN shape = ::CreateRectRgn(0, 0, window.Width(), window.Height());
  HRGN inside = ::CreateRectRgn(origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height());
  ::CombineRgn(shape, shape, inside, RGN_DIFF);
  ::DeleteObject(inside);
  HRGN opaque = nullptr;
  if (qelv_util::mfc::RegionFromBitmap(opaque, static_cast<HBITMAP>(copy.GetSafeHandle()), m_transparent)) {
    ::OffsetRgn(opaque, origin.x, origin.y);
    ::CombineRgn(shape, shape, opaque, RGN_OR);
    ::DeleteObject(opaque);
  }
  // Setting a region redraws the window, which erases it again: a region that did not change
  // is not set again, or every erase would ask for the next one.
  HRGN current = ::CreateRectRgn(0, 0, 0, 0);
  const bool same = ::GetWindowRgn(m_hWnd, current) != ERROR && ::EqualRgn(current, shape);
  ::DeleteObject(current);
  if (same)
    ::DeleteObject(shape);
  else
    SetWindowRgn(shape, TRUE);

  old = memory.SelectObject(&copy);
  pDC->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  return TRUE;
}
